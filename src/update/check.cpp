/*
 * Turns an Updater into an offer or the answer that there is none. The endpoints are asked in
 * order, with headers, client options and placeholder values computed once for all of them.
 * ask_endpoint reduces each response to an Answer, whose kind tells check_for_update whether to
 * stop or to go on. A manifest that was found must then pass the version rule and have an entry
 * for this platform before make_record builds the result.
 */
#include "update/check.h"

#include <cstdint>

#include "codec/url.h"
#include "support/text.h"
#include "update/manifest.h"

namespace vurn::update {
namespace {

// The values go into the URL as they stand, so check_for_update encodes the version before storing
// it here.
struct Placeholders {
  std::string current_version;
  std::string target;
  std::string arch;
  std::string bundle_type;
};

// Both the encoded forms that URL serialisation leaves in a path and the
// plain ones.
std::string fill_placeholders(std::string url, const Placeholders& p) {
  // With target "linux" and arch "x86_64", "/%7B%7Btarget%7D%7D?arch={{arch}}" becomes
  // "/linux?arch=x86_64". The pairs refer to the strings in `p` and are used only within this
  // call.
  const std::pair<std::string_view, const std::string&> names[] = {
      {"current_version", p.current_version},
      {"target", p.target},
      {"arch", p.arch},
      {"bundle_type", p.bundle_type},
  };
  for (const auto& [name, value] : names)
    replace_all(url, "%7B%7B" + std::string(name) + "%7D%7D", value);
  for (const auto& [name, value] : names) replace_all(url, "{{" + std::string(name) + "}}", value);
  return url;
}

// What one endpoint answered.
struct Answer {
  enum Kind {
    no_update,    // 204: the check ends with no update
    not_success,  // a status outside 200-299: next endpoint, nothing remembered
    failed,       // request failed or manifest invalid: remembered, next endpoint
    fatal,        // body unreadable or not JSON: the check ends with this error
    found,        // a valid manifest
  } kind;
  // Set for `failed` and `fatal`; `manifest` and `raw` are set only for `found`.
  Error error{};
  std::optional<Manifest> manifest{};
  nlohmann::ordered_json raw{};
};

// A manifest is a few kilobytes of JSON. A feed that announces or sends
// more is not kept in memory until it stops: every start asks the feed.
constexpr std::uint64_t max_manifest_size = std::uint64_t{16} << 20;

// Judges a response in a fixed order: a failed request, then 204, then other statuses outside
// 200-299, and only then the body, so an error page is never parsed as a manifest.
Answer ask_endpoint(const std::string& url, const Headers& headers, const ClientOptions& client) {
  std::string body;
  // Remembers how far the request got. A failure before a usable head lets the next endpoint try;
  // one after it ends the whole check.
  bool reading_body = false;
  BodyReader reader{
      .on_head =
          [&reading_body](const ResponseHead& head) {
            // True for 200, false for 204 and 404; those two are told apart below from the
            // returned head.
            reading_body = head.status >= 200 && head.status < 300 && head.status != 204;
            return reading_body;
          },
      .on_chunk = [&body](std::string_view chunk) { body.append(chunk); },
      .max_size = max_manifest_size,
  };
  auto head = http_get(url, headers, client, reader);
  // A body that breaks off is no JSON document either.
  if (!head) return {reading_body ? Answer::fatal : Answer::failed, head.error()};
  if (head->status == 204) return {Answer::no_update};
  if (head->status < 200 || head->status >= 300) return {Answer::not_success};

  // Two results are nested: the outer error means the body is no JSON and ends the check, the
  // inner one means JSON that is no valid manifest, after which the next endpoint is asked.
  auto read = read_manifest_body(body);
  if (!read) return {Answer::fatal, read.error()};
  if (!*read) return {Answer::failed, read->error()};
  return {Answer::found, {}, std::move((*read)->manifest), std::move((*read)->raw)};
}

// With 2.0.0 running, an offered 1.9.0 counts under `different_from`, but not under the ordering
// comparison.
bool rule_offers(VersionRule rule, const Version& offered, const Version& current) {
  if (rule == VersionRule::different_from) return !(offered == current);
  return compare_versions(offered, current) > 0;
}

// Gathers what download_update reads later, such as the URL, signature, key, headers and client
// options, so that it needs no Updater.
UpdateRecord make_record(const Updater& u, Manifest manifest, nlohmann::ordered_json raw,
                         PlatformEntry entry) {
  UpdateRecord r;
  r.current_version = u.program.current_version.to_string();
  r.version = manifest.version.to_string();
  r.date = manifest.pub_date;
  r.body = std::move(manifest.notes);
  r.download_url = std::move(entry.url);
  r.signature = std::move(entry.signature);
  r.target = u.target.value_or(u.program.os);
  r.raw_json = std::move(raw);
  r.product_name = u.program.product_name;
  r.pubkey = u.settings.pubkey;
  r.install_mode = u.settings.install_mode;
  r.installer_args = u.settings.installer_args;
  r.startup_arguments = u.program.startup_arguments;
  r.headers = u.headers;
  r.client = u.client_options();
  // The time limit of the check does not apply to the download, which can take far longer than
  // fetching a small manifest.
  r.client.timeout.reset();
  return r;
}

}  // namespace

std::string encode_version_for_url(std::string_view version) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : version) {
    // "1.2.3+5" becomes "1.2.3%2B5"; a bare '+' in a query is commonly read as a space. The loop
    // variable is unsigned so that bytes from 0x80 up give a table index of 8 to 15, not a
    // negative one.
    if (c < 0x20 || c >= 0x7F || c == '+') {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

Result<std::optional<UpdateRecord>> check_for_update(const Updater& u) {
  const Headers headers = with_default_accept(u.headers, "application/json");
  const ClientOptions client = u.client_options();
  const Placeholders placeholders{
      .current_version = encode_version_for_url(u.program.current_version.to_string()),
      .target = u.target.value_or(u.program.os),
      .arch = u.program.arch,
      .bundle_type = std::string(installer_kind_name(u.program.installer_kind).value_or("unknown")),
  };

  // Holds the latest `failed` answer. A `not_success` answer leaves it alone: if one endpoint
  // fails and the next gives 404, the first one's error is returned; if all give 404, the general
  // message below is.
  std::optional<Error> last_error;
  std::optional<Answer> found;
  for (const auto& endpoint : u.settings.endpoints) {
    auto url = codec::parse_url(fill_placeholders(endpoint, placeholders));
    // An endpoint that is no URL once filled in ends the check; later endpoints are not tried.
    if (!url) return fail(url.error());
    Answer answer = ask_endpoint(url->href, headers, client);
    if (answer.kind == Answer::no_update) return std::nullopt;
    if (answer.kind == Answer::fatal) return fail(answer.error);
    if (answer.kind == Answer::failed) last_error = answer.error;
    if (answer.kind == Answer::found) {
      found = std::move(answer);
      // Without this, the failure of an earlier endpoint would be returned below in spite of the
      // manifest found now.
      last_error.reset();
      break;
    }
  }
  if (last_error) return fail(*last_error);
  if (!found) return fail("Could not fetch a valid release JSON from the remote");

  // Only an answer of kind `found` is stored in `found`, and ask_endpoint gives that kind a
  // manifest, so both optionals hold a value here.
  Manifest& manifest = *found->manifest;
  if (!rule_offers(u.version_rule, manifest.version, u.program.current_version))
    return std::nullopt;

  // An explicitly set target is the sole candidate; otherwise the candidates are derived from
  // system, architecture and installer kind.
  const bool is_override = u.target.has_value();
  auto candidates = is_override ? std::vector<std::string>{*u.target}
                                : fallback_targets(u.program.os, u.program.arch,
                                                   installer_kind_name(u.program.installer_kind));
  // Comes after the version rule, so a manifest without an entry for this platform is an error
  // only when its version would be offered.
  auto entry = choose_platform_entry(manifest, candidates, is_override);
  if (!entry) return fail(entry.error());
  return make_record(u, std::move(manifest), std::move(found->raw), std::move(*entry));
}

}  // namespace vurn::update
