// Large arguments arrive ahead of their call, in parts: each part is a
// message of its own, so the main thread's share of a large call is a series
// of small, bounded steps. The parts of one upload are joined until the call
// that names the upload takes it. An upload belongs to the window and the
// frame origin that opened it, and its id is a random token only the opener
// learns, so one frame's traffic never reaches another frame's upload.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "shell/shared_bytes.h"

namespace vurn::bridge {

// Runs a task on a worker.
using Spawn = std::function<void(std::function<void()>)>;

// One upload's bytes. Parts are joined on a worker, in the order they were
// added: a part of some megabytes lands mostly in memory never touched
// before, and those page faults would hold the main thread for a frame's
// worth of time per part.
class Upload : public std::enable_shared_from_this<Upload> {
 public:
  Upload(Spawn spawn, std::size_t expected_size)
      : spawn_(std::move(spawn)), expected_size_(expected_size) {}

  // Main thread. `joined` runs on the worker once the part has joined.
  void add(shell::SharedBytes part, std::function<void()> joined);
  // Whether every part added so far has joined.
  bool complete() const;
  // Runs `then` once every part added so far has joined: at once, on the
  // caller's thread, when they have; else on the worker, after the last.
  void when_complete(std::function<void()> then);
  // Hands over the bytes; only once complete.
  std::string take_bytes() { return std::move(bytes_); }

 private:
  struct Pending {
    shell::SharedBytes part;
    std::function<void()> joined;
  };
  void drain();
  void join(shell::SharedBytes part);

  const Spawn spawn_;
  const std::size_t expected_size_;
  mutable std::mutex mutex_;
  std::deque<Pending> queue_;
  bool draining_ = false;
  std::vector<std::function<void()>> waiting_;
  // Touched by the draining worker while draining_, else under the caller.
  std::string bytes_;
};

// Runs `then` once each upload is complete, on the thread that completes the
// last of them (the caller's when all already are).
void when_all_complete(const std::vector<std::shared_ptr<Upload>>& uploads,
                       std::function<void()> then);

// The open uploads of every window. Main thread only.
class Uploads {
 public:
  explicit Uploads(Spawn spawn);

  // Opens an empty upload that expects `expected_size` bytes, the page's word
  // on its total; returns its id.
  std::string open(std::string_view window, std::string_view origin, std::size_t expected_size);
  // Adds one part; false when the window and origin hold no such upload.
  bool append(std::string_view window, std::string_view origin, std::string_view id,
              shell::SharedBytes part, std::function<void()> joined);
  // Removes the upload and hands it over; null when there is none. Its last
  // parts may still be joining.
  std::shared_ptr<Upload> take(std::string_view window, std::string_view origin,
                               std::string_view id);
  // The window's page has gone: its unfinished uploads go with it.
  void forget(std::string_view window);

 private:
  // window, origin, id
  using Key = std::tuple<std::string, std::string, std::string>;
  static Key key(std::string_view window, std::string_view origin, std::string_view id);
  Spawn spawn_;
  std::map<Key, std::shared_ptr<Upload>> uploads_;
};

}  // namespace vurn::bridge
