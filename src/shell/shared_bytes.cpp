/*
 * Turns shared bytes into strings the caller owns, copying only where the buffer cannot be moved
 * out.
 */
#include "shell/shared_bytes.h"

namespace vurn::shell {

std::string SharedBytes::take_string() && {
  // Bytes held through owner_ have no text_, so they are copied.
  std::string taken = text_ && text_.use_count() == 1 ? std::move(*text_) : std::string(view_);
  text_.reset();
  owner_.reset();
  view_ = {};
  return taken;
}

std::string join(std::vector<SharedBytes>& parts) {
  std::string joined;
  if (parts.size() == 1) {
    joined = std::move(parts.front()).take_string();
  } else {
    // No parts at all also come here and give an empty string.
    std::size_t size = 0;
    for (const auto& part : parts) size += part.size();
    joined.reserve(size);
    for (const auto& part : parts) joined.append(part.view());
  }
  parts.clear();
  return joined;
}

}  // namespace vurn::shell
