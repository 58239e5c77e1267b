// Internet date-time text (RFC 3339): 2024-05-01T12:00:00Z, with optional
// fractional seconds and any offset.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "support/result.h"

namespace vurn::update {

// The date and time as written, in the zone of its offset.
struct DateTime {
  int year = 0;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  std::uint32_t nanosecond = 0;  // further digits of a fraction are dropped
  int offset_minutes = 0;        // east of UTC

  bool operator==(const DateTime&) const = default;
};

Result<DateTime> parse_rfc3339(std::string_view text);

// Keeps the offset (a zero offset is written Z) and writes fractional seconds
// only when they are not zero, without trailing zeros. Fails with "Failed to
// format date" for a time the form cannot hold (a year outside 0000-9999, an
// offset of a day or more, a field out of its range), which no parsed time
// has.
Result<std::string> format_rfc3339(const DateTime& time);

}  // namespace vurn::update
