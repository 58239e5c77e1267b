/*
 * Parses version text, prints it and ranks two versions. Parsing cuts off build metadata and
 * pre-release first, then splits the core into three numbers and the other parts into identifier
 * lists, and returns at the first part that breaks a rule. Ranking relies on what parsing has
 * ensured: numeric pre-release identifiers have no leading zeros, so numbers of any length can be
 * compared as text. Because the build lists count as well, two parsed versions rank equal only
 * when they are identical.
 */
#include "update/semver.h"

#include <algorithm>
#include <charconv>

#include "support/text.h"

namespace vurn::update {
namespace {

// The empty string needs its own test, as all_of would accept it.
bool is_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_identifier_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-';
}

Result<std::uint64_t> parse_number(std::string_view part, std::string_view what) {
  if (part.empty()) return fail(fill("empty string, expected a {} number", {what}));
  if (!is_digits(part))
    return fail(fill("unexpected character in {} number: \"{}\"", {what, part}));
  // A lone 0 is valid, 01 is not.
  if (part.size() > 1 && part[0] == '0')
    return fail(fill("invalid leading zero in {} number", {what}));
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
  // With the digits already checked, only overflow can fail here: 18446744073709551615 is
  // accepted, one more is not.
  if (ec != std::errc() || end != part.data() + part.size())
    return fail(fill("value of {} number exceeds the largest 64-bit integer", {what}));
  return value;
}

// An empty text counts as one empty identifier and fails, which is how 1.0.0- and 1.0.0+ are
// refused.
Result<std::vector<std::string>> parse_identifiers(std::string_view text, std::string_view what,
                                                   bool numeric_leading_zero_ok) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    std::size_t dot = text.find('.', start);
    // Without a further dot the count is huge, and substr cuts it to the end of the text.
    std::string_view id = text.substr(start, dot - start);
    if (id.empty()) return fail(fill("empty identifier segment in {}", {what}));
    if (!std::all_of(id.begin(), id.end(), is_identifier_char))
      return fail(fill("unexpected character in {}: \"{}\"", {what, id}));
    // Only purely numeric identifiers are held to this: 01 fails, while 0 and 01a pass.
    if (!numeric_leading_zero_ok && id.size() > 1 && id[0] == '0' && is_digits(id))
      return fail(fill("invalid leading zero in {} identifier", {what}));
    out.emplace_back(id);
    if (dot == std::string_view::npos) break;
    // After a trailing dot, start equals the size, which substr still allows; the empty identifier
    // it yields then fails, so rc.1. is refused.
    start = dot + 1;
  }
  return out;
}

// Numeric identifiers order numerically and below alphanumeric ones.
std::strong_ordering compare_identifier(const std::string& a, const std::string& b) {
  bool a_num = is_digits(a), b_num = is_digits(b);
  if (a_num && b_num) {
    // Without leading zeros the longer number is the larger: 10 ranks above 9, though as text it
    // would sort below. No conversion means no overflow for long identifiers.
    if (a.size() != b.size()) return a.size() <=> b.size();  // no leading zeros
    return a.compare(b) <=> 0;
  }
  if (a_num != b_num) return a_num ? std::strong_ordering::less : std::strong_ordering::greater;
  return a.compare(b) <=> 0;
}

// The first difference decides. If one list begins with the whole of the other, the shorter ranks
// lower: alpha comes before alpha.1.
std::strong_ordering compare_lists(const std::vector<std::string>& a,
                                   const std::vector<std::string>& b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i)
    if (auto c = compare_identifier(a[i], b[i]); c != 0) return c;
  return a.size() <=> b.size();
}

// Build identifiers may carry leading zeros: numeric ones compare by value,
// and equal values by length (1 < 01 < 001), so that only identical
// identifiers compare equal.
std::strong_ordering compare_build_identifier(const std::string& a, const std::string& b) {
  if (is_digits(a) && is_digits(b)) {
    auto value = [](const std::string& s) {
      // Strips leading zeros. For a string of zeros the search finds nothing and min turns npos
      // into the size, so 0 and 00 both give an empty value and are told apart only by their
      // length.
      return std::string_view(s).substr(std::min(s.find_first_not_of('0'), s.size()));
    };
    std::string_view x = value(a), y = value(b);
    // 010 against 9 compares 10 with 9, and the longer value wins.
    if (x.size() != y.size()) return x.size() <=> y.size();
    if (auto c = x.compare(y) <=> 0; c != 0) return c;
    return a.size() <=> b.size();
  }
  return compare_identifier(a, b);
}

}  // namespace

Result<Version> parse_version(std::string_view text) {
  if (text.empty()) return fail("empty string, expected a semver version");
  Version v;
  std::string_view rest = text;
  std::string_view build_text, pre_text;
  // The flags tell an empty part from an absent one: 1.0.0- has a pre-release that is empty and
  // fails, 1.0.0 has none.
  bool has_build = false, has_pre = false;
  // The plus is looked for first because build metadata may contain hyphens: in 1.0.0+a-b the
  // hyphen must not start a pre-release.
  if (auto plus = rest.find('+'); plus != std::string_view::npos) {
    build_text = rest.substr(plus + 1);
    rest = rest.substr(0, plus);
    has_build = true;
  }
  // Only the first hyphen separates; later ones belong to the identifiers, so 1.0.0-x-y has the
  // pre-release x-y.
  if (auto dash = rest.find('-'); dash != std::string_view::npos) {
    pre_text = rest.substr(dash + 1);
    rest = rest.substr(0, dash);
    has_pre = true;
  }
  std::string_view parts[3];
  for (int i = 0; i < 3; ++i) {
    std::size_t dot = rest.find('.');
    if (i < 2 && dot == std::string_view::npos)
      return fail(fill("unexpected end of input while parsing {} version number",
                       {i == 0 ? "minor" : "patch"}));
    if (i == 2 && dot != std::string_view::npos)
      return fail("unexpected character '.' after patch version number");
    parts[i] = rest.substr(0, dot);
    rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
  }
  const char* names[3] = {"major", "minor", "patch"};
  std::uint64_t* fields[3] = {&v.major, &v.minor, &v.patch};
  // Numbers are converted only once all three parts exist, so 1.x is reported as lacking a patch
  // number and not for its x.
  for (int i = 0; i < 3; ++i) {
    auto n = parse_number(parts[i], names[i]);
    if (!n) return fail(n.error());
    *fields[i] = *n;
  }
  if (has_pre) {
    auto ids = parse_identifiers(pre_text, "pre-release", false);
    if (!ids) return fail(ids.error());
    v.pre_release = std::move(*ids);
  }
  if (has_build) {
    auto ids = parse_identifiers(build_text, "build metadata", true);
    if (!ids) return fail(ids.error());
    v.build = std::move(*ids);
  }
  return v;
}

std::string Version::to_string() const {
  std::string s = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  auto join = [&s](char lead, const std::vector<std::string>& ids) {
    for (std::size_t i = 0; i < ids.size(); ++i) {
      // The lead mark stands only before the first identifier, so an empty list adds nothing. A
      // parsed version prints as the very text it came from.
      s += i == 0 ? lead : '.';
      s += ids[i];
    }
  };
  join('-', pre_release);
  join('+', build);
  return s;
}

std::strong_ordering compare_versions(const Version& a, const Version& b) {
  if (auto c = a.major <=> b.major; c != 0) return c;
  if (auto c = a.minor <=> b.minor; c != 0) return c;
  if (auto c = a.patch <=> b.patch; c != 0) return c;
  // A pre-release ranks below the same version without one.
  if (a.pre_release.empty() != b.pre_release.empty())
    return a.pre_release.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  // Here both lists are empty or both are filled; two empty ones compare equal and leave the
  // decision to the build metadata.
  if (auto c = compare_lists(a.pre_release, b.pre_release); c != 0) return c;
  // The same walk as compare_lists, but with the rule for build identifiers. A version without
  // build metadata ranks below one that has it: 1.0.0 before 1.0.0+1.
  std::size_t n = std::min(a.build.size(), b.build.size());
  for (std::size_t i = 0; i < n; ++i)
    if (auto c = compare_build_identifier(a.build[i], b.build[i]); c != 0) return c;
  return a.build.size() <=> b.build.size();
}

}  // namespace vurn::update
