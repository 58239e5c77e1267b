#include "shell/shared_bytes.h"

namespace vurn::shell {

std::string SharedBytes::take_string() && {
  std::string taken = text_ && text_.use_count() == 1 ? std::move(*text_) : std::string(view_);
  text_.reset();
  owner_.reset();
  view_ = {};
  return taken;
}

}  // namespace vurn::shell
