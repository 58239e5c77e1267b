// Verification of minisign signatures (Ed25519): the legacy algorithm that
// signs the bytes themselves and the prehashed one that signs their BLAKE2b-512
// hash, each with the global signature over signature and trusted comment.
#pragma once

#include <string_view>

#include "support/result.h"

namespace vurn::update {

// `signature_base64` and `pubkey_base64` are the standard base64 of the whole
// signature file and public key file.
Result<void> verify_signature(std::string_view bytes, std::string_view signature_base64,
                              std::string_view pubkey_base64);

}  // namespace vurn::update
