// The minisign signature parser: the input is the signature file's text,
// checked for a fixed message against a fixed key.
#include "codec/base64.h"
#include "support.h"
#include "update/minisign.h"

namespace {

constexpr std::string_view message = "vurn fuzz";
constexpr std::string_view key_file =
    "untrusted comment: minisign public key 6B6FB6D28AED8691\n"
    "RWSRhu2K0rZvax/plQlw9l3v3DqDezvgPX1aX2j8zOQYpC0NKO8OG7Jl\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vurn;
  static const std::string key = codec::encode_base64(key_file);
  auto signature = codec::encode_base64(fuzz::as_text(data, size));
  (void)update::verify_signature(message, signature, key);
  return 0;
}
