// What a check that finds an update yields: the offer, and everything the
// download and the installer hand-off need.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "update/http_client.h"
#include "update/rfc3339.h"
#include "update/updater_settings.h"

namespace vurn::update {

struct UpdateRecord {
  std::string current_version;  // the running version, as text
  std::string version;          // the offered version, normalised
  std::optional<DateTime> date;
  std::optional<std::string> body;
  std::string download_url;
  std::string signature;            // base64 of the minisign signature file
  std::string target;               // the operating-system word or the override
  nlohmann::ordered_json raw_json;  // as received, members in their order

  std::string product_name;
  std::string pubkey;
  InstallMode install_mode = InstallMode::passive;
  std::vector<std::string> installer_args;
  std::vector<std::string> startup_arguments;
  Headers headers;
  ClientOptions client;  // without a timeout unless the download sets one
};

}  // namespace vurn::update
