// Errors are values: every fallible operation returns Result<T>, whose error is
// the human-readable text that ends up in front of the page or on stderr.
#pragma once

#include <expected>
#include <string>
#include <utility>

namespace vurn {

using Error = std::string;

template <class T>
using Result = std::expected<T, Error>;

inline std::unexpected<Error> fail(Error text) { return std::unexpected<Error>(std::move(text)); }

}  // namespace vurn
