#include "support/os_error.h"

#include <system_error>

#include "support/text.h"

namespace vurn {

std::string os_error_text(int code) {
  return fill("{} (os error {})",
              {std::system_category().message(code), std::to_string(code)});
}

}  // namespace vurn
