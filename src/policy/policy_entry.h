// One permission to call one command, as the access policy stores it.
#pragma once

#include <string>
#include <vector>

namespace vurn::policy {

enum class PageKind { local, remote };

struct PolicyEntry {
  PageKind page = PageKind::local;
  std::string remote_pattern;  // URL pattern text, for remote entries
  std::vector<std::string> window_labels;   // shell-style globs
  std::vector<std::string> webview_labels;  // shell-style globs
};

}  // namespace vurn::policy
