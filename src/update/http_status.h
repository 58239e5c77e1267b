// HTTP status codes as people read them.
#pragma once

#include <string>

namespace vurn::update {

// "404 Not Found"; "599 <unknown status code>" for a code without a standard
// reason phrase.
std::string status_text(long status);

}  // namespace vurn::update
