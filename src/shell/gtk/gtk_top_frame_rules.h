// The windows' top-frame rules, compiled by the engine into content
// filters: loaded as earlier runs kept them, compiled on first use.
// Preparing them reads or compiles a file on the engine's own thread; a
// program that knows its rules early starts that before its first window,
// so that the window's first load need not wait for it. Main thread only.
#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace vurn::shell::gtk {

class TopFrameRules {
 public:
  // Compiled rules are kept in `folder` between runs. Without one, or when
  // it cannot take them, they are compiled in a private folder for this run
  // only.
  explicit TopFrameRules(std::optional<std::filesystem::path> folder);
  ~TopFrameRules();
  TopFrameRules(const TopFrameRules&) = delete;
  TopFrameRules& operator=(const TopFrameRules&) = delete;

  // Starts preparing `rules` (the engine's JSON rule list), unless that
  // has begun already.
  void prepare(const std::string& rules);

  // Calls `ready` with `rules` compiled, or with none when they could not
  // be compiled anywhere: at once when they are ready, else later from the
  // main loop. The filter is lent for the call.
  using Ready = std::function<void(WebKitUserContentFilter*)>;
  void when_ready(const std::string& rules, Ready ready);

 private:
  struct Entry;
  // The engine's callbacks hold the entry, which may outlive its owner.
  using Held = std::shared_ptr<Entry>;
  static void on_loaded(GObject* store, GAsyncResult* result, gpointer entry);
  static void on_compiled(GObject* store, GAsyncResult* result, gpointer entry);
  static void compile(const Held& entry);
  static void compile_privately(const Held& entry);
  static void finish(const Held& entry, WebKitUserContentFilter* filter);

  std::optional<std::filesystem::path> folder_;
  // By rule list. An entry outlives this object while the engine works on
  // it; it then calls no one.
  std::map<std::string, Held, std::less<>> entries_;
};

}  // namespace vurn::shell::gtk
