// The diagnostic for page calls with a wrong invocation key. Any frame can
// send such calls, as many as it likes, so the line is written once per
// document of a window and at most `run_limit` times per run: a frame that
// keeps calling, or keeps reloading the page, cannot flood standard error.
// Main thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <string_view>

namespace vurn::bridge {

class WrongKeyLog {
 public:
  static constexpr std::size_t run_limit = 16;

  // A call with a wrong key came from the window's page: writes the line
  // unless it was already written for this document or the run's share is
  // used up.
  void refused(std::string_view window);
  // The window shows a new document, or none.
  void document_gone(std::string_view window);

  // Whether the next call from `window` would be written; for tests.
  bool would_write(std::string_view window) const;

 private:
  std::set<std::string, std::less<>> written_for_;
  std::size_t written_ = 0;
};

}  // namespace vurn::bridge
