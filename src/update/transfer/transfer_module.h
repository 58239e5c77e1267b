// The transfer module: the updater's network and archive code (libcurl,
// OpenSSL, libzip) in a library of its own, which the Linux program loads the
// first time it needs one of them, on the worker that does. Linked into the
// program, those libraries and the ones they pull in (fifteen in all) would
// be mapped and relocated before `main` on every start, and every symbol the
// engine looks up later (its GL drivers are loaded at run time) would be
// searched for in them too.
//
// Elsewhere (the tests, the Windows program) the same code is linked in, and
// nothing here is used.
#pragma once

#include <filesystem>
#include <string_view>

#include "support/result.h"
#include "update/http_client.h"

namespace vurn::update::transfer {

// The module and the program are built together, from one tree; both check
// this, so that a module left from another build (a package upgraded under
// a running program) is refused rather than called with other types.
inline constexpr int interface_version = 1;

struct Functions {
  int version;
  std::string_view build;  // the program version it was built with
  Result<ResponseHead> (*http_get)(const std::string& url, const Headers& headers,
                                   const ClientOptions& options, const BodyReader& reader);
  Result<void> (*extract_zip)(std::string_view bytes, const std::filesystem::path& dir);
};

// The one symbol the module exports: extern "C" const Functions* NAME(void).
inline constexpr const char* entry_name = "vurn_transfer_functions";

// Loads the module at PATH once and for all (it stays loaded for the rest of
// the run) and checks that it belongs to this build.
Result<const Functions*> load_module(const std::filesystem::path& path);

}  // namespace vurn::update::transfer
