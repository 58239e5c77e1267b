// What kind of package the downloaded bytes are, told by their first bytes.
#pragma once

#include <string_view>

#include "support/result.h"

namespace vurn::update {

// deb: a Debian package, what a copy packaged as one (installer kind deb)
// is offered; the system's package installer takes it.
enum class PackageFormat { zip, nsis, msi, deb };

// Fails with "invalid updater binary format" for anything else.
Result<PackageFormat> detect_package_format(std::string_view bytes);

}  // namespace vurn::update
