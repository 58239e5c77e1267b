// An update endpoint's answer body, read as the check reads it; then the
// entry for this copy of the program and what the page is told about the
// offer. Every error of the check reaches the page as a JSON string.
#include "support.h"
#include "update/manifest.h"
#include "update/rfc3339.h"
#include "update/semver.h"
#include "update/update_metadata.h"
#include "update/update_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vurn;
  using namespace vurn::update;
  auto responder = fuzz::discarding_responder();

  auto read = read_manifest_body(fuzz::as_text(data, size));
  if (!read) {
    responder.reject(read.error());
    return 0;
  }
  if (!*read) {
    responder.reject(read->error());
    return 0;
  }
  auto& [manifest, raw] = **read;

  auto version_text = manifest.version.to_string();
  auto version_again = parse_version(version_text);
  fuzz::require(version_again && *version_again == manifest.version,
                "an offered version prints as text that parses to it");
  auto current = parse_version("0.2.6");
  (void)compare_versions(manifest.version, *current);

  for (bool is_override : {false, true}) {
    auto candidates = is_override ? std::vector<std::string>{"linux-x86_64"}
                                  : fallback_targets("linux", "x86_64", "deb");
    auto entry = choose_platform_entry(manifest, candidates, is_override);
    if (!entry) fuzz::discarding_responder().reject(entry.error());
  }

  UpdateRecord record;
  record.current_version = current->to_string();
  record.version = version_text;
  record.date = manifest.pub_date;
  record.body = manifest.notes;
  record.raw_json = raw;
  if (manifest.pub_date) {
    auto date_text = format_rfc3339(*manifest.pub_date);
    fuzz::require(date_text.has_value(), "a parsed date can be written");
    auto date_again = parse_rfc3339(*date_text);
    fuzz::require(date_again && *date_again == *manifest.pub_date,
                  "a written date parses to itself");
  }
  auto metadata = update_metadata(1, record);
  fuzz::require(metadata.has_value(), "a parsed manifest can be described");
  responder.resolve_ordered(*metadata);
  return 0;
}
