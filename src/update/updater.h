// The updater as one check sees it: the settings, the running program's
// facts and the request options a caller may change before the check.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.h"
#include "update/http_client.h"
#include "update/semver.h"
#include "update/updater_settings.h"

namespace vurn::shell {
class System;
}

namespace vurn::update {

// How this copy of the program was packaged.
enum class InstallerKind { nsis, msi, deb, rpm, appimage, unknown };

InstallerKind parse_installer_kind(std::string_view name);
// None for an unknown kind.
std::optional<std::string_view> installer_kind_name(InstallerKind kind);

// This build's operating-system and architecture words ("linux" or
// "windows", "x86_64").
std::string_view os_word();
std::string_view arch_word();

enum class VersionRule {
  newer_than,      // only a greater version is an update
  different_from,  // any version but the running one, downgrades included
};

struct ProgramFacts {
  Version current_version;
  std::string product_name;
  std::string os;
  std::string arch;
  InstallerKind installer_kind = InstallerKind::unknown;
  std::vector<std::string> startup_arguments;  // without the program path
  std::filesystem::path executable_dir;
};

struct Updater {
  UpdaterSettings settings;
  ProgramFacts program;
  // Replaces the target value and the whole target key.
  std::optional<std::string> target;
  Headers headers;
  std::optional<std::chrono::milliseconds> timeout;
  std::optional<std::string> proxy;
  bool no_proxy = false;
  VersionRule version_rule = VersionRule::newer_than;
  std::string extra_trusted_cert_pem;

  ClientOptions client_options() const;
};

// What the build fixes about the running program.
struct BuildFacts {
  Version current_version;
  std::string product_name;
  std::string extra_trusted_cert_pem;  // test and demo builds only
};

// Fails without endpoints, and when the executable's directory cannot be
// determined.
Result<Updater> build_updater(const UpdaterSettings& settings, const BuildFacts& build,
                              shell::System& system);

}  // namespace vurn::update
