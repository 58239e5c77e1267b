#include <gtest/gtest.h>

#include <memory>

#include "codec/base64.h"
#include "support/minisign_tool.h"
#include "support/temp_dir.h"
#include "update/minisign.h"

namespace {

using vurn::codec::decode_base64;
using vurn::codec::encode_base64;
using vurn::test::MinisignKey;
using vurn::test::TempDir;
using vurn::update::verify_signature;

// Keys made by the real tool once for the suite.
class Minisign : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = std::make_unique<TempDir>();
    std::filesystem::create_directories(dir_->path() / "a");
    std::filesystem::create_directories(dir_->path() / "b");
    key_ = std::make_unique<MinisignKey>(dir_->path() / "a");
    other_key_ = std::make_unique<MinisignKey>(dir_->path() / "b");
  }
  static void TearDownTestSuite() {
    key_.reset();
    other_key_.reset();
    dir_.reset();
  }

  // Applies `edit` to the signature file's text and encodes it again.
  static std::string edited(const std::string& signature_base64,
                            const std::function<void(std::string&)>& edit) {
    std::string text = *decode_base64(signature_base64);
    edit(text);
    return encode_base64(text);
  }

  // Replaces the two algorithm bytes on the second line of a minisign file.
  static std::string with_algorithm(const std::string& file_base64, std::string_view algorithm) {
    return edited(file_base64, [&](std::string& text) {
      auto start = text.find('\n') + 1;
      auto end = text.find('\n', start);
      std::string bin = *decode_base64(text.substr(start, end - start));
      bin.replace(0, 2, algorithm);
      text.replace(start, end - start, encode_base64(bin));
    });
  }

  static inline std::unique_ptr<TempDir> dir_;
  static inline std::unique_ptr<MinisignKey> key_;
  static inline std::unique_ptr<MinisignKey> other_key_;
};

const std::string package("MZ\x90\x00 an installer, more or less", 32);

TEST_F(Minisign, AcceptsPrehashedAndLegacySignaturesOfTheTool) {
  for (bool legacy : {false, true}) {
    auto ok = verify_signature(package, key_->sign(package, legacy), key_->pubkey_base64());
    EXPECT_TRUE(ok) << (legacy ? "legacy: " : "prehashed: ") << ok.error();
    auto empty = verify_signature("", key_->sign("", legacy), key_->pubkey_base64());
    EXPECT_TRUE(empty) << empty.error();
  }
}

TEST_F(Minisign, RefusesBytesAlteredByOneBit) {
  for (bool legacy : {false, true}) {
    std::string tampered = package;
    tampered[5] ^= 0x01;
    auto result = verify_signature(tampered, key_->sign(package, legacy), key_->pubkey_base64());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "The signature verification failed");
  }
}

TEST_F(Minisign, RefusesAnAlteredTrustedComment) {
  auto sig = edited(key_->sign(package), [](std::string& text) {
    auto at = text.find("\ntrusted comment: ") + 18;
    text.insert(at, "x");
  });
  auto result = verify_signature(package, sig, key_->pubkey_base64());
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "The signature verification failed");
}

TEST_F(Minisign, RefusesASignatureOfAnotherKey) {
  auto result = verify_signature(package, other_key_->sign(package), key_->pubkey_base64());
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "The signature was created with a different key than the one provided");
}

TEST_F(Minisign, ReportsBadTextsOfSignatureAndKey) {
  const std::string good_sig = key_->sign(package);
  const std::string good_key = key_->pubkey_base64();
  const std::string not_utf8 = encode_base64("untrusted comment: \xff\xfe\n");
  struct Case {
    std::string signature, key, error;
  };
  const Case cases[] = {
      {"not base64!", good_key, "Invalid symbol 32, offset 3."},
      {good_sig + "\n", good_key, "Invalid symbol 10, offset " + std::to_string(good_sig.size()) + "."},
      {good_sig, "QR==", "Invalid last symbol 82, offset 1."},
      {good_sig.substr(0, good_sig.size() - 1), good_key, "Invalid padding"},
      {not_utf8, good_key,
       "The signature " + not_utf8 +
           " could not be decoded, please check if it is a valid base64 string. The signature "
           "must be the contents of the signature file made by the packaging tool, as a "
           "string."},
      {encode_base64("hello"), good_key, "Invalid encoding in minisign data"},
      {edited(good_sig, [](std::string& t) { t.replace(t.find("\ntrusted comment: ") + 1, 7, "comment"); }),
       good_key, "Invalid encoding in minisign data"},
      {good_sig, encode_base64("untrusted comment: x\nRWQ=\n"), "Invalid encoding in minisign data"},
      {with_algorithm(good_sig, "EX"), good_key,
       "This signature algorithm is not supported by this implementation"},
      {good_sig, with_algorithm(good_key, "EC"), "Unexpected signature algorithm"},
  };
  for (const auto& c : cases) {
    auto result = verify_signature(package, c.signature, c.key);
    ASSERT_FALSE(result) << c.error;
    EXPECT_EQ(result.error(), c.error);
  }
}

TEST_F(Minisign, AcceptsWindowsLineEndings) {
  auto sig = edited(key_->sign(package), [](std::string& text) {
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2))
      text.insert(at, "\r");
  });
  auto result = verify_signature(package, sig, key_->pubkey_base64());
  EXPECT_TRUE(result) << result.error();
}

}  // namespace
