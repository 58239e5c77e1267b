// URL parsing and host extraction, as the navigation and access policies
// use them on URLs the page chooses. A serialised URL or host parses to
// itself again.
#include "codec/url.h"
#include "codec/url_host.h"
#include "support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vurn;
  auto text = fuzz::as_text(data, size);

  if (auto url = codec::parse_url(text)) {
    fuzz::require(url->href.starts_with(url->scheme + ":"), "href starts with the scheme");
    auto again = codec::parse_url(url->href);
    fuzz::require(again.has_value(), "a serialised URL parses");
    fuzz::require(again->href == url->href, "a serialised URL parses to itself");
    fuzz::require(again->host == url->host, "a serialised URL keeps its host");
  }

  for (bool special : {true, false}) {
    if (auto host = codec::parse_host(text, special)) {
      auto again = codec::parse_host(*host, special);
      fuzz::require(again.has_value() && *again == *host, "a serialised host parses to itself");
    }
  }
  return 0;
}
