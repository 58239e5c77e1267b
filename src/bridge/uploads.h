// Large arguments arrive ahead of their call, in parts: each part is a
// message of its own, so the main thread's share of a large call is a series
// of small, bounded steps. The parts of one upload are joined here until the
// call that names the upload takes it. An upload belongs to the window and
// the frame origin that opened it, and its id is a random token only the
// opener learns, so one frame's traffic never reaches another frame's upload.
// Main thread only.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace vurn::bridge {

class Uploads {
 public:
  // Opens an upload with its first part, making room for `expected_size`
  // bytes; returns its id. A part with that room already (the whole upload
  // in one part) becomes the upload without a copy.
  std::string open(std::string_view window, std::string_view origin, std::string part,
                   std::size_t expected_size);
  // Appends one part; false when the window and origin hold no such upload.
  bool append(std::string_view window, std::string_view origin, std::string_view id,
              std::string_view part);
  // Removes the upload and hands over its bytes.
  std::optional<std::string> take(std::string_view window, std::string_view origin,
                                  std::string_view id);
  // The window's page has gone: its unfinished uploads go with it.
  void forget(std::string_view window);

 private:
  // window, origin, id
  using Key = std::tuple<std::string, std::string, std::string>;
  static Key key(std::string_view window, std::string_view origin, std::string_view id);
  std::map<Key, std::string> uploads_;
};

}  // namespace vurn::bridge
