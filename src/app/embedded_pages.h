// The packaged front-end directory compiled into the program: one
// Brotli-compressed placeholder page, decompressed on lookup.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vurn::app {

struct EmbeddedPage {
  std::string bytes;
  std::string media_type;
};

class EmbeddedPages {
 public:
  EmbeddedPages(std::string_view path, std::span<const unsigned char> brotli);
  // The decompressed page at `path`, or nothing for any other path.
  std::optional<EmbeddedPage> lookup(std::string_view path) const;

 private:
  std::string path_;
  std::span<const unsigned char> compressed_;
};

}  // namespace vurn::app
