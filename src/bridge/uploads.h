// Large arguments arrive ahead of their call, in parts: each part is a
// message of its own, so the main thread's share of a large call is a series
// of small, bounded steps. The parts of one upload are joined here until the
// call that names the upload takes it. Main thread only.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace vurn::bridge {

class Uploads {
 public:
  // Appends one part; the first part makes room for `expected_size` bytes.
  void append(std::string_view window, std::string_view id, std::string_view part,
              std::size_t expected_size);
  // Removes the upload and hands over its bytes.
  std::optional<std::string> take(std::string_view window, std::string_view id);
  // The window's page has gone: its unfinished uploads go with it.
  void forget(std::string_view window);

 private:
  static std::string key(std::string_view window, std::string_view id);
  std::map<std::string, std::string, std::less<>> uploads_;
};

}  // namespace vurn::bridge
