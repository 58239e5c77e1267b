#include "bridge/uploads.h"

#include <exception>

#include "support/large_pages.h"

namespace vurn::bridge {

std::string Uploads::key(std::string_view window, std::string_view id) {
  // Window labels never hold a line break.
  std::string key(window);
  key += '\n';
  key += id;
  return key;
}

void Uploads::append(std::string_view window, std::string_view id, std::string_view part,
                     std::size_t expected_size) {
  auto [it, created] = uploads_.try_emplace(key(window, id));
  // Sized once, so a large upload is never copied while it grows. The size
  // is the page's word: when it cannot be had, the upload grows as it comes.
  if (created) {
    try {
      it->second.reserve(expected_size);
      support::prefer_large_pages(it->second.data(), it->second.capacity());
    } catch (const std::exception&) {
    }
  }
  it->second.append(part);
}

std::optional<std::string> Uploads::take(std::string_view window, std::string_view id) {
  auto it = uploads_.find(key(window, id));
  if (it == uploads_.end()) return std::nullopt;
  std::string bytes = std::move(it->second);
  uploads_.erase(it);
  return bytes;
}

void Uploads::forget(std::string_view window) {
  std::string prefix = key(window, "");
  auto it = uploads_.lower_bound(prefix);
  while (it != uploads_.end() && it->first.starts_with(prefix)) it = uploads_.erase(it);
}

}  // namespace vurn::bridge
