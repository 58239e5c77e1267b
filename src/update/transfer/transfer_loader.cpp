// Loads the transfer module (transfer_module.h) and checks that it is one of
// this build.
#include <dlfcn.h>

#include <string>

#include "generated/build_config.h"
#include "support/text.h"
#include "update/transfer/transfer_module.h"

namespace vurn::update::transfer {

Result<const Functions*> load_module(const std::filesystem::path& path) {
  auto refused = [&path](std::string_view reason) {
    return fail(fill("the program's transfer module ({}) cannot be used: {}",
                     {path.string(), std::string(reason)}));
  };
  // Local: its libraries stay out of the program's symbol lookups.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    const char* reason = dlerror();
    return refused(reason ? reason : "it could not be loaded");
  }
  using Entry = const Functions* (*)();
  auto entry = reinterpret_cast<Entry>(dlsym(module, entry_name));
  const Functions* functions = entry ? entry() : nullptr;
  std::string_view reason;
  if (!functions)
    reason = "it is no transfer module";
  else if (functions->version != interface_version || functions->build != build::version_text)
    reason = "it belongs to another build of the program";
  if (reason.empty()) return functions;
  dlclose(module);
  return refused(reason);
}

}  // namespace vurn::update::transfer
