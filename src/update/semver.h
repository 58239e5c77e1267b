// Semantic Versioning 2.0.0: parsing, printing and the orderings the updater
// uses.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.h"

namespace vurn::update {

struct Version {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre_release;
  std::vector<std::string> build;

  std::string to_string() const;
  // Identical in every part, build metadata included.
  bool operator==(const Version&) const = default;
};

Result<Version> parse_version(std::string_view text);

// Precedence of Semantic Versioning 2.0.0, then, when everything else is
// equal, the build metadata identifier by identifier (numeric ones
// numerically), so 1.0.0+2 orders after 1.0.0+1.
std::strong_ordering compare_versions(const Version& a, const Version& b);

}  // namespace vurn::update
