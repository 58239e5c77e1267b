// An update archive extracted as the installer hand-off does, into a fresh
// folder per input. Nothing may appear beside the extraction folder, and no
// symbolic link inside it.
#include <stdlib.h>

#include <filesystem>

#include "support.h"
#include "update/zip_extract.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vurn;
  std::string pattern = (fs::temp_directory_path() / "vurn-fuzz-zip-XXXXXX").string();
  fuzz::require(mkdtemp(pattern.data()) != nullptr, "a scratch folder can be made");
  const fs::path scratch = pattern;
  const fs::path dir = scratch / "out";
  fs::create_directory(dir);

  auto extracted = update::extract_zip(fuzz::as_text(data, size), dir);

  std::size_t beside = 0;
  for (const auto& entry : fs::directory_iterator(scratch)) beside += entry.path() != dir;
  fuzz::require(beside == 0, "nothing is written beside the extraction folder");
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    fuzz::require(!entry.is_symlink(), "no symbolic link is extracted");
  if (!extracted) {
    // An install that fails answers the page with the error.
    fuzz::discarding_responder().reject(extracted.error());
    std::string_view error = extracted.error();
    bool refused_entry = error.starts_with("invalid Zip archive: entry `") &&
                         (error.ends_with("` has an absolute path") ||
                          error.ends_with("` leads outside the extraction directory") ||
                          error.ends_with("` is a symbolic link"));
    if (refused_entry) fuzz::require(fs::is_empty(dir), "a refused archive writes nothing");
  }
  fs::remove_all(scratch);
  return 0;
}
