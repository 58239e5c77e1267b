/*
 * Holds the parts of open uploads in a map keyed by window, origin and id together, so an id
 * presented with another window or origin finds nothing. open comes first, append adds to the
 * entry in order of arrival, and take or forget ends it; after that the id is unknown and append
 * returns false.
 */
#include "bridge/uploads.h"

#include <vector>

#include "bridge/invoke_key.h"

namespace vurn::bridge {

Uploads::Uploads(Spawn spawn) : spawn_(std::move(spawn)) {}

Uploads::Key Uploads::key(std::string_view window, std::string_view origin, std::string_view id) {
  return {std::string(window), std::string(origin), std::string(id)};
}

std::string Uploads::open(std::string_view window, std::string_view origin) {
  std::string id = random_token();
  uploads_.emplace(key(window, origin, id), TextParts());
  return id;
}

bool Uploads::append(std::string_view window, std::string_view origin, std::string_view id,
                     shell::SharedBytes part) {
  auto it = uploads_.find(key(window, origin, id));
  if (it == uploads_.end()) return false;
  it->second.push_back(std::move(part));
  return true;
}

std::optional<TextParts> Uploads::take(std::string_view window, std::string_view origin,
                                       std::string_view id) {
  auto it = uploads_.find(key(window, origin, id));
  if (it == uploads_.end()) return std::nullopt;
  // The parts are moved out first because the erase destroys the entry.
  auto parts = std::move(it->second);
  uploads_.erase(it);
  return parts;
}

void Uploads::forget(std::string_view window) {
  // Their memory is let go on a worker: unmapping hundreds of megabytes
  // takes a while.
  std::vector<TextParts> gone;
  std::erase_if(uploads_, [&](auto& entry) {
    if (std::get<0>(entry.first) != window) return false;
    gone.push_back(std::move(entry.second));
    return true;
  });
  // The task's body is empty: destroying the parts it captured is the work.
  if (!gone.empty()) spawn_([gone = std::move(gone)] {});
}

}  // namespace vurn::bridge
