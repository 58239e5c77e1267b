// The command table: every page command, registered once under the key the
// access policy names it by ("save_file", "plugin:dialog|open"), with its
// argument decoding and its handler. Routing a call is one look-up; a new
// command is added here, by the component that answers it.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "bridge/call.h"
#include "runtime/task_runtime.h"
#include "support/result.h"

namespace vurn::bridge {

// Where a command's decoding and handler run. Commands that wait (for the
// user, the disk, the network) or decode large texts run on a worker.
enum class RunsOn { main_thread, worker };

// How a command takes a large string argument the page sent apart from its
// call: joined into its arguments like any other, or as the parts it came in
// (`Call::blobs`), which spares a copy of it into fresh memory.
enum class LargeTexts { joined, in_parts };

class CommandTable {
 public:
  // The handler takes the call, and with it the duty to answer.
  using Handler = std::function<void(Call& call)>;
  // Told, on the main thread, that a page the command is open to has begun
  // to send a large text for a call of it: the page's word on the text's
  // size, which may be wrong, and the call may never come. A command that
  // is slow to start (a dialog) gets ready meanwhile.
  using UploadOpened = std::function<void(std::size_t expected_size)>;

  // A command with undecoded arguments.
  void add(std::string key, RunsOn runs_on, Handler handler,
           LargeTexts large_texts = LargeTexts::joined, UploadOpened upload_opened = nullptr);

  // A command whose arguments `decode` reads into an `Args` record; a
  // decoding error is the call's answer and the handler is not run.
  template <class Args>
  void add(std::string key, RunsOn runs_on, Result<Args> (*decode)(const Call& call),
           std::function<void(Args, Call&)> handle) {
    add(std::move(key), runs_on, [decode, handle = std::move(handle)](Call& call) {
      auto args = decode(call);
      if (!args) return call.responder.reject(args.error());
      handle(std::move(*args), call);
    });
  }

  // Registers the facility name `plugin` ("plugin:<name>|…") even before, or
  // without, any command of its own: its unknown commands are "not found".
  void add_plugin(std::string_view plugin);

  // One look-up; the call is answered either way.
  void route(Call call) const;

  bool contains(std::string_view key) const { return commands_.contains(key); }
  // Whether the command a call names takes its large texts in parts.
  bool takes_large_texts_in_parts(std::string_view command) const;
  // Passes the news on to the command `command` names, if it listens.
  void upload_opened(std::string_view command, std::size_t expected_size) const;

 private:
  struct Entry {
    RunsOn runs_on;
    Handler handler;
    LargeTexts large_texts;
    UploadOpened upload_opened;
  };
  // The table's key for the command a call names.
  static std::string key_of(std::string_view command);
  std::map<std::string, Entry, std::less<>> commands_;
  std::set<std::string, std::less<>> plugins_;
};

// "plugin:<plugin>|<command>"
std::string plugin_command_key(std::string_view plugin, std::string_view command);

}  // namespace vurn::bridge
