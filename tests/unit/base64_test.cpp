#include <gtest/gtest.h>

#include <random>
#include <string_view>
#include <vector>

#include "codec/base64.h"

namespace {

using vurn::codec::decode_base64;
using vurn::codec::decode_base64_pieces;
using vurn::codec::encode_base64;

struct DecodeCase {
  std::string text;
  std::string expected;  // the bytes, or the error text
  bool ok;
};

// The text in pieces decoded through a sink, as one string again.
vurn::Result<std::string> decode_in_pieces(const std::vector<std::string_view>& pieces) {
  std::string out;
  auto written = decode_base64_pieces(pieces, [&](std::string_view bytes) -> vurn::Result<void> {
    EXPECT_FALSE(bytes.empty());
    out.append(bytes);
    return {};
  });
  if (!written) return vurn::fail(written.error());
  EXPECT_EQ(*written, out.size());
  return out;
}

std::string error_of(const vurn::Result<std::size_t>& result) {
  return result ? "no error" : result.error();
}

// Every way of cutting the text in two, and the text one character a piece.
std::vector<std::vector<std::string_view>> cuts_of(std::string_view text) {
  std::vector<std::vector<std::string_view>> cuts;
  for (std::size_t at = 0; at <= text.size(); ++at)
    cuts.push_back({text.substr(0, at), text.substr(at)});
  std::vector<std::string_view> characters;
  for (std::size_t at = 0; at < text.size(); ++at) characters.push_back(text.substr(at, 1));
  cuts.push_back(characters);
  return cuts;
}

class Base64Decode : public testing::TestWithParam<DecodeCase> {};

TEST_P(Base64Decode, GivesTheBytesOrTheFirstProblem) {
  const auto& c = GetParam();
  std::vector<vurn::Result<std::string>> results{decode_base64(c.text)};
  // Decoding the text in pieces must not change a result or an error,
  // wherever the pieces are cut.
  for (const auto& pieces : cuts_of(c.text)) results.push_back(decode_in_pieces(pieces));
  for (const auto& decoded : results) {
    if (c.ok) {
      ASSERT_TRUE(decoded) << decoded.error();
      EXPECT_EQ(*decoded, c.expected);
    } else {
      ASSERT_FALSE(decoded) << "decoded to " << *decoded;
      EXPECT_EQ(decoded.error(), c.expected);
    }
  }
  // Only checked, without a sink: the same size or error.
  for (const auto& pieces : cuts_of(c.text)) {
    auto checked = decode_base64_pieces(pieces, nullptr);
    if (c.ok)
      EXPECT_EQ(checked.value_or(0), c.expected.size());
    else
      EXPECT_EQ(error_of(checked), c.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Base64Decode,
    testing::Values(DecodeCase{"", "", true}, DecodeCase{"QQ==", "A", true},
                    DecodeCase{"QUI=", "AB", true}, DecodeCase{"QUJD", "ABC", true},
                    DecodeCase{"SGVsbG8sIHdvcmxkIQ==", "Hello, world!", true},
                    DecodeCase{"AP8=", std::string("\x00\xff", 2), true},
                    // A data URL: the colon after "data".
                    DecodeCase{"data:application/pdf;base64,JVBERi0xLjQ=",
                               "Invalid symbol 58, offset 4.", false},
                    // Broken into lines.
                    DecodeCase{"QUJD\r\nREVG", "Invalid symbol 13, offset 4.", false},
                    DecodeCase{"QUJD\nREVG", "Invalid symbol 10, offset 4.", false},
                    // A single line feed after valid text: reported at the last offset.
                    DecodeCase{"QUJDREVG\n", "Invalid symbol 10, offset 8.", false},
                    DecodeCase{"QQ==\n", "Invalid symbol 10, offset 4.", false},
                    // Missing padding.
                    DecodeCase{"QQ", "Invalid padding", false},
                    DecodeCase{"QUI", "Invalid padding", false},
                    DecodeCase{"QQ=", "Invalid padding", false},
                    // A last group of one symbol.
                    DecodeCase{"QUJDR", "Invalid input length: 5", false},
                    DecodeCase{"A", "Invalid input length: 1", false},
                    // Bits beyond the data in the last symbol.
                    DecodeCase{"QR==", "Invalid last symbol 82, offset 1.", false},
                    DecodeCase{"QUJ=", "Invalid last symbol 74, offset 2.", false},
                    // URL-safe alphabet.
                    DecodeCase{"QUJD-_==", "Invalid symbol 45, offset 4.", false},
                    DecodeCase{"QUJD_w==", "Invalid symbol 95, offset 4.", false},
                    // Misplaced padding.
                    DecodeCase{"Q===", "Invalid symbol 61, offset 1.", false},
                    DecodeCase{"====", "Invalid symbol 61, offset 0.", false},
                    DecodeCase{"QQ=A", "Invalid symbol 61, offset 2.", false},
                    DecodeCase{"QQ==QUJD", "Invalid symbol 61, offset 2.", false},
                    DecodeCase{"QUJD=", "Invalid symbol 61, offset 4.", false},
                    DecodeCase{"=", "Invalid symbol 61, offset 0.", false},
                    // Whitespace and bytes outside ASCII.
                    DecodeCase{" QQ==", "Invalid symbol 32, offset 0.", false},
                    DecodeCase{"QUJD QQ==", "Invalid symbol 32, offset 4.", false},
                    DecodeCase{"\xc3\xa9QQ", "Invalid symbol 195, offset 0.", false},
                    // The first problem from the start wins over a later one...
                    DecodeCase{"Q!JDQR==", "Invalid symbol 33, offset 1.", false},
                    // ...except a stray last character when one character is left over.
                    DecodeCase{"Q!JD\n", "Invalid symbol 10, offset 4.", false}));

TEST(Base64, RoundTripsEveryLengthAndByte) {
  std::mt19937 random(7);
  for (std::size_t length = 0; length < 200; ++length) {
    std::string bytes(length, '\0');
    for (auto& b : bytes) b = static_cast<char>(random());
    auto text = encode_base64(bytes);
    EXPECT_EQ(text.size() % 4, 0u);
    auto back = decode_base64(text);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, bytes);
  }
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(*decode_base64(encode_base64(all)), all);
}

// Large outputs are backed by large pages where the system has them; the
// bytes must come out the same, up to the last one past the last whole page.
TEST(Base64, RoundTripsALargeText) {
  std::mt19937 random(11);
  std::string bytes((9u << 20) + 5, '\0');
  for (auto& b : bytes) b = static_cast<char>(random());
  auto text = encode_base64(bytes);
  auto back = decode_base64(text);
  ASSERT_TRUE(back) << back.error();
  EXPECT_TRUE(*back == bytes);
  // In pieces of the bridge's size and odd ones, groups straddling them.
  std::string_view all(text);
  std::vector<std::string_view> pieces;
  for (std::size_t at = 0, size = 2u << 20; at < all.size(); at += size, size = size % 7 + 1000001)
    pieces.push_back(all.substr(at, size));
  auto pieced = decode_in_pieces(pieces);
  ASSERT_TRUE(pieced) << pieced.error();
  EXPECT_TRUE(*pieced == bytes);
}

TEST(Base64, AnErrorFromTheSinkEndsTheDecoding) {
  std::string text = encode_base64(std::string(1u << 20, 'x'));
  std::vector<std::string_view> pieces{text};
  int calls = 0;
  auto decoded = decode_base64_pieces(pieces, [&](std::string_view) -> vurn::Result<void> {
    ++calls;
    return vurn::fail("disk full");
  });
  ASSERT_FALSE(decoded);
  EXPECT_EQ(decoded.error(), "disk full");
  EXPECT_EQ(calls, 1);
  // Without a sink the text is only checked.
  EXPECT_EQ(decode_base64_pieces(pieces, nullptr).value_or(0), 1u << 20);
}

// A check without a sink scans most of the text many characters at a time:
// a character just outside each range of the alphabet, anywhere in such a
// stretch or past it, is still named as the decoder names it.
TEST(Base64, ACheckFindsEachCharacterOutsideTheAlphabetWhereverItStands) {
  const std::string valid = encode_base64(std::string(75, 'x'));  // 100 characters
  for (char bad : std::string_view("@[`{.:=\n\x80\xff*,-_ ", 15)) {
    for (std::size_t at = 0; at < valid.size(); ++at) {
      std::string text = valid;
      text[at] = bad;
      auto expected = decode_base64(text);
      ASSERT_FALSE(expected);
      for (std::size_t cut : {std::size_t{0}, std::size_t{17}, at}) {
        std::vector<std::string_view> pieces{std::string_view(text).substr(0, cut),
                                             std::string_view(text).substr(cut)};
        EXPECT_EQ(error_of(decode_base64_pieces(pieces, nullptr)), expected.error())
            << "character " << int(static_cast<unsigned char>(bad)) << " at " << at;
      }
    }
  }
}

TEST(Base64, EncodesWithPadding) {
  EXPECT_EQ(encode_base64(""), "");
  EXPECT_EQ(encode_base64("A"), "QQ==");
  EXPECT_EQ(encode_base64("AB"), "QUI=");
  EXPECT_EQ(encode_base64("ABC"), "QUJD");
  EXPECT_EQ(encode_base64(std::string("\xfb\xff", 2)), "+/8=");
}

}  // namespace
