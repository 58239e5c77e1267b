// Builds ZIP archives in memory for tests, hostile ones included.
#pragma once

#include <string>
#include <vector>

namespace vurn::test {

struct ZipEntry {
  std::string name;  // a trailing '/' makes a directory
  std::string content;
  bool symlink = false;    // a Unix symbolic link to `content`
  bool encrypted = false;  // AES-256 with a password the reader does not know
};

std::string make_zip(const std::vector<ZipEntry>& entries);

}  // namespace vurn::test
