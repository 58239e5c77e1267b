/*
 * Turns the updater's JSON settings into an UpdaterSettings, or into the error of the first value
 * that does not fit. The flags are read first, because the endpoint check depends on one of them;
 * the endpoints, the pubkey and the Windows section follow. The readers fill one local result,
 * which is returned only when all have succeeded, so a caller never gets half-read settings.
 */
#include "update/updater_settings.h"

#include "codec/json_fields.h"
#include "codec/url.h"
#include "support/text.h"

namespace vurn::update {

namespace json = codec::json;

namespace {

// The flag under its camel-case key, or else its kebab-case one.
Result<bool> flag(const nlohmann::json& settings, std::string_view camel, std::string_view kebab) {
  auto value = json::optional_bool(settings, camel);
  if (!value) return fail(value.error());
  // The outer value is the optional, the inner one the flag, so a camel-case false still decides:
  // with camel false and kebab true the answer is false, and the kebab value is not even read.
  if (*value) return **value;
  auto other = json::optional_bool(settings, kebab);
  if (!other) return fail(other.error());
  return other->value_or(false);
}

Result<InstallMode> parse_install_mode(const nlohmann::json& windows) {
  auto text = json::optional_string(windows, "installMode");
  if (!text) return fail(text.error());
  // No mode at all means passive. Names match exactly, so `Quiet` is an error and not a fallback
  // to the default.
  if (!*text || **text == "passive") return InstallMode::passive;
  if (**text == "basicUi") return InstallMode::basic_ui;
  if (**text == "quiet") return InstallMode::quiet;
  return fail(
      fill("unknown variant `{}`, expected one of `basicUi`, `quiet`, `passive`", {**text}));
}

Result<void> read_windows(const nlohmann::json& settings, UpdaterSettings& out) {
  const auto* windows = json::optional_member(settings, "windows");
  // Without this section the install mode and arguments keep the defaults of UpdaterSettings.
  if (!windows) return {};
  if (!windows->is_object()) return fail(json::invalid_type("windows", *windows, "an object"));
  auto mode = parse_install_mode(*windows);
  if (!mode) return fail(mode.error());
  out.install_mode = *mode;
  auto args = json::optional_strings(*windows, "installerArgs");
  if (!args) return fail(args.error());
  out.installer_args = args->value_or(std::vector<std::string>{});
  return {};
}

Result<void> read_endpoints(const nlohmann::json& settings, UpdaterSettings& out) {
  auto endpoints = json::optional_strings(settings, "endpoints");
  if (!endpoints) return fail(endpoints.error());
  // A missing list is no error here and leaves the endpoints empty; build_updater is what refuses
  // that.
  for (const auto& text : endpoints->value_or(std::vector<std::string>{})) {
    auto url = codec::parse_url(text);
    if (!url) return fail(url.error());
    // Without the flag every scheme but https is refused, not just http, and one such endpoint
    // fails the settings as a whole.
    if (!out.dangerous_insecure_transport_protocol && url->scheme != "https")
      return fail("The configured updater endpoint must use a secure protocol like `https`.");
    // Keeps the parser's form of the address, which may differ from the text in the settings.
    out.endpoints.push_back(url->href);
  }
  return {};
}

}  // namespace

Result<UpdaterSettings> parse_updater_settings(const nlohmann::json& settings) {
  if (auto ok = json::expect_object(settings, "the updater settings object"); !ok)
    return fail(ok.error());
  UpdaterSettings out;
  struct Flag {
    bool* target;
    std::string_view camel, kebab;
  };
  // Ties each field of the result to its two spellings, so that the loop below handles them alike;
  // a new flag needs only a row.
  const Flag flags[] = {
      {&out.dangerous_insecure_transport_protocol, "dangerousInsecureTransportProtocol",
       "dangerous-insecure-transport-protocol"},
      {&out.dangerous_accept_invalid_certs, "dangerousAcceptInvalidCerts",
       "dangerous-accept-invalid-certs"},
      {&out.dangerous_accept_invalid_hostnames, "dangerousAcceptInvalidHostnames",
       "dangerous-accept-invalid-hostnames"},
  };
  for (const auto& f : flags) {
    auto value = flag(settings, f.camel, f.kebab);
    if (!value) return fail(value.error());
    *f.target = *value;
  }
  if (auto ok = read_endpoints(settings, out); !ok) return fail(ok.error());
  // The one member that must be present: flags, endpoints and the Windows section may each be left
  // out.
  auto pubkey = json::required_string(settings, "pubkey");
  if (!pubkey) return fail(pubkey.error());
  out.pubkey = std::move(*pubkey);
  if (auto ok = read_windows(settings, out); !ok) return fail(ok.error());
  return out;
}

}  // namespace vurn::update
