/*
 * Gives out numbers for shared objects and finds the objects again by web view and number. One
 * mutex guards the map and the last number given. Removing an entry drops only the table's own
 * pointer, so whoever fetched the object earlier keeps it alive.
 */
#include "update/resource_table.h"

#include "support/text.h"

namespace vurn::update {

std::uint32_t ResourceTable::add(std::string_view webview,
                                 std::shared_ptr<const Resource> resource) {
  std::lock_guard lock(mutex_);
  // After 2^32 handles the numbers wrap; those still held are skipped.
  do {
    // The first handle is 1. One counter serves all web views, so the number of a closed handle
    // does not return before the counter has wrapped.
    ++last_rid_;
  } while (last_rid_ == 0 || in_use(last_rid_));
  auto it = webviews_.find(webview);
  if (it == webviews_.end()) it = webviews_.emplace(std::string(webview), Handles()).first;
  it->second.emplace(last_rid_, std::move(resource));
  return last_rid_;
}

void ResourceTable::close(std::string_view webview, std::uint32_t rid) {
  std::lock_guard lock(mutex_);
  // An unknown label or number is ignored, so closing a handle twice does nothing.
  if (auto it = webviews_.find(webview); it != webviews_.end()) it->second.erase(rid);
}

void ResourceTable::close_all(std::string_view webview) {
  std::lock_guard lock(mutex_);
  if (auto it = webviews_.find(webview); it != webviews_.end()) webviews_.erase(it);
}

void ResourceTable::clear() {
  std::lock_guard lock(mutex_);
  webviews_.clear();
}

std::shared_ptr<const Resource> ResourceTable::find(std::string_view webview,
                                                    std::uint32_t rid) const {
  std::lock_guard lock(mutex_);
  auto it = webviews_.find(webview);
  if (it == webviews_.end()) return nullptr;
  auto handle = it->second.find(rid);
  // The pointer is copied while the lock is held, so another thread closing the handle cannot free
  // the object under the caller. Null for an unknown handle becomes the error text in get.
  return handle == it->second.end() ? nullptr : handle->second;
}

std::string ResourceTable::invalid_resource_id(std::uint32_t rid) {
  return fill("The resource id {} is invalid.", {std::to_string(rid)});
}

// Takes no lock, because add already holds the mutex and a std::mutex must not be locked twice by
// one thread.
bool ResourceTable::in_use(std::uint32_t rid) const {
  for (const auto& [label, handles] : webviews_)
    if (handles.contains(rid)) return true;
  return false;
}

}  // namespace vurn::update
