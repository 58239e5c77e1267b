/*
 * Writes one fixed line to standard error for a refused call, then stays silent for that window
 * until document_gone clears it.
 */
#include "bridge/wrong_key_log.h"

#include <cstdio>

namespace vurn::bridge {

bool WrongKeyLog::would_write(std::string_view window) const {
  return written_ < run_limit && !written_for_.contains(window);
}

void WrongKeyLog::refused(std::string_view window) {
  if (!would_write(window)) return;
  written_for_.emplace(window);
  ++written_;
  // Never the key itself, nor anything the page chose.
  std::fputs("refused a page call with a wrong invocation key\n", stderr);
}

// written_ is not lowered here, so lines already written still count towards run_limit.
void WrongKeyLog::document_gone(std::string_view window) {
  if (auto it = written_for_.find(window); it != written_for_.end()) written_for_.erase(it);
}

}  // namespace vurn::bridge
