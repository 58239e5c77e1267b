#include "update/package_format.h"

namespace vurn::update {
namespace {

using namespace std::string_view_literals;

bool is_zip(std::string_view b) {
  for (auto signature : {"PK\x03\x04"sv, "PK\x05\x06"sv, "PK\x07\x08"sv, "PK00PK\x03\x04"sv})
    if (b.starts_with(signature)) return true;
  return false;
}

// The compound-file signature that MSI packages start with.
constexpr std::string_view compound_file = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"sv;

// An ar archive whose first member is "debian-binary" (its name padded with
// spaces, or ended by a slash as GNU ar writes it).
bool is_deb(std::string_view b) {
  constexpr auto magic = "!<arch>\n"sv;
  constexpr auto member = "debian-binary"sv;
  if (!b.starts_with(magic)) return false;
  auto name = b.substr(magic.size(), 16);
  return name.size() == 16 && name.starts_with(member) &&
         name.substr(member.size()).find_first_not_of(" /") == std::string_view::npos;
}

}  // namespace

Result<PackageFormat> detect_package_format(std::string_view bytes) {
  if (is_zip(bytes)) return PackageFormat::zip;
  if (bytes.starts_with("MZ")) return PackageFormat::nsis;
  if (bytes.starts_with(compound_file)) return PackageFormat::msi;
  if (is_deb(bytes)) return PackageFormat::deb;
  return fail("invalid updater binary format");
}

}  // namespace vurn::update
