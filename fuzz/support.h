// What the fuzz targets share: the input as text, properties that stop the
// run like a crash when broken, and answers given through the bridge's own
// responder (which writes them as JSON, as for a page).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "bridge/responder.h"
#include "shell/page_call.h"

namespace vurn::fuzz {

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

inline void require(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %s\n", property);
  std::abort();
}

// The next piece of `rest` up to `separator`, which is consumed; all of
// `rest` when it holds no separator.
inline std::string_view take_until(std::string_view& rest, char separator) {
  auto end = rest.find(separator);
  std::string_view piece = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  return piece;
}

class DiscardingSink final : public shell::ReplySink {
 public:
  void answer(bool, std::string) override {}
  void refuse(std::string) override {}
  void drop() override {}
};

// A responder whose answers are written and then dropped, on this thread.
inline bridge::Responder discarding_responder() {
  return bridge::Responder(
      [](std::function<void()> task) {
        task();
        return true;
      },
      std::make_shared<DiscardingSink>());
}

}  // namespace vurn::fuzz
