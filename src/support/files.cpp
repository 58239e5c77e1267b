#include "support/files.h"

namespace vurn {
namespace {

// The error the last failed stream operation left behind: the stream works
// through the C runtime, which leaves errno, or on Windows the system's code.
Error last_error_text(std::string_view when_unknown) {
  int code = last_os_error();
  if (code == 0) return std::string(when_unknown);
  return os_error_text(code);
}

}  // namespace

Result<FileWriter> FileWriter::create(const std::filesystem::path& path) {
  FileWriter writer;
  clear_os_error();
  writer.out_.open(path, std::ios::binary | std::ios::trunc);
  if (!writer.out_) return fail(last_error_text("the file could not be created"));
  return writer;
}

Result<void> FileWriter::write(std::string_view bytes) {
  clear_os_error();
  out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out_) return fail(last_error_text(write_zero_text));
  return {};
}

Result<void> FileWriter::close() {
  clear_os_error();
  out_.close();
  if (!out_) return fail(last_error_text(write_zero_text));
  return {};
}

Result<void> write_file(const std::filesystem::path& path, std::string_view bytes) {
  auto file = FileWriter::create(path);
  if (!file) return fail(file.error());
  if (auto ok = file->write(bytes); !ok) return ok;
  return file->close();
}

}  // namespace vurn
