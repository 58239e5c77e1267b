/*
 * Reads an update manifest in either of two shapes and picks the download entry for a target. The
 * version, notes and date are read first; then a platforms member, if found, fills the map, and
 * otherwise the top-level url and signature become the single entry. A parsed manifest therefore
 * holds exactly one of the two, which choose_platform_entry relies on. Parsing stops at the first
 * error.
 */
#include "update/manifest.h"

#include "codec/json_fields.h"
#include "codec/json_reader.h"
#include "codec/url.h"
#include "support/text.h"

namespace vurn::update {

namespace json = codec::json;

namespace {

Result<Version> parse_offered_version(const nlohmann::json& document) {
  // "name" is the older spelling of "version".
  const char* key = document.contains("version") || !document.contains("name") ? "version" : "name";
  auto text = json::required_string(document, key);
  if (!text) return fail(text.error());
  // This is a view into text, which has to stay alive until the version is parsed. Every leading
  // "v" is dropped, so "vv1.2.0" is read as "1.2.0", but a capital "V" is kept.
  std::string_view bare = *text;
  while (bare.starts_with('v')) bare.remove_prefix(1);
  return parse_version(bare);
}

Result<std::string> entry_url(const nlohmann::json& object) {
  auto url = json::required_string(object, "url");
  if (!url) return fail(url.error());
  // Parsing serves only as a check here: the result is dropped and the address is returned as the
  // manifest spelled it.
  if (auto parsed = codec::parse_url(*url); !parsed) return fail(parsed.error());
  return url;
}

// One bad entry fails the whole manifest, even if it belongs to a platform this program would not
// ask for.
Result<std::map<std::string, PlatformEntry>> parse_platforms(const nlohmann::json& platforms) {
  if (!platforms.is_object())
    return fail(json::invalid_type("platforms", platforms, "a map of platform entries"));
  std::map<std::string, PlatformEntry> out;
  for (const auto& [key, entry] : platforms.items()) {
    if (auto ok = json::expect_object(entry, "a platform entry"); !ok) return fail(ok.error());
    auto url = entry_url(entry);
    if (!url) return fail(url.error());
    auto signature = json::required_string(entry, "signature");
    if (!signature) return fail(signature.error());
    out.emplace(key, PlatformEntry{std::move(*url), std::move(*signature)});
  }
  return out;
}

Result<PlatformEntry> parse_single_entry(const nlohmann::json& document) {
  if (!json::optional_member(document, "url"))
    return fail("the `url` field was not set on the updater response");
  auto url = entry_url(document);
  if (!url) return fail(url.error());
  auto signature = json::optional_string(document, "signature");
  // There are two layers to test: the outer result carries a reading error, and the inner optional
  // is empty when there is no signature. That is why the value is dereferenced twice below.
  if (!signature) return fail(signature.error());
  if (!*signature) return fail("the `signature` field was not set on the updater response");
  return PlatformEntry{std::move(*url), std::move(**signature)};
}

// Two keys a and b give ["a", "b"], and no keys give [].
std::string quoted_list(const std::vector<std::string>& keys) {
  std::string out = "[";
  for (std::size_t i = 0; i < keys.size(); ++i) out += (i ? ", \"" : "\"") + keys[i] + "\"";
  return out + "]";
}

}  // namespace

Result<Manifest> parse_manifest(const nlohmann::json& document) {
  if (auto ok = json::expect_object(document, "an update manifest object"); !ok)
    return fail(ok.error());
  Manifest m;
  auto version = parse_offered_version(document);
  if (!version) return fail(version.error());
  m.version = std::move(*version);

  auto notes = json::optional_string(document, "notes");
  if (!notes) return fail(notes.error());
  m.notes = std::move(*notes);

  auto date = json::optional_string(document, "pub_date");
  if (!date) return fail(date.error());
  // A manifest without a date is accepted, but a date that does not parse fails it.
  if (*date) {
    auto parsed = parse_rfc3339(**date);
    if (!parsed) return fail("invalid value for `pub_date`: " + parsed.error());
    m.pub_date = *parsed;
  }

  if (const auto* platforms = json::optional_member(document, "platforms")) {
    auto parsed = parse_platforms(*platforms);
    if (!parsed) return fail(parsed.error());
    m.platforms = std::move(*parsed);
    // Returning here means that a top-level url or signature next to platforms is not looked at.
    return m;
  }
  auto single = parse_single_entry(document);
  if (!single) return fail(single.error());
  m.single = std::move(*single);
  return m;
}

Result<Result<ReceivedManifest>> read_manifest_body(std::string_view body) {
  auto read = codec::read_json<nlohmann::ordered_json>(body);
  if (!read) return fail("error decoding response body: " + read.error());
  nlohmann::ordered_json raw = std::move(*read);
  // The parser works on a converted copy of type nlohmann::json, which sorts its members, while
  // raw keeps the order received and is moved into the result afterwards.
  auto manifest = parse_manifest(nlohmann::json(raw));
  // The failure is wrapped by hand to put it in the inner result. A bare fail would become the
  // outer error and end the whole check.
  if (!manifest) return Result<ReceivedManifest>(fail(manifest.error()));
  return Result<ReceivedManifest>(ReceivedManifest{std::move(*manifest), std::move(raw)});
}

std::vector<std::string> fallback_targets(std::string_view os, std::string_view arch,
                                          std::optional<std::string_view> installer_kind) {
  // For "windows", "x86_64" and kind "nsis" the keys are "windows-x86_64-nsis" and then
  // "windows-x86_64".
  std::string plain = std::string(os) + "-" + std::string(arch);
  if (!installer_kind) return {plain};
  return {plain + "-" + std::string(*installer_kind), plain};
}

Result<PlatformEntry> choose_platform_entry(const Manifest& manifest,
                                            const std::vector<std::string>& candidates,
                                            bool is_override) {
  for (const auto& key : candidates) {
    // The single entry matches whatever the key says, but the test sits inside the loop, so an
    // empty candidate list still finds nothing.
    if (manifest.single) return *manifest.single;
    // Dereferencing platforms depends on parse_manifest having set it whenever single is empty; a
    // Manifest put together elsewhere must keep to that.
    if (auto it = manifest.platforms->find(key); it != manifest.platforms->end()) return it->second;
  }
  if (is_override)
    return fail(fill("the platform `{}` was not found in the response `platforms` object",
                     {candidates.empty() ? "" : candidates.front()}));
  return fail(
      fill("None of the fallback platforms `{}` were found in the response `platforms` "
           "object",
           {quoted_list(candidates)}));
}

}  // namespace vurn::update
