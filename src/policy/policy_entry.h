// One permission to call one command, as the access policy stores it.
#pragma once

#include <optional>
#include <vector>

#include "policy/glob.h"
#include "policy/remote_page_pattern.h"

namespace vurn::policy {

struct PolicyEntry {
  // None: the entry covers local pages; else the remote pages that match.
  std::optional<RemotePagePattern> remote_pages;
  std::vector<Glob> window_labels;
  std::vector<Glob> webview_labels;

  bool covers_local_pages() const { return !remote_pages; }
};

}  // namespace vurn::policy
