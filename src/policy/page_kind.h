// Local pages (served by the program itself) versus remote pages (any other,
// the dashboard included), as the access policy tells them apart.
#pragma once

#include "codec/url.h"

namespace vurn::policy {

enum class PageKind { local, remote };

PageKind classify_page(const codec::Url& page);

}  // namespace vurn::policy
