// Configure-time check of VURN_SERVICE_HOST with the program's own URL host
// parser: prints the host as the program serialises it (exit 0), or the
// parser's error (exit 1).
#include <cstdio>
#include <string_view>

#include "codec/url_host.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::string_view input = argv[1];
  auto host = input.empty() ? vurn::Result<std::string>(vurn::fail("the host is empty"))
                            : vurn::codec::parse_host(input, /*special=*/true);
  std::fputs(host ? host->c_str() : host.error().c_str(), stdout);
  return host ? 0 : 1;
}
