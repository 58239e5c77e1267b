// Large arguments arrive ahead of their call, in parts: each part is a
// message of its own, so the main thread's share of a large call is a series
// of small, bounded steps. An upload keeps its parts as they came, in order,
// until the call that names it takes them: a large part is memory the
// transport mapped, and copying it into one buffer would cost a write into
// fresh memory per byte. An upload belongs to the window and the frame origin
// that opened it, and its id is a random token only the opener learns, so one
// frame's traffic never reaches another frame's upload.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "bridge/call.h"

namespace vurn::bridge {

// Runs a task on a worker.
using Spawn = std::function<void(std::function<void()>)>;

// The open uploads of every window. Main thread only.
class Uploads {
 public:
  // `spawn` lets go of forgotten uploads' memory.
  explicit Uploads(Spawn spawn);

  // Opens an empty upload; returns its id.
  std::string open(std::string_view window, std::string_view origin);
  // Adds one part; false when the window and origin hold no such upload.
  bool append(std::string_view window, std::string_view origin, std::string_view id,
              shell::SharedBytes part);
  // Removes the upload and hands over its parts; nothing when there is none.
  std::optional<TextParts> take(std::string_view window, std::string_view origin,
                                std::string_view id);
  // The window's page has gone: its unfinished uploads go with it.
  void forget(std::string_view window);

 private:
  // window, origin, id
  using Key = std::tuple<std::string, std::string, std::string>;
  static Key key(std::string_view window, std::string_view origin, std::string_view id);
  Spawn spawn_;
  std::map<Key, TextParts> uploads_;
};

}  // namespace vurn::bridge
