/*
 * Makes a private temporary directory and ties its life to one object. A non-empty path marks
 * ownership: whoever holds it deletes the tree when destroyed or assigned over.
 */
#include "shell/gtk/private_folder.h"

#include <glib.h>

#include <string>
#include <system_error>

namespace vurn::shell::gtk {

Result<PrivateFolder> PrivateFolder::create(std::string_view prefix) {
  std::string name = std::string(prefix) + "-XXXXXX";
  GError* error = nullptr;
  // Made with mode 0700 under a name nobody could take first.
  gchar* made = g_dir_make_tmp(name.c_str(), &error);
  if (!made) {
    std::string text = error->message;
    g_error_free(error);
    return fail(text);
  }
  PrivateFolder folder{std::filesystem::path(made)};
  g_free(made);
  return folder;
}

PrivateFolder::PrivateFolder(PrivateFolder&& other) noexcept : path_(std::move(other.path_)) {
  // A moved-from path need not be empty, and a leftover one would make both destructors delete the
  // same folder.
  other.path_.clear();
}

PrivateFolder& PrivateFolder::operator=(PrivateFolder&& other) noexcept {
  if (this != &other) {
    remove();
    path_ = std::move(other.path_);
    other.path_.clear();
  }
  return *this;
}

PrivateFolder::~PrivateFolder() { remove(); }

void PrivateFolder::remove() {
  if (path_.empty()) return;
  // The error_code overload throws no filesystem_error, which would end the program from the
  // destructor or the noexcept move.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
  path_.clear();
}

}  // namespace vurn::shell::gtk
