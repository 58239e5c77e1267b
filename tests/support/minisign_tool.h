// Keys and signatures made by the real minisign tool, for tests.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vurn::test {

class MinisignKey {
 public:
  // Generates a password-less key pair inside `dir`.
  explicit MinisignKey(const std::filesystem::path& dir);

  // The public key setting: base64 of the whole public key file.
  std::string pubkey_base64() const;
  // The manifest's signature text for `bytes`: base64 of the whole .minisig
  // file, prehashed by default, legacy with `legacy`.
  std::string sign(std::string_view bytes, bool legacy = false) const;
  // The same for a file already on disk.
  std::string sign_file(const std::filesystem::path& file, bool legacy = false) const;

  const std::filesystem::path& public_key_file() const { return public_; }

 private:
  std::filesystem::path dir_;
  std::filesystem::path public_;
  std::filesystem::path secret_;
};

// Runs a shell command; throws when it does not exit with 0.
void run_command(const std::string& command);

}  // namespace vurn::test
