// The update manifest an endpoint answers with, and the choice of the entry
// for this copy of the program.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/result.h"
#include "update/rfc3339.h"
#include "update/semver.h"

namespace vurn::update {

struct PlatformEntry {
  std::string url;
  std::string signature;  // base64 of a minisign signature file
};

struct Manifest {
  Version version;
  std::optional<std::string> notes;
  std::optional<DateTime> pub_date;
  // Target key to entry; none for a single-platform manifest, whose one
  // entry serves every target.
  std::optional<std::map<std::string, PlatformEntry>> platforms;
  std::optional<PlatformEntry> single;
};

Result<Manifest> parse_manifest(const nlohmann::json& document);

// A manifest with the document as an endpoint sent it, members in their order.
struct ReceivedManifest {
  Manifest manifest;
  nlohmann::ordered_json raw;
};

// An endpoint's answer body. The outer error is a body that is no JSON
// document, which ends the whole check; the inner one an invalid manifest,
// after which the next endpoint is asked.
Result<Result<ReceivedManifest>> read_manifest_body(std::string_view body);

// The keys to try, in order: with the installer kind when it is known, then
// the plain one.
std::vector<std::string> fallback_targets(std::string_view os, std::string_view arch,
                                          std::optional<std::string_view> installer_kind);

// The first candidate with an entry; `is_override` chooses the message when
// none is found.
Result<PlatformEntry> choose_platform_entry(const Manifest& manifest,
                                            const std::vector<std::string>& candidates,
                                            bool is_override);

}  // namespace vurn::update
