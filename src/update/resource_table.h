// What a page holds by number: the update records and downloaded packages of
// the page commands, kept per web view until the page's web view goes away or
// the program ends.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "support/result.h"

namespace vurn::update {

// A kept thing; each kind derives from it.
class Resource {
 public:
  virtual ~Resource() = default;
};

// Any thread.
class ResourceTable {
 public:
  // A new handle, unique among all web views, never 0.
  std::uint32_t add(std::string_view webview, std::shared_ptr<const Resource> resource);

  // What `rid` names in the web view's table, if it is of kind T; else "The
  // resource id {} is invalid.". The resource stays usable after the handle
  // is closed.
  template <class T>
  Result<std::shared_ptr<const T>> get(std::string_view webview, std::uint32_t rid) const {
    auto found = std::dynamic_pointer_cast<const T>(find(webview, rid));
    if (!found) return fail(invalid_resource_id(rid));
    return found;
  }

  void close(std::string_view webview, std::uint32_t rid);
  // The web view has gone.
  void close_all(std::string_view webview);
  // The program ends.
  void clear();

 private:
  std::shared_ptr<const Resource> find(std::string_view webview, std::uint32_t rid) const;
  static std::string invalid_resource_id(std::uint32_t rid);
  bool in_use(std::uint32_t rid) const;

  using Handles = std::map<std::uint32_t, std::shared_ptr<const Resource>>;
  mutable std::mutex mutex_;
  std::map<std::string, Handles, std::less<>> webviews_;
  std::uint32_t last_rid_ = 0;
};

}  // namespace vurn::update
