#include "bridge/uploads.h"

#include <exception>

#include "bridge/invoke_key.h"
#include "support/large_pages.h"

namespace vurn::bridge {

Uploads::Key Uploads::key(std::string_view window, std::string_view origin, std::string_view id) {
  return {std::string(window), std::string(origin), std::string(id)};
}

std::string Uploads::open(std::string_view window, std::string_view origin, std::string part,
                          std::size_t expected_size) {
  std::string id = random_token();
  auto [it, created] = uploads_.try_emplace(key(window, origin, id));
  auto& upload = it->second;
  if (part.capacity() >= expected_size) {
    upload = std::move(part);
    return id;
  }
  // Sized once, so a large upload is never copied while it grows. The size
  // is the page's word: when it cannot be had, the upload grows as it comes.
  try {
    upload.reserve(expected_size);
    support::prefer_large_pages(upload.data(), upload.capacity());
  } catch (const std::exception&) {
  }
  upload.append(part);
  return id;
}

bool Uploads::append(std::string_view window, std::string_view origin, std::string_view id,
                     std::string_view part) {
  auto it = uploads_.find(key(window, origin, id));
  if (it == uploads_.end()) return false;
  it->second.append(part);
  return true;
}

std::optional<std::string> Uploads::take(std::string_view window, std::string_view origin,
                                         std::string_view id) {
  auto it = uploads_.find(key(window, origin, id));
  if (it == uploads_.end()) return std::nullopt;
  std::string bytes = std::move(it->second);
  uploads_.erase(it);
  return bytes;
}

void Uploads::forget(std::string_view window) {
  std::erase_if(uploads_,
                [window](const auto& entry) { return std::get<0>(entry.first) == window; });
}

}  // namespace vurn::bridge
