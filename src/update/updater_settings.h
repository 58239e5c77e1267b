// The updater settings compiled into the program, read once at start-up.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/result.h"

namespace vurn::update {

// How the Windows installer is asked to run.
enum class InstallMode { basic_ui, quiet, passive };

struct UpdaterSettings {
  std::vector<std::string> endpoints;  // serialised URLs, placeholders kept
  std::string pubkey;                  // base64 of the minisign public key file
  InstallMode install_mode = InstallMode::passive;
  std::vector<std::string> installer_args;
  bool dangerous_insecure_transport_protocol = false;
  bool dangerous_accept_invalid_certs = false;
  bool dangerous_accept_invalid_hostnames = false;
};

// Fails on a missing or mistyped key, an endpoint that is not a URL, and,
// unless insecure transport is allowed, an endpoint that is not https.
Result<UpdaterSettings> parse_updater_settings(const nlohmann::json& settings);

}  // namespace vurn::update
