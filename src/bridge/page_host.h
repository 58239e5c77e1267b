// What the bridge, its channels and the commands need of the running program:
// the main thread's queue and the open windows with their documents. The
// application implements it; everything below it is handed this instead.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace vurn::shell {
class Window;
}

namespace vurn::bridge {

class PageHost {
 public:
  virtual ~PageHost() = default;

  // Queues work for the main thread; false once the loop is gone. Any thread.
  virtual bool post(std::function<void()> task) = 0;
  // Whether the caller runs on the main thread. Any thread.
  virtual bool on_main_thread() const = 0;
  // The open window with this label, or null. Any thread.
  virtual std::shared_ptr<shell::Window> window(std::string_view label) const = 0;
  // Counts the top-level documents a window has shown; a page's channels
  // live as long as its document. Any thread.
  virtual std::uint64_t document_generation(std::string_view label) const = 0;
  // The script that hands one channel message to the page. Any thread.
  virtual std::string channel_script(std::uint64_t channel, std::uint64_t index,
                                     const nlohmann::json& message) const = 0;
};

}  // namespace vurn::bridge
