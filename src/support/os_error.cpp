/*
 * Turns an error number or a std::error_code into one text through a shared formatter; the
 * overloads differ only in where the description comes from.
 */
#include "support/os_error.h"

#include "support/text.h"

namespace vurn {
namespace {

std::string format_os_error(const std::string& description, int code) {
  return fill("{} (os error {})", {description, std::to_string(code)});
}

}  // namespace

std::string os_error_text(int code) { return format_os_error(system_error_message(code), code); }

std::string os_error_text(std::error_code error) {
  return format_os_error(error.message(), error.value());
}

}  // namespace vurn
