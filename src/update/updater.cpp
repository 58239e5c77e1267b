/*
 * Assembles the updater from the settings, the build's facts and what the system reports about the
 * running program. build_updater leaves the target, headers, timeout, proxy and version rule at
 * their defaults, for a caller to change. client_options then gathers the transfer options as they
 * stand at that moment, so changes have to come before it.
 */
#include "update/updater.h"

#include <array>
#include <utility>

#include "generated/build_config.h"
#include "shell/system.h"

namespace vurn::update {
namespace {

// Used for both directions, so the names cannot drift apart. A new kind needs a row here and a
// larger array size, or its name parses as unknown.
constexpr std::array<std::pair<InstallerKind, std::string_view>, 5> kind_names = {{
    {InstallerKind::nsis, "nsis"},
    {InstallerKind::msi, "msi"},
    {InstallerKind::deb, "deb"},
    {InstallerKind::rpm, "rpm"},
    {InstallerKind::appimage, "appimage"},
}};

}  // namespace

// Names match exactly: `deb` is found, `DEB` gives unknown.
InstallerKind parse_installer_kind(std::string_view name) {
  for (auto [kind, text] : kind_names)
    if (text == name) return kind;
  return InstallerKind::unknown;
}

std::optional<std::string_view> installer_kind_name(InstallerKind kind) {
  for (auto [k, text] : kind_names)
    if (k == kind) return text;
  return std::nullopt;
}

// Chosen at compile time; a build for any other system stops at the #error.
std::string_view os_word() {
#if defined(_WIN32)
  return "windows";
#elif defined(__linux__)
  return "linux";
#else
#error "unsupported operating system"
#endif
}

std::string_view arch_word() {
#if defined(__x86_64__) || defined(_M_X64)
  return "x86_64";
#elif defined(__aarch64__) || defined(_M_ARM64)
  return "aarch64";
#else
#error "unsupported architecture"
#endif
}

// The headers are not included, since http_get takes them separately. The stall limit is not set
// either and keeps the default of ClientOptions.
ClientOptions Updater::client_options() const {
  return ClientOptions{
      .timeout = timeout,
      .no_proxy = no_proxy,
      .proxy = proxy,
      .accept_invalid_certs = settings.dangerous_accept_invalid_certs,
      .accept_invalid_hostnames = settings.dangerous_accept_invalid_hostnames,
      .allow_insecure_redirects = settings.dangerous_insecure_transport_protocol,
      .extra_trusted_cert_pem = extra_trusted_cert_pem,
  };
}

Result<Updater> build_updater(const UpdaterSettings& settings, const BuildFacts& build,
                              shell::System& system) {
  if (settings.endpoints.empty()) return fail("Updater does not have any endpoints set.");
  auto executable = system.executable_path();
  if (!executable) return fail(executable.error());
  // A bare file name has no parent, and executable_dir would end up empty.
  if (!executable->has_parent_path())
    return fail("Failed to determine updater package extract path.");

  Updater updater;
  updater.settings = settings;
  updater.program = ProgramFacts{
      .current_version = build.current_version,
      .product_name = build.product_name,
      .os = std::string(os_word()),
      .arch = std::string(arch_word()),
      .installer_kind = parse_installer_kind(build::installer_kind),
      .startup_arguments = system.startup_arguments(),
      .executable_dir = executable->parent_path(),
  };
  updater.extra_trusted_cert_pem = build.extra_trusted_cert_pem;
  return updater;
}

}  // namespace vurn::update
