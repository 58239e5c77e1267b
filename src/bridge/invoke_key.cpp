/*
 * Makes random tokens with libsodium and compares keys in a time that does not depend on where
 * they differ.
 */
#include "bridge/invoke_key.h"

#include <sodium.h>

#include <array>
#include <cstdlib>

namespace vurn::bridge {

std::string random_token() {
  if (sodium_init() < 0) std::abort();  // no random source: nothing is safe
  std::array<unsigned char, 16> bytes;
  randombytes_buf(bytes.data(), bytes.size());
  // One character more than the digits need, because sodium_bin2hex also writes a closing NUL,
  // dropped below.
  std::string hex(bytes.size() * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), bytes.data(), bytes.size());
  hex.pop_back();
  return hex;
}

std::string generate_invoke_key() { return random_token(); }

bool invoke_key_matches(std::string_view expected, std::string_view given) {
  // The sizes must agree first, as sodium_memcmp reads the same count from both.
  return expected.size() == given.size() &&
         sodium_memcmp(expected.data(), given.data(), expected.size()) == 0;
}

}  // namespace vurn::bridge
