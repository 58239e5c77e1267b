#include "bridge/channel.h"

#include <charconv>

#include "app/application.h"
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
  if (first == last || ec != std::errc() || end != last) return std::nullopt;
  return id;
}

}  // namespace

Channel::Channel(std::shared_ptr<app::Application> app, std::string window_label,
                 std::uint64_t id, std::uint64_t document)
    : app_(std::move(app)),
      window_label_(std::move(window_label)),
      id_(id),
      document_(document),
      next_index_(std::make_shared<std::atomic<std::uint64_t>>(0)) {}

Result<Channel> Channel::from_argument(const Call& call, std::string_view key) {
  auto value = find_argument(call, key);
  if (!value) return fail(value.error());
  auto id = channel_id(**value);
  if (!id)
    return fail(invalid_args(key, call.command,
                             invalid_value(**value, "a channel created by the page")));
  std::string label = call.window ? call.window->label() : std::string();
  return Channel(call.app, label, *id, call.app->document_generation(label));
}

Result<void> Channel::send(const nlohmann::json& message) {
  if (app_->document_generation(window_label_) != document_)
    return fail("the page that owned the channel has gone");
  std::string script = app_->bridge().channel_script(id_, (*next_index_)++, message);
  auto app = app_;
  auto label = window_label_;
  auto document = document_;
  bool queued = app_->post([app, label, document, script = std::move(script)] {
    // The page may have gone while the message was queued.
    if (app->document_generation(label) != document) return;
    if (auto window = app->window(label)) window->execute_script(script);
  });
  if (!queued) return fail("the page that owned the channel has gone");
  return {};
}

}  // namespace vurn::bridge
