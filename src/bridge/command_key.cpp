/*
 * Splits "plugin:" keys into facility and command, and words the refusals for names that are not
 * found.
 */
#include "bridge/command_key.h"

#include "support/text.h"

namespace vurn::bridge {

std::optional<PluginKey> split_plugin_key(std::string_view key) {
  constexpr std::string_view prefix = "plugin:";
  if (!key.starts_with(prefix)) return std::nullopt;
  key.remove_prefix(prefix.size());
  // "plugin:dialog|open|x" gives `dialog` and `open`; "plugin:dialog" gives `dialog` and an empty
  // command.
  std::size_t bar = key.find('|');
  if (bar == std::string_view::npos) return PluginKey{std::string(key), {}};
  std::string_view rest = key.substr(bar + 1);
  return PluginKey{std::string(key.substr(0, bar)), std::string(rest.substr(0, rest.find('|')))};
}

std::string plugin_not_found(std::string_view facility) {
  return fill("plugin {} not found", {facility});
}

std::string command_not_found(std::string_view command) {
  return fill("Command {} not found", {command});
}

}  // namespace vurn::bridge
