// What the system's open and save dialogs are given for a request: the
// entries of the file-type list and the default extension. Text only: this
// header compiles on every system.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shell/dialogs.h"

namespace vurn::shell::win32 {

// One entry of the dialog's file-type list.
struct FileTypeEntry {
  std::string label;
  std::string pattern;  // "*.pdf;*.txt"
  bool operator==(const FileTypeEntry&) const = default;
};

inline bool picks_folders(FileDialogKind kind) {
  return kind == FileDialogKind::open_folder || kind == FileDialogKind::open_folders;
}

// Each filter labelled with its name, its extensions as "*.{}" joined by
// ";". A request without filters that asks for it gets one "All Files" entry
// with "*.*". Folder pickers take no file types.
inline std::vector<FileTypeEntry> file_type_entries(const FileDialogRequest& request) {
  std::vector<FileTypeEntry> entries;
  if (picks_folders(request.kind)) return entries;
  for (const auto& filter : request.filters) {
    std::string pattern;
    for (const auto& extension : filter.extensions) {
      if (!pattern.empty()) pattern += ';';
      pattern += "*." + extension;
    }
    entries.push_back({filter.name, std::move(pattern)});
  }
  if (entries.empty() && request.all_files_when_unfiltered) entries.push_back({"All Files", "*.*"});
  return entries;
}

// Appended by the save dialog to a typed name that has none; as given,
// without a dot added or removed.
inline std::optional<std::string> default_extension(const FileDialogRequest& request) {
  if (request.kind != FileDialogKind::save) return std::nullopt;
  return request.default_extension;
}

}  // namespace vurn::shell::win32
