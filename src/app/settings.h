// The compiled settings: everything that identifies the program and that its
// facilities need, fixed at build time and read-only once built.
#pragma once

#include <memory>
#include <span>
#include <string>

#include <nlohmann/json.hpp>

#include "policy/access_policy.h"
#include "support/result.h"
#include "update/semver.h"

namespace vurn::app {

struct Identity {
  std::string product_name;
  std::string version_text;
  update::Version version;
  std::string identifier;
};

struct Service {
  std::string host;  // lower case, no trailing dot
  std::string port;  // empty: the https default
  // "https://" + host (+ ":" + port).
  std::string origin() const;
  std::string dashboard_url() const;
  std::string update_feed_url() const;
};

struct CompiledSettings {
  Identity identity;
  Service service;
  // Facility settings: only the updater has any ("endpoints", "pubkey").
  nlohmann::json updater;
  std::shared_ptr<const policy::AccessPolicy> access_policy;
  std::span<const unsigned char> default_icon_rgba;  // 32 x 32, RGBA rows
  std::string extra_trusted_cert_pem;                // test and demo builds only
};

inline constexpr int default_icon_size = 32;

// Builds the record from the build-time values; fails only when a fixed value
// does not parse.
Result<CompiledSettings> build_compiled_settings();

// The same from explicit values, so the failure paths can be exercised.
struct SettingsInput {
  std::string version_text;
  std::string service_host;
  std::string service_port;
  std::string app_identifier;
  std::string update_pubkey;
};
SettingsInput build_time_settings_input();
Result<CompiledSettings> build_compiled_settings(const SettingsInput& input);

}  // namespace vurn::app
