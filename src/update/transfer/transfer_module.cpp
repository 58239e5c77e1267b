// The transfer module's entry: the only symbol it exports.
#include "update/transfer/transfer_module.h"

#include "generated/build_config.h"
#include "update/zip_extract.h"

// Hands the loader one constant table: the two values it compares with its own build, and the
// addresses of the functions the program's forwarders call.
extern "C" __attribute__((visibility("default"))) const vurn::update::transfer::Functions*
vurn_transfer_functions() {
  // Static, so the returned pointer stays valid as long as the module is loaded.
  static constexpr vurn::update::transfer::Functions functions{
      vurn::update::transfer::interface_version, vurn::build::version_text, &vurn::update::http_get,
      &vurn::update::extract_zip};
  return &functions;
}
