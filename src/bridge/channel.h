// The native end of a page's Channel: a stream of JSON messages to a callback
// in the page, delivered in the order sent, while the call is pending.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>

#include <nlohmann/json.hpp>

#include "bridge/call.h"
#include "bridge/page_host.h"
#include "support/result.h"

namespace vurn::bridge {

class Channel {
 public:
  // The channel passed under `key`, or the invalid-argument text. `pages`
  // outlives the channel.
  static Result<Channel> from_argument(const Call& call, std::string_view key, PageHost& pages);

  // Any thread. Fails once the page that made the call has gone.
  Result<void> send(const nlohmann::json& message);

  std::uint64_t id() const { return id_; }

 private:
  Channel(PageHost& pages, std::string window_label, std::uint64_t id, std::uint64_t document);

  PageHost* pages_;
  std::string window_label_;
  std::uint64_t id_;
  std::uint64_t document_;
  std::shared_ptr<std::atomic<std::uint64_t>> next_index_;
};

}  // namespace vurn::bridge
