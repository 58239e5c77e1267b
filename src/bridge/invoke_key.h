// The per-run invocation key written into every page's bridge script.
#pragma once

#include <string>
#include <string_view>

namespace vurn::bridge {

// 128 bits from the operating system's random source, as 32 hex digits.
std::string random_token();
// The run's key: a random token.
std::string generate_invoke_key();
// Compares without leaking where the texts differ.
bool invoke_key_matches(std::string_view expected, std::string_view given);

}  // namespace vurn::bridge
