// Command keys: "plugin:<facility>|<command>" for facility commands, the bare
// name for the program's own.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vurn::bridge {

struct PluginKey {
  std::string facility;
  std::string command;  // empty when the key has no '|'
};

// The facility and command of a "plugin:" key; pieces after a second '|' are
// ignored. Nothing for a bare key.
std::optional<PluginKey> split_plugin_key(std::string_view key);

std::string plugin_not_found(std::string_view facility);
std::string command_not_found(std::string_view command);

}  // namespace vurn::bridge
