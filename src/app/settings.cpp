/*
 * Turns the values fixed at build time into the one settings record the program reads. The
 * overload without parameters gathers the generated constants and passes them to the other, which
 * returns the first error it meets, so a caller gets a complete record or none. The service part
 * is built before the update feed and the access policy, because both are derived from it.
 */
#include "app/settings.h"

#include "codec/url_host.h"
#include "generated/build_config.h"
#include "generated/embedded.h"
#include "support/text.h"

namespace vurn::app {

// A port of `8443` appends `:8443`; an empty port appends nothing, not even the colon.
std::string Service::origin() const { return "https://" + host + (port.empty() ? "" : ":" + port); }

std::string Service::dashboard_url() const { return origin() + "/dashboard"; }

std::string Service::update_feed_url() const { return origin() + "/downloads/desktop/latest.json"; }

SettingsInput build_time_settings_input() {
  return SettingsInput{
      .version_text = std::string(build::version_text),
      .service_host = std::string(build::service_host),
      .service_port = std::string(build::service_port),
      .app_identifier = std::string(build::app_identifier),
      .update_pubkey = std::string(build::update_pubkey),
  };
}

Result<CompiledSettings> build_compiled_settings(const SettingsInput& input) {
  auto version = update::parse_version(input.version_text);
  if (!version) return fail(version.error());

  CompiledSettings s;
  // The product name comes from the build constants even when the caller passes explicit input.
  s.identity = Identity{
      .product_name = std::string(build::product_name),
      .version_text = input.version_text,
      .version = std::move(*version),
      .identifier = input.app_identifier,
  };
  // One spelling of the host for the dashboard URL, the navigation policy,
  // the top-frame rules and the access policy. Builds check it when they are
  // configured; a cross build may not have been able to.
  auto host = input.service_host.empty() ? Result<std::string>(fail("the service host is empty"))
                                         : codec::parse_host(input.service_host, /*special=*/true);
  if (!host) return fail(fill("invalid service host `{}`: {}", {input.service_host, host.error()}));
  s.service = Service{std::move(*host), input.service_port};
  // Each pair starts with a string, so nlohmann::json reads the braces as an object with two keys.
  s.updater = {
      {"endpoints", nlohmann::json::array({s.service.update_feed_url()})},
      {"pubkey", input.update_pubkey},
  };

  auto policy = policy::compile_access_policy(s.service.host, s.service.port);
  if (!policy) return fail(policy.error());
  s.access_policy = std::move(*policy);

  s.default_icon_rgba = embedded::default_icon_rgba;
  s.extra_trusted_cert_pem.assign(embedded::extra_trusted_cert_pem.begin(),
                                  embedded::extra_trusted_cert_pem.end());
  return s;
}

Result<CompiledSettings> build_compiled_settings() {
  return build_compiled_settings(build_time_settings_input());
}

}  // namespace vurn::app
