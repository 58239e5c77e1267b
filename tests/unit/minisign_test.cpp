#include <gtest/gtest.h>

#include <functional>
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
      {good_sig + "\n", good_key,
       "Invalid symbol 10, offset " + std::to_string(good_sig.size()) + "."},
      {good_sig, "QR==", "Invalid last symbol 82, offset 1."},
      {good_sig.substr(0, good_sig.size() - 1), good_key, "Invalid padding"},
      {not_utf8, good_key,
       "The signature " + not_utf8 +
           " could not be decoded, please check if it is a valid base64 string. The signature "
           "must be the contents of the signature file made by the packaging tool, as a "
           "string."},
      {encode_base64("hello"), good_key, "Invalid encoding in minisign data"},
      {edited(good_sig,
              [](std::string& t) { t.replace(t.find("\ntrusted comment: ") + 1, 7, "comment"); }),
       good_key, "Invalid encoding in minisign data"},
      {good_sig, encode_base64("untrusted comment: x\nRWQ=\n"),
       "Invalid encoding in minisign data"},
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

// The reference tool reads each line up to its line ending and nothing
// else: no blanks around the base64 lines, and the first line of both files
// must be an untrusted comment.
TEST_F(Minisign, FollowsTheFormatsLineRules) {
  const std::string good_sig = key_->sign(package);
  const std::string good_key = key_->pubkey_base64();
  // Edits line `index` (from 0) of a file given as base64.
  auto line_edited = [](const std::string& file, int index,
                        const std::function<void(std::string&)>& edit) {
    return edited(file, [&](std::string& text) {
      std::size_t start = 0;
      for (int i = 0; i < index; ++i) start = text.find('\n', start) + 1;
      std::size_t end = text.find('\n', start);
      std::string line = text.substr(start, end - start);
      edit(line);
      text.replace(start, end - start, line);
    });
  };
  auto pad = [](std::string& line) { line = " " + line + "\t"; };
  auto trail = [](std::string& line) { line += " "; };
  auto no_comment = [](std::string& line) { line.replace(0, 19, "comment: "); };
  auto upper_comment = [](std::string& line) { line[0] = 'U'; };
  struct Case {
    const char* what;
    std::string signature, key;
  };
  const Case cases[] = {
      {"blanks around the signature line", line_edited(good_sig, 1, pad), good_key},
      {"a blank after the signature line", line_edited(good_sig, 1, trail), good_key},
      {"blanks around the global signature", line_edited(good_sig, 3, pad), good_key},
      {"blanks around the key line", good_sig, line_edited(good_key, 1, pad)},
      {"a signature without its untrusted comment", line_edited(good_sig, 0, no_comment), good_key},
      {"a signature whose comment is spelt otherwise", line_edited(good_sig, 0, upper_comment),
       good_key},
      {"a key without its untrusted comment", good_sig, line_edited(good_key, 0, no_comment)},
      {"a key whose first line is its base64 line", good_sig,
       line_edited(good_key, 0, [](std::string& line) { line = "RWQ="; })},
  };
  for (const auto& c : cases) {
    auto result = verify_signature(package, c.signature, c.key);
    ASSERT_FALSE(result) << c.what;
    EXPECT_EQ(result.error(), "Invalid encoding in minisign data") << c.what;
  }
  // Blanks inside the comments are the comments' own.
  auto spaced = line_edited(good_sig, 0, [](std::string& line) { line += "  "; });
  EXPECT_TRUE(verify_signature(package, spaced, good_key));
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
