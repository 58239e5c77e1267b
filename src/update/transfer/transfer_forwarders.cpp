// The Linux program's http_get and extract_zip: the transfer module's,
// loaded at the first call.
#include "support/program_folder.h"
#include "update/http_client.h"
#include "update/transfer/transfer_module.h"
#include "update/zip_extract.h"

namespace vurn::update {
namespace {

// Named relative to the program's folder: the same in the build as installed.
constexpr const char* module_file = VURN_TRANSFER_MODULE_FILE;

const Result<const transfer::Functions*>& module() {
  // Loaded once, by whichever worker comes first; a failure stays.
  static const Result<const transfer::Functions*> loaded =
      transfer::load_module(program_folder() / module_file);
  return loaded;
}

}  // namespace

Result<ResponseHead> http_get(const std::string& url, const Headers& headers,
                              const ClientOptions& options, const BodyReader& reader) {
  const auto& loaded = module();
  if (!loaded) return fail(loaded.error());
  return (*loaded)->http_get(url, headers, options, reader);
}

Result<void> extract_zip(std::string_view bytes, const std::filesystem::path& dir) {
  const auto& loaded = module();
  if (!loaded) return fail(loaded.error());
  return (*loaded)->extract_zip(bytes, dir);
}

}  // namespace vurn::update
