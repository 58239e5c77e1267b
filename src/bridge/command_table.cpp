/*
 * Keeps the commands by key and routes each call to its handler, either on the calling thread or
 * as a task of the shared runtime. Routing, upload news and the large-text question all find their
 * entry through `key_of`, so they agree on which command a page means. The set of facility names
 * serves to tell an unknown facility from an unknown command of a known one.
 */
#include "bridge/command_table.h"

#include "bridge/command_key.h"

namespace vurn::bridge {

std::string plugin_command_key(std::string_view plugin, std::string_view command) {
  std::string key = "plugin:";
  key.append(plugin).append("|").append(command);
  return key;
}

void CommandTable::add(std::string key, RunsOn runs_on, Handler handler, LargeTexts large_texts,
                       UploadOpened upload_opened) {
  if (auto plugin = split_plugin_key(key)) plugins_.insert(plugin->facility);
  // Adding a key again replaces the whole earlier entry.
  commands_.insert_or_assign(
      std::move(key), Entry{runs_on, std::move(handler), large_texts, std::move(upload_opened)});
}

std::string CommandTable::key_of(std::string_view command) {
  // Keys past a second '|' name the same command.
  auto plugin = split_plugin_key(command);
  // "plugin:dialog|open|x" becomes "plugin:dialog|open", the form the table is keyed by; a bare
  // name stays as it is.
  return plugin ? plugin_command_key(plugin->facility, plugin->command) : std::string(command);
}

bool CommandTable::takes_large_texts_in_parts(std::string_view command) const {
  auto it = commands_.find(key_of(command));
  return it != commands_.end() && it->second.large_texts == LargeTexts::in_parts;
}

void CommandTable::upload_opened(std::string_view command, std::size_t expected_size) const {
  auto it = commands_.find(key_of(command));
  if (it != commands_.end() && it->second.upload_opened) it->second.upload_opened(expected_size);
}

void CommandTable::add_plugin(std::string_view plugin) { plugins_.emplace(plugin); }

void CommandTable::route(Call call) const {
  auto plugin = split_plugin_key(call.command);
  auto it = commands_.find(key_of(call.command));
  if (it == commands_.end()) {
    if (plugin && !plugins_.contains(plugin->facility))
      return call.responder.reject(plugin_not_found(plugin->facility));
    return call.responder.reject(command_not_found(plugin ? plugin->command : call.command));
  }
  // Errors and handlers name the command as the facility knows it.
  if (plugin) call.command = plugin->command;
  // The handler gets a reference to this function's own `call`, which ends on return; one that
  // answers later must move or copy out what it needs.
  if (it->second.runs_on == RunsOn::main_thread) return it->second.handler(call);
  // The handler is copied and the call moved into the task, which therefore refers to neither the
  // table nor this frame.
  runtime::TaskRuntime::shared().spawn(
      [handler = it->second.handler, call = std::move(call)]() mutable { handler(call); });
}

}  // namespace vurn::bridge
