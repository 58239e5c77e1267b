#include <gtest/gtest.h>

#include "shell/win32/win32_file_types.h"

namespace {

using vurn::shell::FileDialogKind;
using vurn::shell::FileDialogRequest;
using vurn::shell::win32::default_extension;
using vurn::shell::win32::file_type_entries;
using vurn::shell::win32::FileTypeEntry;

FileDialogRequest request(FileDialogKind kind) {
  FileDialogRequest r;
  r.kind = kind;
  return r;
}

TEST(Win32FileTypes, EachFilterIsOneEntryWithItsExtensionsJoined) {
  auto r = request(FileDialogKind::open_files);
  r.filters = {{"Images", {"png", "jpg"}}, {"PDF", {"pdf"}}};
  r.all_files_when_unfiltered = true;
  EXPECT_EQ(file_type_entries(r),
            (std::vector<FileTypeEntry>{{"Images", "*.png;*.jpg"}, {"PDF", "*.pdf"}}));
}

TEST(Win32FileTypes, AllFilesOnlyWhenUnfilteredAndAsked) {
  auto r = request(FileDialogKind::save);
  EXPECT_TRUE(file_type_entries(r).empty());
  r.all_files_when_unfiltered = true;
  EXPECT_EQ(file_type_entries(r), (std::vector<FileTypeEntry>{{"All Files", "*.*"}}));
}

TEST(Win32FileTypes, FolderPickersTakeNoFileTypes) {
  for (auto kind : {FileDialogKind::open_folder, FileDialogKind::open_folders}) {
    auto r = request(kind);
    r.filters = {{"Text", {"txt"}}};
    r.all_files_when_unfiltered = true;
    EXPECT_TRUE(file_type_entries(r).empty());
  }
}

TEST(Win32FileTypes, ExtensionsAreUsedAsGiven) {
  auto r = request(FileDialogKind::save);
  r.filters = {{".PDF", {".pdf"}}};
  r.default_extension = ".pdf";
  EXPECT_EQ(file_type_entries(r), (std::vector<FileTypeEntry>{{".PDF", "*..pdf"}}));
  EXPECT_EQ(default_extension(r), ".pdf");
}

TEST(Win32FileTypes, OnlySaveDialogsHaveADefaultExtension) {
  auto r = request(FileDialogKind::open_file);
  r.default_extension = "txt";
  EXPECT_EQ(default_extension(r), std::nullopt);
  r.kind = FileDialogKind::save;
  EXPECT_EQ(default_extension(r), "txt");
}

}  // namespace
