/*
 * Turns the text of an absolute URL into its parts and a normalised serialisation. The text is
 * first cleaned, then a state machine walks it byte by byte: a state collects bytes or, at a
 * delimiter, stores what was collected and chooses the next state. States may also move the shared
 * position, so that the next one reads a byte again. Path segments are kept apart until the end of
 * the text, when path and href are put together.
 */
#include "codec/url.h"

#include <vector>

#include "codec/percent_encoding.h"
#include "codec/url_host.h"
#include "support/utf8.h"

namespace vurn::codec {
namespace {

// Input bytes reach the states as 0 to 255, so none of them, not even NUL or 0xFF, can be mistaken
// for the end.
constexpr int eof = -1;

enum class State {
  scheme_start,
  scheme,
  special_authority_slashes,
  special_authority_ignore_slashes,
  path_or_authority,
  authority,
  host,
  port,
  file,
  file_slash,
  file_host,
  path_start,
  path,
  opaque_path,
  query,
  fragment,
};

// Hosts of these schemes are domains or IP addresses; the others are opaque.
bool is_special_scheme(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" ||
         scheme == "ftp" || scheme == "file";
}

// None compares unequal to every number, so for a scheme without a default port() keeps whatever
// port is written.
std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

bool is_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(int c) { return c >= '0' && c <= '9'; }
char to_lower(int c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); }

// Where char is signed, a UTF-8 byte such as 0xC3 would be negative and be trimmed as a control
// without the cast.
bool is_c0_control_or_space(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// Leading and trailing C0 controls and spaces go, and so do tabs and
// newlines anywhere; ill-formed UTF-8 becomes U+FFFD.
std::string clean_input(std::string_view input) {
  while (!input.empty() && is_c0_control_or_space(input.front())) input.remove_prefix(1);
  while (!input.empty() && is_c0_control_or_space(input.back())) input.remove_suffix(1);
  std::string out;
  out.reserve(input.size());
  for (char c : input)
    if (c != '\t' && c != '\n' && c != '\r') out.push_back(c);
  return to_well_formed_utf8(out);
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (to_lower(a[i]) != to_lower(b[i])) return false;
  return true;
}

// Segments are tested after encoding, but encoding leaves '%' alone, so a dot written as "%2E" is
// still spelled that way here.
bool is_single_dot_segment(std::string_view s) {
  return s == "." || equals_ignoring_case(s, "%2e");
}

bool is_double_dot_segment(std::string_view s) {
  return s == ".." || equals_ignoring_case(s, ".%2e") || equals_ignoring_case(s, "%2e.") ||
         equals_ignoring_case(s, "%2e%2e");
}

bool is_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}

bool is_normalized_windows_drive_letter(std::string_view s) {
  return is_windows_drive_letter(s) && s[1] == ':';
}

// The state machine of the URL Standard's basic parser, without base URL
// and without state override.
class Parser {
 public:
  explicit Parser(std::string input) : in_(std::move(input)) {}

  Result<Url> run() {
    auto end = static_cast<std::ptrdiff_t>(in_.size());
    for (p_ = 0; p_ <= end; ++p_) {
      int c = p_ < end ? static_cast<unsigned char>(in_[static_cast<std::size_t>(p_)]) : eof;
      if (auto ok = step(c); !ok) return fail(ok.error());
    }
    url_.path = serialise_path();
    url_.href = serialise();
    return std::move(url_);
  }

 private:
  Result<void> step(int c) {
    switch (state_) {
      case State::scheme_start:
        return scheme_start(c);
      case State::scheme:
        return scheme(c);
      case State::special_authority_slashes:
        return special_authority_slashes(c);
      case State::special_authority_ignore_slashes:
        return special_authority_ignore_slashes(c);
      case State::path_or_authority:
        return path_or_authority(c);
      case State::authority:
        return authority(c);
      case State::host:
        return host(c);
      case State::port:
        return port(c);
      case State::file:
        return file(c);
      case State::file_slash:
        return file_slash(c);
      case State::file_host:
        return file_host(c);
      case State::path_start:
        return path_start(c);
      case State::path:
        return path(c);
      case State::opaque_path:
        return opaque_path(c);
      case State::query:
        return query(c);
      case State::fragment:
        return fragment(c);
    }
    return {};
  }

  // Must not be called at eof, where p_ + 1 lies past the end and substr would throw; callers test
  // c first.
  std::string_view remaining() const {
    return std::string_view(in_).substr(static_cast<std::size_t>(p_) + 1);
  }
  bool special() const { return special_; }
  bool ends_authority(int c) const {
    return c == eof || c == '/' || c == '?' || c == '#' || (special() && c == '\\');
  }

  Result<void> scheme_start(int c) {
    if (!is_alpha(c)) return fail("missing scheme");
    buffer_ += to_lower(c);
    state_ = State::scheme;
    return {};
  }

  Result<void> scheme(int c) {
    if (is_alpha(c) || is_digit(c) || c == '+' || c == '-' || c == '.') {
      buffer_ += to_lower(c);
      return {};
    }
    if (c != ':') return fail("missing scheme");
    url_.scheme = std::move(buffer_);
    // A moved-from string has an unspecified value, and the next states append to this one.
    buffer_.clear();
    special_ = is_special_scheme(url_.scheme);
    if (url_.scheme == "file") {
      state_ = State::file;
    } else if (special()) {
      state_ = State::special_authority_slashes;
    } else if (remaining().starts_with('/')) {
      state_ = State::path_or_authority;
      // Steps over the slash that remaining() saw, so the next state judges the byte after it.
      ++p_;
    } else {
      url_.opaque_path = true;
      state_ = State::opaque_path;
    }
    return {};
  }

  Result<void> special_authority_slashes(int c) {
    state_ = State::special_authority_ignore_slashes;
    if (c == '/' && remaining().starts_with('/'))
      ++p_;
    else
      --p_;
    return {};
  }

  Result<void> special_authority_ignore_slashes(int c) {
    if (c != '/' && c != '\\') {
      state_ = State::authority;
      --p_;
    }
    return {};
  }

  Result<void> path_or_authority(int c) {
    if (c == '/') {
      state_ = State::authority;
    } else {
      state_ = State::path;
      --p_;
    }
    return {};
  }

  // Everything up to the last '@' is user information, never host.
  Result<void> authority(int c) {
    if (c == '@') {
      // The previous '@' was not the last one, so it is put back in escaped form: "a@b@c" gives
      // the username "a%40b".
      if (at_sign_seen_) buffer_.insert(0, "%40");
      at_sign_seen_ = true;
      for (char b : buffer_) {
        // Only the first ':' separates name and password, even across several calls; later ones
        // are escaped as "%3A".
        if (b == ':' && !password_token_seen_) {
          password_token_seen_ = true;
          continue;
        }
        auto& target = password_token_seen_ ? url_.password : url_.username;
        append_encoded(target, static_cast<unsigned char>(b), EncodeSet::userinfo);
      }
      buffer_.clear();
      return {};
    }
    if (ends_authority(c)) {
      if (at_sign_seen_ && buffer_.empty()) return fail("missing host");
      p_ -= static_cast<std::ptrdiff_t>(buffer_.size()) + 1;
      buffer_.clear();
      state_ = State::host;
      return {};
    }
    buffer_ += static_cast<char>(c);
    return {};
  }

  Result<void> host(int c) {
    // Colons within brackets belong to an IPv6 address and do not start a port.
    if (c == ':' && !inside_brackets_) {
      if (buffer_.empty()) return fail("missing host");
      if (auto ok = take_host(); !ok) return ok;
      state_ = State::port;
      return {};
    }
    if (ends_authority(c)) {
      --p_;
      if (special() && buffer_.empty()) return fail("missing host");
      if (auto ok = take_host(); !ok) return ok;
      state_ = State::path_start;
      return {};
    }
    if (c == '[') inside_brackets_ = true;
    if (c == ']') inside_brackets_ = false;
    buffer_ += static_cast<char>(c);
    return {};
  }

  Result<void> take_host() {
    auto parsed = parse_host(buffer_, special());
    if (!parsed) return fail(parsed.error());
    url_.host = std::move(*parsed);
    buffer_.clear();
    return {};
  }

  Result<void> port(int c) {
    if (is_digit(c)) {
      buffer_ += static_cast<char>(c);
      return {};
    }
    if (!ends_authority(c)) return fail("invalid port");
    if (!buffer_.empty()) {
      unsigned value = 0;
      for (char d : buffer_) {
        // Checked after each digit, so value never exceeds 655359 and cannot overflow, however
        // many digits there are.
        value = value * 10 + static_cast<unsigned>(d - '0');
        if (value > 65535) return fail("invalid port");
      }
      if (default_port(url_.scheme) != value) url_.port = static_cast<std::uint16_t>(value);
      buffer_.clear();
    }
    state_ = State::path_start;
    --p_;
    return {};
  }

  Result<void> file(int c) {
    url_.host = std::string();
    if (c == '/' || c == '\\') {
      state_ = State::file_slash;
    } else {
      state_ = State::path;
      --p_;
    }
    return {};
  }

  Result<void> file_slash(int c) {
    if (c == '/' || c == '\\') {
      state_ = State::file_host;
    } else {
      state_ = State::path;
      --p_;
    }
    return {};
  }

  Result<void> file_host(int c) {
    if (c != eof && c != '/' && c != '\\' && c != '?' && c != '#') {
      buffer_ += static_cast<char>(c);
      return {};
    }
    --p_;
    // "file://c:/x" names a drive, not a host: the buffer goes on into the path.
    if (is_windows_drive_letter(buffer_)) {
      state_ = State::path;
      return {};
    }
    if (!buffer_.empty()) {
      if (auto ok = take_host(); !ok) return ok;
      if (url_.host == "localhost") url_.host = std::string();
    }
    state_ = State::path_start;
    return {};
  }

  Result<void> path_start(int c) {
    if (special()) {
      state_ = State::path;
      if (c != '/' && c != '\\') --p_;
    } else if (c == '?') {
      url_.query = std::string();
      state_ = State::query;
    } else if (c == '#') {
      url_.fragment = std::string();
      state_ = State::fragment;
    } else if (c != eof) {
      state_ = State::path;
      if (c != '/') --p_;
    }
    return {};
  }

  Result<void> path(int c) {
    bool slash = c == '/' || (special() && c == '\\');
    if (c != eof && !slash && c != '?' && c != '#') {
      append_encoded(buffer_, static_cast<unsigned char>(c), EncodeSet::path);
      return {};
    }
    if (is_double_dot_segment(buffer_)) {
      shorten_path();
      // A dot segment at the end of the path leaves an empty segment, which keeps the trailing
      // slash: "/a/b/.." becomes "/a/", but "/a/b/../c" becomes "/a/c".
      if (!slash) segments_.emplace_back();
    } else if (is_single_dot_segment(buffer_)) {
      if (!slash) segments_.emplace_back();
    } else {
      // Stored in one form, "C|" as "C:", which is the form shorten_path() recognises.
      if (url_.scheme == "file" && segments_.empty() && is_windows_drive_letter(buffer_))
        buffer_[1] = ':';
      segments_.push_back(std::move(buffer_));
    }
    buffer_.clear();
    if (c == '?') {
      url_.query = std::string();
      state_ = State::query;
    } else if (c == '#') {
      url_.fragment = std::string();
      state_ = State::fragment;
    }
    return {};
  }

  void shorten_path() {
    if (url_.scheme == "file" && segments_.size() == 1 &&
        is_normalized_windows_drive_letter(segments_[0]))
      return;
    if (!segments_.empty()) segments_.pop_back();
  }

  Result<void> opaque_path(int c) {
    if (c == '?') {
      url_.query = std::string();
      state_ = State::query;
    } else if (c == '#') {
      url_.fragment = std::string();
      state_ = State::fragment;
    } else if (c != eof) {
      // This set holds only controls and non-ASCII bytes, so "data:a b" keeps its space.
      append_encoded(opaque_, static_cast<unsigned char>(c), EncodeSet::c0_control);
    }
    return {};
  }

  Result<void> query(int c) {
    if (c == '#') {
      url_.fragment = std::string();
      state_ = State::fragment;
    } else if (c != eof) {
      // The state that met the '?' has set the query, so it can be dereferenced. A bare '?' leaves
      // it empty but present, and href still shows it.
      append_encoded(*url_.query, static_cast<unsigned char>(c),
                     special() ? EncodeSet::special_query : EncodeSet::query);
    }
    return {};
  }

  Result<void> fragment(int c) {
    if (c != eof)
      append_encoded(*url_.fragment, static_cast<unsigned char>(c), EncodeSet::fragment);
    return {};
  }

  std::string serialise_path() const {
    if (url_.opaque_path) return opaque_;
    std::string out;
    for (const auto& segment : segments_) out += '/' + segment;
    return out;
  }

  std::string serialise() const {
    std::string out = url_.scheme + ':';
    if (url_.host) {
      out += "//";
      if (!url_.username.empty() || !url_.password.empty()) {
        out += url_.username;
        if (!url_.password.empty()) out += ':' + url_.password;
        out += '@';
      }
      out += *url_.host;
      if (url_.port) out += ':' + std::to_string(*url_.port);
    } else if (!url_.opaque_path && segments_.size() > 1 && segments_[0].empty()) {
      // Keeps "//" at the path's start from reading as an authority.
      out += "/.";
    }
    // The "/." is part of href only: "foo:/.//x" has the path "//x".
    out += url_.path;
    if (url_.query) out += '?' + *url_.query;
    if (url_.fragment) out += '#' + *url_.fragment;
    return out;
  }

  std::string in_;
  std::ptrdiff_t p_ = 0;
  State state_ = State::scheme_start;
  Url url_;
  bool special_ = false;
  // Text of the part being read, used by one state after another. Each leaves it empty for the
  // next, except file_host(), which passes a drive letter on to path().
  std::string buffer_;
  std::vector<std::string> segments_;
  std::string opaque_;
  bool at_sign_seen_ = false;
  bool inside_brackets_ = false;
  bool password_token_seen_ = false;
};

}  // namespace

Result<Url> parse_url(std::string_view input) { return Parser(clean_input(input)).run(); }

}  // namespace vurn::codec
