/*
 * Turns package bytes into a running installer: the format is detected, a new directory is made in
 * the temporary folder, the installer is written there or unpacked from a zip, and a command is
 * built to suit its kind. Every step returns early on failure, so the hook and the process exit
 * are reached only once the system has accepted the start. No signature is checked here, so the
 * caller must pass bytes that have already been verified.
 */
#include "update/install.h"

#include <cstdlib>
#include <optional>
#include <random>
#include <utility>

#include "shell/system.h"
#include "support/files.h"
#include "support/paths.h"
#include "update/installer_command.h"
#include "shell/installer_launch.h"
#include "update/package_format.h"
#include "update/zip_extract.h"

namespace vurn::update {
namespace {

namespace fs = std::filesystem;

// By the time one of these exists, a zip has been replaced by the installer found inside it, so
// the format only selects how to launch the file.
struct Installer {
  PackageFormat format;  // nsis, msi or deb
  fs::path path;
};

std::string random_letters_and_digits(std::size_t count) {
  static constexpr std::string_view symbols =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device device;
  // Both bounds are inclusive, hence the last valid index and not the size.
  std::uniform_int_distribution<std::size_t> pick(0, symbols.size() - 1);
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += symbols[pick(device)];
  return out;
}

// The first top-level entry, in the order the file system lists them, named
// *.exe or *.msi.
Result<Installer> find_installer(const fs::path& dir) {
  std::error_code ec;
  // The error code overloads report a failed listing through ec instead of throwing. Such a
  // failure also ends the loop, so ec has to be looked at afterwards to tell it from a listing
  // that simply held no installer.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    auto extension = it->path().extension();
    if (extension == ".exe") return Installer{PackageFormat::nsis, it->path()};
    if (extension == ".msi") return Installer{PackageFormat::msi, it->path()};
  }
  if (ec) return fail(os_error_text(ec));
  return fail("binary for the current target not found in the archive");
}

Result<Installer> write_installer(const fs::path& dir, const UpdateRecord& record,
                                  std::string_view bytes, PackageFormat format) {
  // The last case stands for nsis, because place_installer never passes zip on to this function.
  // Product "App" at version "1.2.0" in msi format becomes "App-1.2.0-installer.msi".
  const char* extension = format == PackageFormat::msi   ? ".msi"
                          : format == PackageFormat::deb ? ".deb"
                                                         : ".exe";
  fs::path path =
      dir / path_from_utf8(record.product_name + "-" + record.version + "-installer" + extension);
  if (auto ok = write_file(path, bytes); !ok) {
    // A partly written file is removed, and an error from the removal is dropped so that the
    // caller sees why the write failed.
    std::error_code ignored;
    fs::remove(path, ignored);
    return fail(ok.error());
  }
  return Installer{format, path};
}

Result<Installer> place_installer(const fs::path& dir, const UpdateRecord& record,
                                  std::string_view bytes, PackageFormat format) {
  if (format != PackageFormat::zip) return write_installer(dir, record, bytes, format);
  if (auto ok = extract_zip(bytes, dir); !ok) return fail(ok.error());
  return find_installer(dir);
}

// The view points into the process environment, so it must be used before the variable is changed
// and not be stored.
std::optional<std::string_view> systemroot() {
  const char* value = std::getenv("SYSTEMROOT");
  if (!value) return std::nullopt;
  return value;
}

}  // namespace

Result<fs::path> create_fresh_directory(const fs::path& parent, std::string_view prefix) {
  constexpr int attempts = 100;
  for (int i = 0; i < attempts; ++i) {
    fs::path candidate =
        parent / path_from_utf8(std::string(prefix) + random_letters_and_digits(6));
    std::error_code ec;
    // An existing directory makes this return false with no error set, and another kind of file
    // with that name may give file_exists. Both lead to a new name, while other errors, such as a
    // missing parent, end the search at once.
    if (fs::create_directory(candidate, ec)) {
      fs::permissions(candidate, fs::perms::owner_all, fs::perm_options::replace, ec);
      if (ec) return fail(os_error_text(ec));
      return candidate;
    }
    if (ec && ec != std::errc::file_exists) return fail(os_error_text(ec));
  }
  return fail(os_error_text(std::make_error_code(std::errc::file_exists)));
}

Result<void> install_update(const UpdateRecord& record, std::string_view bytes,
                            const InstallEnvironment& environment) {
  auto format = detect_package_format(bytes);
  if (!format) return fail(format.error());
  auto dir = create_fresh_directory(environment.system.temp_folder(),
                                    record.product_name + "-" + record.version + "-updater-");
  if (!dir) return fail(dir.error());
  auto installer = place_installer(*dir, record, bytes, *format);
  if (!installer) return fail(installer.error());

  // A deb or exe is itself what gets started. For an msi the program becomes msiexec, and the
  // package path moves into its arguments.
  fs::path program = installer->path;
  std::vector<std::string> arguments;
  if (installer->format == PackageFormat::deb) {
    // Handed to the desktop's installer for Debian packages, which asks the
    // user and replaces the installed program; it takes no arguments of ours.
  } else if (installer->format == PackageFormat::msi) {
    program = path_from_utf8(shell::msiexec_path(systemroot()));
    arguments = msi_arguments(utf8_of(installer->path), record.install_mode,
                              record.startup_arguments, record.installer_args);
  } else {
    arguments =
        nsis_arguments(record.install_mode, record.startup_arguments, record.installer_args);
  }
  // A start the system reports as failed leaves the program running.
  if (auto started = environment.system.start_installer(program, join_parameters(arguments));
      !started)
    return fail(started.error());
  // The hook must come after the start: had it run earlier, a failed start would leave the program
  // running with its clean-up already done. An empty hook is skipped.
  if (environment.pre_exit_hook) environment.pre_exit_hook();
  environment.system.exit_process(0);
  // Reaching this point is undefined behaviour, so an implementation of exit_process must not
  // return.
  std::unreachable();
}

}  // namespace vurn::update
