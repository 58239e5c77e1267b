/*
 * Carries a page's check options to an Updater in two stages. read_check_options decodes the
 * call's arguments and stops at the first that cannot be read; apply_check_options then checks
 * headers and proxy and overrides only what the page gave, so absent options keep the updater's
 * own values.
 */
#include "update/check_options.h"

#include "bridge/arguments.h"
#include "codec/url.h"
#include "update/page_arguments.h"
#include "update/request_headers.h"

namespace vurn::update {

Result<CheckOptions> read_check_options(const bridge::Call& call) {
  CheckOptions options;
  auto headers = read_optional_header_pairs(call, "headers");
  if (!headers) return fail(headers.error());
  options.headers = std::move(*headers);
  auto timeout = read_optional_timeout(call, "timeout");
  if (!timeout) return fail(timeout.error());
  options.timeout = *timeout;
  auto proxy = bridge::read_optional_string(call, "proxy");
  if (!proxy) return fail(proxy.error());
  options.proxy = std::move(*proxy);
  auto target = bridge::read_optional_string(call, "target");
  if (!target) return fail(target.error());
  options.target = std::move(*target);
  auto downgrades = bridge::read_optional_bool(call, "allowDowngrades");
  if (!downgrades) return fail(downgrades.error());
  options.allow_downgrades = downgrades->value_or(false);
  return options;
}

// Works in place: when the proxy is refused, the headers and timeout are already changed, so an
// updater must not be used for a check after a failure.
Result<void> apply_check_options(Updater& updater, const CheckOptions& options) {
  if (options.headers) {
    auto headers = set_headers(updater.headers, *options.headers);
    if (!headers) return fail(headers.error());
    updater.headers = std::move(*headers);
  }
  if (options.timeout) updater.timeout = options.timeout;
  if (options.proxy) {
    auto proxy = codec::parse_url(*options.proxy);
    if (!proxy) return fail(proxy.error());
    updater.proxy = proxy->href;
  }
  if (options.target) updater.target = options.target;
  // Without the option the updater's existing rule stays; false does not reset it.
  if (options.allow_downgrades) updater.version_rule = VersionRule::different_from;
  return {};
}

}  // namespace vurn::update
