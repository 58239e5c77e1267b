/*
 * Reads date-time text into a DateTime and writes it back. Parsing walks the text once from left
 * to right: a table drives the fixed-width fields, then come the optional fraction and the offset,
 * and nothing may follow. Ranges are checked only after that, because second 60 cannot be judged
 * until the offset is known. Formatting runs the same check before it writes, since a DateTime may
 * also be filled in by hand.
 */
#include "update/rfc3339.h"

#include <cstdio>
#include <optional>

#include "support/text.h"

namespace vurn::update {
namespace {

// A cursor that only moves forward. Each reading method compares the position with the size before
// it looks at a character, so text cut short ends in an error or an empty answer and not in a read
// past the end.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  // Takes exactly count digits and leaves further ones for the next step: with a count of 2, 123
  // gives 12 and the 3 remains. The widths used here, 2 and 4, keep the value far inside an int.
  Result<int> digits(int count, std::string_view what) {
    int value = 0;
    for (int i = 0; i < count; ++i, ++pos_) {
      if (pos_ >= text_.size() || !is_digit(text_[pos_]))
        return fail(fill("expected a digit of the {} at offset {}", {what, offset()}));
      value = value * 10 + (text_[pos_] - '0');
    }
    return value;
  }

  // one_of is a set of characters, not a word: Tt accepts either letter, and one character is
  // consumed.
  Result<void> expect(std::string_view one_of, std::string_view what) {
    if (pos_ >= text_.size() || one_of.find(text_[pos_]) == std::string_view::npos)
      return fail(fill("expected {} at offset {}", {what, offset()}));
    ++pos_;
    return {};
  }

  // For optional parts: unlike expect, a mismatch is no error and leaves the cursor where it was.
  bool take(char c) {
    if (pos_ >= text_.size() || text_[pos_] != c) return false;
    ++pos_;
    return true;
  }

  std::optional<char> peek() const {
    if (pos_ >= text_.size()) return std::nullopt;
    return text_[pos_];
  }

  // One or more digits; those beyond nanoseconds are dropped.
  Result<std::uint32_t> fraction() {
    std::uint32_t nanos = 0;
    int count = 0;
    // All digits move the cursor, but only the first nine enter nanos, which keeps it below 10^9
    // and so within 32 bits.
    for (; pos_ < text_.size() && is_digit(text_[pos_]); ++pos_, ++count)
      if (count < 9) nanos = nanos * 10 + static_cast<std::uint32_t>(text_[pos_] - '0');
    if (count == 0)
      return fail(fill("expected a digit of the fractional seconds at offset {}", {offset()}));
    // Pads a short fraction to nine places: .25 leaves 25 with a count of 2, and seven
    // multiplications make it 250000000.
    for (; count < 9; ++count) nanos *= 10;
    return nanos;
  }

  bool at_end() const { return pos_ == text_.size(); }
  std::string offset() const { return std::to_string(pos_); }

 private:
  static bool is_digit(char c) { return c >= '0' && c <= '9'; }

  // Only a view, so the text has to outlive the reader.
  std::string_view text_;
  std::size_t pos_ = 0;
};

bool is_leap_year(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// The month must be 1 to 12, since it indexes the table; check_ranges tests it before calling
// this.
int days_in_month(int year, int month) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap_year(year) ? 29 : days[month - 1];
}

// A leap second stands only at 23:59:60 UTC.
bool is_leap_second_minute(const DateTime& t) {
  // The remainder of a negative number is negative, so a day is added and the remainder taken
  // again. 01:59 at +02:00 gives 119 - 120 = -1, which becomes 1439, or 23:59 of the previous day.
  int utc_minute = ((t.hour * 60 + t.minute - t.offset_minutes) % 1440 + 1440) % 1440;
  return utc_minute == 23 * 60 + 59;
}

Result<void> check_ranges(const DateTime& t) {
  if (t.month < 1 || t.month > 12) return fail("month out of range");
  if (t.day < 1 || t.day > days_in_month(t.year, t.month)) return fail("day out of range");
  if (t.hour > 23) return fail("hour out of range");
  if (t.minute > 59) return fail("minute out of range");
  // Second 60 passes only in the last minute of a UTC day: 00:59:60+01:00 is accepted, 12:00:60Z
  // is not.
  if (t.second > 60 || (t.second == 60 && !is_leap_second_minute(t)))
    return fail("second out of range");
  return {};
}

Result<int> parse_offset(Reader& in) {
  if (in.take('Z') || in.take('z')) return 0;
  // Looked at before expect consumes it. It is empty only at the end of the text, and there expect
  // fails.
  auto sign = in.peek();
  if (auto ok = in.expect("+-", "Z or a sign of the offset"); !ok) return fail(ok.error());
  auto hours = in.digits(2, "offset hour");
  if (!hours) return fail(hours.error());
  if (auto ok = in.expect(":", "':' in the offset"); !ok) return fail(ok.error());
  auto minutes = in.digits(2, "offset minute");
  if (!minutes) return fail(minutes.error());
  if (*hours > 23) return fail("offset hour out of range");
  if (*minutes > 59) return fail("offset minute out of range");
  int total = *hours * 60 + *minutes;
  // -05:30 gives -(5 * 60 + 30) = -330, and -00:00 gives 0 just as Z does.
  return sign == '-' ? -total : total;
}

}  // namespace

Result<DateTime> parse_rfc3339(std::string_view text) {
  Reader in(text);
  DateTime t;
  struct Field {
    // Points into t, so the loop below stores each number directly in its field.
    int* target;
    int width;
    const char* name;
    const char* separator;  // after the field
    const char* separator_name;
  };
  const Field fields[] = {
      {&t.year, 4, "year", "-", "'-' after the year"},
      {&t.month, 2, "month", "-", "'-' after the month"},
      {&t.day, 2, "day", "Tt", "'T' after the date"},
      {&t.hour, 2, "hour", ":", "':' after the hour"},
      {&t.minute, 2, "minute", ":", "':' after the minute"},
      {&t.second, 2, "second", "", ""},
  };
  for (const auto& f : fields) {
    auto value = in.digits(f.width, f.name);
    if (!value) return fail(value.error());
    *f.target = *value;
    // The seconds have no fixed separator, as either a fraction or the offset may follow them.
    if (*f.separator)
      if (auto ok = in.expect(f.separator, f.separator_name); !ok) return fail(ok.error());
  }
  // A point commits to a fraction: 12:00:00.Z fails for want of a digit.
  if (in.take('.')) {
    auto nanos = in.fraction();
    if (!nanos) return fail(nanos.error());
    t.nanosecond = *nanos;
  }
  auto offset = parse_offset(in);
  if (!offset) return fail(offset.error());
  t.offset_minutes = *offset;
  if (!in.at_end()) return fail(fill("unexpected text at offset {}", {in.offset()}));
  if (auto ok = check_ranges(t); !ok) return fail(ok.error());
  return t;
}

Result<std::string> format_rfc3339(const DateTime& t) {
  constexpr int day_minutes = 24 * 60;
  // Year, offset and nanosecond are tested here because check_ranges leaves them out; in parsed
  // text the digit counts and the offset's own checks already bound them.
  if (t.year < 0 || t.year > 9999 || t.offset_minutes <= -day_minutes ||
      t.offset_minutes >= day_minutes || t.nanosecond >= 1'000'000'000 || !check_ranges(t))
    return fail("Failed to format date");
  char buffer[64];
  int n = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month,
                        t.day, t.hour, t.minute, t.second);
  std::string out(buffer, static_cast<std::size_t>(n));
  if (t.nanosecond != 0) {
    // The padding to nine places keeps the leading zeros: 5000000 ns prints as .005000000 and is
    // trimmed to .005. As the value is not zero, the trimming stops at a digit and never reaches
    // the point.
    std::snprintf(buffer, sizeof buffer, ".%09u", static_cast<unsigned>(t.nanosecond));
    std::string fraction(buffer);
    fraction.erase(fraction.find_last_not_of('0') + 1);
    out += fraction;
  }
  if (t.offset_minutes == 0) return out + "Z";
  // The sign is written on its own and the division uses the magnitude, because -330 / 60 and -330
  // % 60 would each bring a minus; this way the result is -05:30.
  int minutes = t.offset_minutes < 0 ? -t.offset_minutes : t.offset_minutes;
  std::snprintf(buffer, sizeof buffer, "%c%02d:%02d", t.offset_minutes < 0 ? '-' : '+',
                minutes / 60, minutes % 60);
  return out + buffer;
}

}  // namespace vurn::update
