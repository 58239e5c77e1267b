// The minisign public key parser: the input is the key file's text, checked
// against a valid signature of a fixed message.
#include "codec/base64.h"
#include "support.h"
#include "update/minisign.h"

namespace {

constexpr std::string_view message = "vurn fuzz";
constexpr std::string_view signature_file =
    "untrusted comment: signature from minisign secret key\n"
    "RUSRhu2K0rZva6PWrx32lYF7OD1DsapUh+ipJV3QVWyvBd/61is8OdC8DGFzhcoiKcP/71MFJwXv6/"
    "DUhmKtkv+HTT7Jp2pxzQ8=\n"
    "trusted comment: fuzz seed\n"
    "KcANH35xi5Z/9OKKnyGAtmDLgWS+qrT86KHQsvoTMfwZgjFX78veH1RZ9TumV3ZMGIbbM7hj+52Z8mjGj/ZxCg==\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vurn;
  static const std::string signature = codec::encode_base64(signature_file);
  auto key = codec::encode_base64(fuzz::as_text(data, size));
  (void)update::verify_signature(message, signature, key);
  return 0;
}
