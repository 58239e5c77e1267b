/*
 * Parses the page's channel argument into an id and sends numbered messages to it through the main
 * thread's queue. A channel remembers its window by label together with the document generation at
 * its creation. That generation is compared twice, on sending and again when the queued task runs,
 * so a message is dropped once the window has moved on to another document.
 */
#include "bridge/channel.h"

#include <charconv>

#include "bridge/arguments.h"
#include "shell/window.h"

namespace vurn::bridge {
namespace {

constexpr std::string_view channel_prefix = "__CHANNEL__:";

std::optional<std::uint64_t> channel_id(const nlohmann::json& value) {
  if (!value.is_string()) return std::nullopt;
  const auto& text = value.get_ref<const std::string&>();
  if (!std::string_view(text).starts_with(channel_prefix)) return std::nullopt;
  std::uint64_t id = 0;
  const char* first = text.data() + channel_prefix.size();
  const char* last = text.data() + text.size();
  auto [end, ec] = std::from_chars(first, last, id);
  // The rest must be a number to its very end: "__CHANNEL__:7" gives 7, while an empty rest, "7x",
  // "-7" or a value beyond 64 bits gives nothing.
  if (first == last || ec != std::errc() || end != last) return std::nullopt;
  return id;
}

}  // namespace

// The counter is shared, so copies of a channel draw from one sequence, which starts at 0.
Channel::Channel(PageHost& pages, std::string window_label, std::uint64_t id,
                 std::uint64_t document)
    : pages_(&pages),
      window_label_(std::move(window_label)),
      id_(id),
      document_(document),
      next_index_(std::make_shared<std::atomic<std::uint64_t>>(0)) {}

Result<Channel> Channel::from_argument(const Call& call, std::string_view key, PageHost& pages) {
  auto value = find_argument(call, key);
  if (!value) return fail(value.error());
  auto id = channel_id(**value);
  if (!id)
    return fail(
        invalid_args(key, call.command, invalid_value(**value, "a channel created by the page")));
  std::string label = call.window ? call.window->label() : std::string();
  return Channel(pages, label, *id, pages.document_generation(label));
}

Result<void> Channel::send(const nlohmann::json& message) {
  if (pages_->document_generation(window_label_) != document_)
    return fail("the page that owned the channel has gone");
  // The index is used up even if the post below fails. Concurrent senders get distinct indexes,
  // though their tasks may be queued in another order.
  std::string script = pages_->channel_script(id_, (*next_index_)++, message);
  // The task holds copies instead of `this`, since the channel may be destroyed before it runs.
  auto* pages = pages_;
  auto label = window_label_;
  auto document = document_;
  bool queued = pages_->post([pages, label, document, script = std::move(script)] {
    // The page may have gone while the message was queued.
    if (pages->document_generation(label) != document) return;
    if (auto window = pages->window(label)) window->execute_script(script);
  });
  if (!queued) return fail("the page that owned the channel has gone");
  return {};
}

}  // namespace vurn::bridge
