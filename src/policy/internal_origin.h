// The origin from which the window shell serves the program's own pages
// (the packaged front-end files), and the shell's internal protocols. Hosts
// under .localhost never leave the machine, so no remote page can have them.
#pragma once

#include <array>
#include <string_view>

namespace vurn::policy {

inline constexpr std::string_view internal_asset_host = "desktop.localhost";
// The plain form of the origin; the https form serves the same files.
inline constexpr std::string_view internal_asset_scheme = "http";
inline constexpr std::string_view internal_asset_secure_scheme = "https";

// Each is served as http://<name>.localhost.
inline constexpr std::array<std::string_view, 2> internal_protocols = {"ipc", "asset"};
inline constexpr std::string_view internal_protocol_domain = ".localhost";

}  // namespace vurn::policy
