/*
 * Unpacks a zip archive held in memory into a directory. The archive is opened over the caller's
 * bytes without a copy, and its entries become a list of checked relative paths. Directories are
 * then made and files written in archive order, through libzip's streaming reads. The first error
 * ends the work, and what was written before it stays on disk.
 */
#include "update/zip_extract.h"

#include <zip.h>

#include <memory>
#include <vector>

#include "support/files.h"
#include "support/paths.h"
#include "support/text.h"

namespace vurn::update {
namespace {

namespace fs = std::filesystem;

// Unix file-type bits in the upper half of an entry's external attributes.
constexpr zip_uint32_t unix_type_mask = 0170000;
constexpr zip_uint32_t unix_symlink = 0120000;

struct ArchiveDiscarder {
  // Discarding also releases the source the archive took over, and writes nothing back.
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using Archive = std::unique_ptr<zip_t, ArchiveDiscarder>;
using EntryFile = std::unique_ptr<zip_file_t, EntryCloser>;

Error invalid_archive(std::string_view reason) {
  return "invalid Zip archive: " + std::string(reason);
}

Error archive_error(zip_error_t* error) {
  std::string reason = zip_error_strerror(error);
  switch (zip_error_code_zip(error)) {
    // These codes mean that libzip cannot read this kind of archive, not that it is damaged, so
    // they get a wording of their own.
    case ZIP_ER_COMPNOTSUPP:
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_MULTIDISK:
      return "unsupported Zip archive: " + reason;
    default:
      return invalid_archive(reason);
  }
}

struct Entry {
  zip_uint64_t index;
  fs::path relative;  // empty: the extraction directory itself
  bool directory;
};

// Where the entry goes below the extraction directory; refuses names that
// would lead anywhere else.
Result<fs::path> relative_entry_path(std::string_view name) {
  // Both separators count on every system. The colon test catches drive names such as `C:\x`, and
  // with them any name whose second character is a colon, such as `a:b`.
  if (name.starts_with('/') || name.starts_with('\\') || (name.size() >= 2 && name[1] == ':'))
    return fail(invalid_archive(fill("entry `{}` has an absolute path", {name})));
  fs::path out;
  // Takes the name part by part: `a//./b/` yields `a`, an empty part, `.` and `b`, and so the path
  // `a/b`. A `..` is refused even where the result would stay inside, as in `a/../b`.
  for (std::string_view rest = name; !rest.empty();) {
    auto end = rest.find_first_of("/\\");
    std::string_view part = rest.substr(0, end);
    if (part == "..")
      return fail(
          invalid_archive(fill("entry `{}` leads outside the extraction directory", {name})));
    if (!part.empty() && part != ".") out /= path_from_utf8(part);
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return out;
}

Result<Entry> read_entry(zip_t* archive, zip_uint64_t index) {
  const char* raw = zip_get_name(archive, index, ZIP_FL_ENC_GUESS);
  if (!raw) return fail(archive_error(zip_get_error(archive)));
  std::string_view name = raw;
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0)
    return fail(archive_error(zip_get_error(archive)));
  // The upper bits are a Unix mode only when the entry says it was made on Unix. For example, mode
  // 0120777 masked with 0170000 leaves 0120000, a link.
  if (system == ZIP_OPSYS_UNIX && ((attributes >> 16) & unix_type_mask) == unix_symlink)
    return fail(invalid_archive(fill("entry `{}` is a symbolic link", {name})));
  auto relative = relative_entry_path(name);
  if (!relative) return fail(relative.error());
  // A name such as `.` has no trailing separator but leaves an empty path. It must count as a
  // directory, or a file would be created at the extraction directory's own path.
  bool directory = name.ends_with('/') || name.ends_with('\\') || relative->empty();
  return Entry{index, std::move(*relative), directory};
}

Result<void> extract_file(zip_t* archive, const Entry& entry, const fs::path& target) {
  EntryFile file(zip_fopen_index(archive, entry.index, 0));
  if (!file) return fail(archive_error(zip_get_error(archive)));
  auto out = FileWriter::create(target);
  if (!out) return fail(out.error());
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    zip_int64_t n = zip_fread(file.get(), buffer.data(), buffer.size());
    // libzip compares the checksum only at the end of the data, so a damaged entry can fail here
    // after all its bytes have been written.
    if (n < 0) return fail(archive_error(zip_file_get_error(file.get())));
    if (n == 0) break;
    if (auto ok = out->write({buffer.data(), static_cast<std::size_t>(n)}); !ok) return ok;
  }
  // The result of closing is passed on, so that an error reported only then still fails the
  // extraction.
  return out->close();
}

Result<void> make_directories(const fs::path& path) {
  std::error_code ec;
  // Directories that already exist are no error, so entries sharing a parent can each ask for it.
  fs::create_directories(path, ec);
  if (ec) return fail(os_error_text(ec));
  return {};
}

}  // namespace

Result<void> extract_zip(std::string_view bytes, const fs::path& dir) {
  zip_error_t error;
  zip_error_init(&error);
  // The 0 tells libzip not to free the buffer: the bytes remain the caller's and must outlive the
  // archive.
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  Archive archive(source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error)
                         : nullptr);
  if (!archive) {
    // Only a successful open takes over the source; after a failed one it must be freed here.
    if (source) zip_source_free(source);
    // The text is copied out first, because zip_error_fini frees what the error holds.
    Error text = archive_error(&error);
    zip_error_fini(&error);
    return fail(text);
  }
  zip_error_fini(&error);

  // Every entry is checked before the first is written.
  std::vector<Entry> entries;
  zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    auto entry = read_entry(archive.get(), static_cast<zip_uint64_t>(i));
    if (!entry) return fail(entry.error());
    entries.push_back(std::move(*entry));
  }
  for (const auto& entry : entries) {
    fs::path target = dir / entry.relative;
    // An archive need not list its directories: for `a/b.txt` below `out`, `out/a` is made before
    // the file is opened.
    auto parent = entry.directory ? target : target.parent_path();
    if (auto ok = make_directories(parent); !ok) return ok;
    if (entry.directory) continue;
    if (auto ok = extract_file(archive.get(), entry, target); !ok) return ok;
  }
  return {};
}

}  // namespace vurn::update
