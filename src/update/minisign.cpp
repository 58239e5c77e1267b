/*
 * Checks a minisign signature over a block of bytes held in memory. The key and the signature each
 * go through base64 decoding, line splitting and field parsing, and verify then compares the key
 * ids, checks the signature over the bytes and last the global signature. The first failure ends
 * the check, and success is reported only after all of these steps have passed. No state is kept
 * here between calls.
 */
#include "update/minisign.h"

#include <sodium.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "codec/base64.h"
#include "support/text.h"
#include "support/utf8.h"

namespace vurn::update {
namespace {

// The two algorithm names differ only in case, so they must be compared exactly.
constexpr std::string_view legacy_algorithm = "Ed";
constexpr std::string_view prehashed_algorithm = "ED";
constexpr std::string_view untrusted_comment_prefix = "untrusted comment: ";
constexpr std::string_view trusted_comment_prefix = "trusted comment: ";

using KeyId = std::array<unsigned char, 8>;

struct PublicKey {
  KeyId key_id;
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> key;
};

struct Signature {
  bool prehashed;
  KeyId key_id;
  std::array<unsigned char, crypto_sign_BYTES> signature;
  std::string trusted_comment;
  std::array<unsigned char, crypto_sign_BYTES> global_signature;
};

Error invalid_encoding() { return "Invalid encoding in minisign data"; }

// The text of a signature or key file, given as base64 of its bytes.
Result<std::string> decode_file_text(std::string_view base64) {
  auto bytes = codec::decode_base64(base64);
  if (!bytes) return fail(bytes.error());
  if (!is_valid_utf8(*bytes))
    return fail(
        fill("The signature {} could not be decoded, please check if it is a valid "
             "base64 string. The signature must be the contents of the signature file "
             "made by the packaging tool, as a string.",
             {base64}));
  return bytes;
}

// The views point into the given text, which must outlive them. A final newline adds no empty
// line, so "a\nb\n" gives two lines, while blank lines in between are kept and count towards the
// positions the parsers use.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    auto end = text.find('\n');
    // Without a further newline, end is npos and substr takes all the remaining text.
    auto line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// A base64 line of a minisign file that must decode to exactly `size` bytes;
// like the reference tool, nothing but the line ending may surround it.
Result<std::string> decode_line(std::string_view line, std::size_t size) {
  auto bytes = codec::decode_base64(line);
  // The exact size is what lets the parsers cut fixed fields out of the result without further
  // length checks.
  if (!bytes || bytes->size() != size) return fail(invalid_encoding());
  return bytes;
}

template <std::size_t N>
void copy_to(std::array<unsigned char, N>& target, std::string_view bytes) {
  // Exactly N bytes are read with no check, so the caller must supply at least that many; the
  // sizes passed to decode_line ensure it.
  std::memcpy(target.data(), bytes.data(), N);
}

// An untrusted comment, then algorithm "Ed" + key id + Ed25519 key.
Result<PublicKey> parse_public_key(std::string_view text) {
  auto lines = split_lines(text);
  // The count is tested first because lines[1] is read below. Lines after the second are ignored.
  if (lines.size() < 2 || !lines[0].starts_with(untrusted_comment_prefix))
    return fail(invalid_encoding());
  // That is 2 + 8 + 32 = 42 bytes: the algorithm in bytes 0 and 1, the key id in bytes 2 to 9 and
  // the key from byte 10.
  auto bin = decode_line(lines[1], 2 + 8 + crypto_sign_PUBLICKEYBYTES);
  if (!bin) return fail(bin.error());
  std::string_view b = *bin;
  // A key is marked "Ed" even when it is used with prehashed signatures; only the signature's own
  // marker selects the method.
  if (b.substr(0, 2) != legacy_algorithm) return fail("Unexpected signature algorithm");
  PublicKey key;
  copy_to(key.key_id, b.substr(2, 8));
  copy_to(key.key, b.substr(10));
  return key;
}

// An untrusted comment; algorithm + key id + signature; the trusted comment;
// the global signature.
Result<Signature> parse_signature(std::string_view text) {
  auto lines = split_lines(text);
  if (lines.size() < 4 || !lines[0].starts_with(untrusted_comment_prefix))
    return fail(invalid_encoding());
  // That is 2 + 8 + 64 = 74 bytes, laid out like the key line with the signature from byte 10.
  auto bin = decode_line(lines[1], 2 + 8 + crypto_sign_BYTES);
  if (!bin) return fail(bin.error());
  if (!lines[2].starts_with(trusted_comment_prefix)) return fail(invalid_encoding());
  auto global = decode_line(lines[3], crypto_sign_BYTES);
  if (!global) return fail(global.error());

  std::string_view b = *bin;
  Signature sig;
  // The flag has no default value, so each accepted algorithm must set it, and an unknown one must
  // return before it is read.
  if (b.substr(0, 2) == prehashed_algorithm)
    sig.prehashed = true;
  else if (b.substr(0, 2) == legacy_algorithm)
    sig.prehashed = false;
  else
    return fail("This signature algorithm is not supported by this implementation");
  copy_to(sig.key_id, b.substr(2, 8));
  copy_to(sig.signature, b.substr(10));
  // The global signature covers the comment without its prefix. The rest must stay as it is,
  // trailing spaces included, since trimming would make a valid signature fail.
  sig.trusted_comment = std::string(lines[2].substr(trusted_comment_prefix.size()));
  copy_to(sig.global_signature, *global);
  return sig;
}

bool ed25519_verifies(const std::array<unsigned char, crypto_sign_BYTES>& signature,
                      std::string_view message, const PublicKey& key) {
  // libsodium returns 0 for a valid signature and -1 otherwise, hence the comparison.
  return crypto_sign_verify_detached(signature.data(),
                                     reinterpret_cast<const unsigned char*>(message.data()),
                                     message.size(), key.key.data()) == 0;
}

Result<void> verify(std::string_view bytes, const Signature& sig, const PublicKey& key) {
  // The ids are only labels read from the two files: a mismatch gives a clearer message early, but
  // a match proves nothing until the signatures have been checked.
  if (sig.key_id != key.key_id)
    return fail("The signature was created with a different key than the one provided");
  const Error failed = "The signature verification failed";
  if (sig.prehashed) {
    // The length is part of the algorithm: the signature was made over the 64-byte hash, and
    // BLAKE2b with a shorter output gives a different hash, not a prefix of this one. The null key
    // of length 0 below selects unkeyed hashing.
    std::array<unsigned char, crypto_generichash_BYTES_MAX> hash;
    crypto_generichash(hash.data(), hash.size(),
                       reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), nullptr,
                       0);
    if (!ed25519_verifies(sig.signature, {reinterpret_cast<const char*>(hash.data()), hash.size()},
                          key))
      return fail(failed);
  } else if (!ed25519_verifies(sig.signature, bytes, key)) {
    return fail(failed);
  }
  // The message is the 64 raw signature bytes followed directly by the comment, so a 20-byte
  // comment makes 84 bytes. Building the string from iterators keeps zero bytes within the
  // signature. Without this second check a changed trusted comment would go unnoticed.
  std::string signed_comment(sig.signature.begin(), sig.signature.end());
  signed_comment += sig.trusted_comment;
  if (!ed25519_verifies(sig.global_signature, signed_comment, key)) return fail(failed);
  return {};
}

}  // namespace

Result<void> verify_signature(std::string_view bytes, std::string_view signature_base64,
                              std::string_view pubkey_base64) {
  // sodium_init returns 1 when the library is already set up, so only a negative value is a
  // failure and repeated calls do no harm.
  if (sodium_init() < 0) return fail("the cryptography library could not be initialised");
  auto key_text = decode_file_text(pubkey_base64);
  if (!key_text) return fail(key_text.error());
  auto key = parse_public_key(*key_text);
  if (!key) return fail(key.error());
  auto sig_text = decode_file_text(signature_base64);
  if (!sig_text) return fail(sig_text.error());
  auto sig = parse_signature(*sig_text);
  if (!sig) return fail(sig.error());
  return verify(bytes, *sig, *key);
}

}  // namespace vurn::update
