/*
 * Drives the minisign command through the shell and returns its key and signature files whole, as
 * base64. The constructor makes the key pair that later calls read from disk, so the directory
 * must last as long as the key is used. Signing bytes first writes them to a file, then takes the
 * same path as signing a file.
 */
#include "support/minisign_tool.h"

#include <atomic>
#include <cstdlib>
#include <stdexcept>

#include "codec/base64.h"
#include "support/temp_dir.h"

namespace vurn::test {
namespace {

// The quotes keep spaces from splitting the argument; the path itself must hold no single quote.
std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

}  // namespace

void run_command(const std::string& command) {
  if (std::system(command.c_str()) != 0) throw std::runtime_error("command failed: " + command);
}

MinisignKey::MinisignKey(const std::filesystem::path& dir)
    : dir_(dir), public_(dir / "key.pub"), secret_(dir / "key.sec") {
  run_command("minisign -G -W -f -p " + quoted(public_) + " -s " + quoted(secret_) + " >/dev/null");
}

std::string MinisignKey::pubkey_base64() const { return codec::encode_base64(read_file(public_)); }

std::string MinisignKey::sign(std::string_view bytes, bool legacy) const {
  // Shared by all keys in the process, so successive calls write package-0, package-1 and so on,
  // even from several threads.
  static std::atomic<int> counter{0};
  auto file = dir_ / ("package-" + std::to_string(counter++));
  write_file(file, bytes);
  return sign_file(file, legacy);
}

std::string MinisignKey::sign_file(const std::filesystem::path& file, bool legacy) const {
  auto sig = std::filesystem::path(file.string() + ".minisig");
  run_command("minisign -S " + std::string(legacy ? "-l " : "") + "-s " + quoted(secret_) + " -m " +
              quoted(file) + " -x " + quoted(sig) + " >/dev/null");
  return codec::encode_base64(read_file(sig));
}

}  // namespace vurn::test
