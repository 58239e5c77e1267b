// Read-only bytes that stay valid and unchanged while any copy is held:
// either a string of their own, or memory some other owner keeps alive (a
// mapped memory file). Copies share the bytes. Any thread.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vurn::shell {

class SharedBytes {
 public:
  SharedBytes() = default;
  SharedBytes(std::string text)  // NOLINT: a string is the common case
      : text_(std::make_shared<std::string>(std::move(text))), view_(*text_) {}
  // `bytes` must stay valid while `owner` lives.
  SharedBytes(std::string_view bytes, std::shared_ptr<const void> owner)
      : owner_(std::move(owner)), view_(bytes) {}

  std::string_view view() const { return view_; }
  std::size_t size() const { return view_.size(); }
  bool empty() const { return view_.empty(); }

  // The bytes as a string of their own: the held string itself when no
  // copy shares it, else a copy. Leaves this empty.
  std::string take_string() &&;

 private:
  std::shared_ptr<std::string> text_;
  std::shared_ptr<const void> owner_;
  std::string_view view_;
};

// The bytes of all `parts` in order, as one string of their own; a lone
// part's own string when no copy shares it. Leaves the parts empty.
std::string join(std::vector<SharedBytes>& parts);

}  // namespace vurn::shell
