// What the fuzz targets share: the input as text, properties that stop the
// run like a crash when broken, the program's access policy, and answers
// given through the bridge's own responder (which writes them as JSON, as
// for a page).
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
#include "generated/build_config.h"
#include "policy/access_policy.h"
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

// The program's access policy, compiled once from the build's settings.
inline const policy::AccessPolicy& access_policy() {
  static auto compiled = policy::compile_access_policy(build::service_host, build::service_port);
  require(compiled.has_value(), "the compiled grants expand");
  return **compiled;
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
