/*
 * Writes the given entries to an archive in a temporary directory with libzip, closes it and
 * returns the file's bytes. A failing libzip step that is checked here throws std::runtime_error.
 */
#include "support/zip_builder.h"

#include <zip.h>

#include <stdexcept>

#include "support/temp_dir.h"

namespace vurn::test {

std::string make_zip(const std::vector<ZipEntry>& entries) {
  TempDir dir;
  auto path = dir / "archive.zip";
  int error = 0;
  zip_t* archive = zip_open(path.string().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) throw std::runtime_error("zip_open failed");
  for (const auto& e : entries) {
    zip_int64_t index;
    if (e.name.ends_with('/')) {
      index = zip_dir_add(archive, e.name.c_str(), ZIP_FL_ENC_UTF_8);
    } else {
      // The final 0 leaves the buffer with the caller; libzip reads it during zip_close, so
      // `entries` must stay unchanged until then.
      zip_source_t* source = zip_source_buffer(archive, e.content.data(), e.content.size(), 0);
      index = zip_file_add(archive, e.name.c_str(), source, ZIP_FL_ENC_UTF_8);
    }
    if (index < 0) throw std::runtime_error("cannot add " + e.name);
    // Unix mode sits in the upper 16 bits: 0120000 marks a symbolic link, 0777 its permissions.
    if (e.symlink)
      zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                       0120777u << 16);
    if (e.encrypted && zip_file_set_encryption(archive, static_cast<zip_uint64_t>(index),
                                               ZIP_EM_AES_256, "secret") != 0)
      throw std::runtime_error("cannot encrypt " + e.name);
  }
  if (zip_close(archive) != 0) throw std::runtime_error("zip_close failed");
  return read_file(path);
}

}  // namespace vurn::test
