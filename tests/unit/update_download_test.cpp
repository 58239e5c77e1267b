/*
 * Downloads packages from the local HTTPS server with download_update and checks the returned
 * bytes, the error texts and the order of the callbacks. offer() writes a body to a file, routes
 * it and returns a record with a matching signature; a test then spoils one part of the route or
 * record. A Recorder turns the callbacks into a list of events. That list shows the order the
 * tests rely on: chunks, then "finished", and after that the verdict on the signature.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "support/temp_dir.h"
#include "support/update_feed_suite.h"
#include "update/download.h"
#include "update/http_client.h"

namespace {

using vurn::test::MinisignKey;
using vurn::test::Route;
using vurn::update::download_update;
using vurn::update::DownloadCallbacks;
using vurn::update::UpdateRecord;

// Adds a second signing key to the shared feed suite, for signatures that are well formed but made
// by someone other than the record's key.
class UpdateDownload : public vurn::test::UpdateFeedSuite {
 protected:
  // The base class goes first because it provides dir_. The second key gets a directory of its own
  // so that its files stay apart from those of key_.
  static void SetUpTestSuite() {
    UpdateFeedSuite::SetUpTestSuite();
    std::filesystem::create_directories(dir_->path() / "other");
    other_key_ = std::make_unique<MinisignKey>(dir_->path() / "other");
  }
  static void TearDownTestSuite() {
    other_key_.reset();
    UpdateFeedSuite::TearDownTestSuite();
  }

  // Serves `bytes` at `path` and returns a record for it, signed by `key_`.
  UpdateRecord offer(const std::string& path, const std::string& bytes, Route route = {}) {
    // Each offer within a test gets its own body file. The counter belongs to the fixture object,
    // so it starts at 0 again for the next test.
    auto file = dir_->path() / ("body" + std::to_string(files_++));
    vurn::test::write_file(file, bytes);
    // Set on the caller's route, so its other fields, such as a false Content-Length, stay in
    // force.
    route.body_file = file;
    server_->route(path, route);
    UpdateRecord r;
    r.download_url = server_->url(path);
    r.signature = key_->sign(bytes);
    r.pubkey = key_->pubkey_base64();
    r.client.extra_trusted_cert_pem = server_->cert_pem();
    return r;
  }

  // Every callback, in order: "chunk <length> <total or none>", "finished".
  struct Recorder {
    // A chunk's text carries the announced total, not the chunk's length, because how a body is
    // split up is not fixed. The lengths are summed in received instead.
    std::vector<std::string> events;
    std::size_t received = 0;
    DownloadCallbacks callbacks() {
      // The callbacks hold a pointer to this Recorder, so it has to outlive the download.
      return {
          .on_chunk =
              [this](std::size_t length, std::optional<std::uint64_t> total) {
                received += length;
                events.push_back("chunk " + (total ? std::to_string(*total) : std::string("none")));
              },
          .on_finished = [this] { events.push_back("finished"); }};
    }
  };

  static std::string random_bytes(std::size_t size) {
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(11);
    std::string bytes(size, '\0');
    for (auto& b : bytes) b = static_cast<char>(random());
    return bytes;
  }

  static inline std::unique_ptr<MinisignKey> other_key_;
  int files_ = 0;
};

// Runs once per signature form, default and legacy, and both must verify. The number of chunks is
// left open: after "finished" is taken off the end, each remaining event must name the total,
// 300002 bytes.
TEST_F(UpdateDownload, ReturnsVerifiedBytesAfterChunksAndFinished) {
  const std::string bytes = "MZ" + random_bytes(300000);
  for (bool legacy : {false, true}) {
    auto record = offer("/pkg", bytes);
    record.signature = key_->sign(bytes, legacy);
    Recorder recorder;
    auto result = download_update(record, recorder.callbacks());
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(*result, bytes);
    EXPECT_EQ(recorder.received, bytes.size());
    ASSERT_GE(recorder.events.size(), 2u);
    EXPECT_EQ(recorder.events.back(), "finished");
    recorder.events.pop_back();
    for (const auto& e : recorder.events) EXPECT_EQ(e, "chunk " + std::to_string(bytes.size()));
  }
  auto requests = server_->requests();
  EXPECT_EQ(requests.back()["headers"]["accept"], "application/octet-stream");
}

// Without the header the total is unknown, yet the download succeeds. "+12" is still accepted as a
// length and reported as 12.
TEST_F(UpdateDownload, TotalIsNoneWithoutAUsableContentLength) {
  const std::string bytes = "MZ" + random_bytes(10);  // 12 bytes
  {
    auto record = offer("/pkg", bytes, Route{.content_length = "none"});
    Recorder recorder;
    auto result = download_update(record, recorder.callbacks());
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(recorder.events.front(), "chunk none");
  }
  auto record = offer("/pkg", bytes, Route{.content_length = "+12"});
  Recorder recorder;
  ASSERT_TRUE(download_update(record, recorder.callbacks()));
  EXPECT_EQ(recorder.events.front(), "chunk 12");
}

// curl reads "12a" as 12 and would end the body there as if it were whole.
TEST_F(UpdateDownload, AContentLengthThatIsNoLengthFailsTheDownload) {
  const std::string bytes = "MZ" + random_bytes(1000);
  // With 12 bytes served, a length misread as 12 would match the body exactly and look complete;
  // with 1002 it would cut the body short. Both must give the same error.
  for (std::size_t served : {std::size_t{12}, bytes.size()}) {
    for (const char* length : {"12a", "12 34", "0x0c"}) {
      auto served_bytes = bytes.substr(0, served);
      auto record = offer("/pkg", served_bytes, Route{.content_length = length});
      Recorder recorder;
      auto result = download_update(record, recorder.callbacks());
      ASSERT_FALSE(result) << length << " with " << served << " bytes";
      EXPECT_EQ(result.error(), "error reading response body: invalid Content-Length header")
          << length << " with " << served << " bytes";
      // This also rules out "finished", and it holds if no chunk was reported at all.
      for (const auto& e : recorder.events) EXPECT_EQ(e, "chunk none") << length;
    }
  }
}

// Empty content is a valid package if its signature fits: no chunk is reported, but "finished" is.
TEST_F(UpdateDownload, EmptyBodyReportsOnlyFinished) {
  auto record = offer("/empty", "");
  Recorder recorder;
  auto result = download_update(record, recorder.callbacks());
  ASSERT_TRUE(result) << result.error();
  EXPECT_TRUE(result->empty());
  EXPECT_EQ(recorder.events, std::vector<std::string>{"finished"});
}

TEST_F(UpdateDownload, StatusOutsideSuccessFailsInBackquotes) {
  auto record = offer("/pkg", "MZ");
  // Drops the route that offer() has just set while the record keeps its URL, so the server
  // answers 404.
  server_->reset();
  Recorder recorder;
  auto missing = download_update(record, recorder.callbacks());
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "`Download request failed with status: 404 Not Found`");
  EXPECT_TRUE(recorder.events.empty());

  server_->route("/pkg", Route{.status = 599, .body = "x"});
  // A code without a known reason phrase gets a placeholder in its place. Empty callbacks are
  // allowed.
  EXPECT_EQ(download_update(record, {}).error(),
            "`Download request failed with status: 599 <unknown status code>`");
}

TEST_F(UpdateDownload, FollowsARedirectToTheFile) {
  // The space after \x04 matters: a letter a there would be read as part of the hex escape.
  const std::string bytes = "PK\x03\x04 archive";
  auto record = offer("/real", bytes);
  server_->route("/latest", Route{.status = 302, .headers = {{"Location", "/real"}}});
  record.download_url = server_->url("/latest");
  auto result = download_update(record, {});
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(*result, bytes);
}

// "finished" means that the body has arrived, not that it is genuine; callers must wait for the
// result. The first case flips a single bit. In the third, decoding stops at the first space of
// "not a signature", character code 32 at offset 3.
TEST_F(UpdateDownload, SignatureProblemsComeAfterFinished) {
  const std::string bytes = "MZ" + random_bytes(1000);
  std::string tampered = bytes;
  tampered[500] ^= 0x10;

  struct Case {
    std::string served;
    std::string signature;
    std::string error;
  };
  const Case cases[] = {
      {tampered, key_->sign(bytes), "The signature verification failed"},
      {bytes, other_key_->sign(bytes),
       "The signature was created with a different key than the one provided"},
      {bytes, "not a signature", "Invalid symbol 32, offset 3."},
  };
  for (const auto& c : cases) {
    auto record = offer("/pkg", c.served);
    record.signature = c.signature;
    Recorder recorder;
    auto result = download_update(record, recorder.callbacks());
    ASSERT_FALSE(result) << c.error;
    EXPECT_EQ(result.error(), c.error);
    EXPECT_EQ(recorder.events.back(), "finished");
  }
}

TEST_F(UpdateDownload, BrokenBodyIsTheClientsError) {
  // 11 bytes arrive of the 1000 announced, so the transfer fails before "finished" and before any
  // signature check.
  auto record = offer("/short", "MZ only ten", Route{.content_length = "1000"});
  Recorder recorder;
  auto result = download_update(record, recorder.callbacks());
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().starts_with("error reading response body: ")) << result.error();
  EXPECT_NE(recorder.events.back(), "finished");
}

// Surrounding blanks and line ends are ignored, but none may stand between digits. The largest
// 64-bit value, 18446744073709551615, is accepted, and one more gives no value instead of wrapping
// to 0. A real 0 stays distinct from no value.
TEST(ContentLength, CountsOnlyAnOptionalPlusAndDigitsThatFit) {
  using vurn::update::parse_content_length;
  const std::pair<const char*, std::optional<std::uint64_t>> cases[] = {
      {"12", 12},
      {" 12\r\n", 12},
      {"\t+12", 12},
      {"0", 0},
      {"18446744073709551615", 18446744073709551615ull},
      {"18446744073709551616", std::nullopt},
      {"12a", std::nullopt},
      {"-12", std::nullopt},
      {"+", std::nullopt},
      {"", std::nullopt},
      {"1 2", std::nullopt},
      {"0x10", std::nullopt},
  };
  for (auto [text, expected] : cases) EXPECT_EQ(parse_content_length(text), expected) << text;
}

}  // namespace
