#include "support/files.h"

#include <cerrno>

namespace vurn {
namespace {

// The error the last failed stream operation left behind.
Error last_error_text(std::string_view when_unknown) {
  int code = errno;
  if (code == 0) return std::string(when_unknown);
  return os_error_text(std::error_code(code, std::generic_category()));
}

}  // namespace

std::string os_error_text(std::error_code error) {
  return error.message() + " (os error " + std::to_string(error.value()) + ")";
}

Result<FileWriter> FileWriter::create(const std::filesystem::path& path) {
  FileWriter writer;
  errno = 0;
  writer.out_.open(path, std::ios::binary | std::ios::trunc);
  if (!writer.out_) return fail(last_error_text("the file could not be created"));
  return writer;
}

Result<void> FileWriter::write(std::string_view bytes) {
  errno = 0;
  out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out_) return fail(last_error_text("failed to write whole buffer"));
  return {};
}

Result<void> FileWriter::close() {
  errno = 0;
  out_.close();
  if (!out_) return fail(last_error_text("failed to write whole buffer"));
  return {};
}

Result<void> write_file(const std::filesystem::path& path, std::string_view bytes) {
  auto file = FileWriter::create(path);
  if (!file) return fail(file.error());
  if (auto ok = file->write(bytes); !ok) return ok;
  return file->close();
}

}  // namespace vurn
