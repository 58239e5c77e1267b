// Extra request headers that a page gives: each name must be an HTTP token
// and each value free of control characters other than tab.
#pragma once

#include "support/result.h"
#include "update/http_client.h"

namespace vurn::update {

// `base` with each pair set in order: a pair replaces an earlier header of the
// same name, compared without regard to case.
Result<Headers> set_headers(Headers base, const Headers& pairs);

// The pairs as they are, repeated names kept.
Result<Headers> checked_headers(const Headers& pairs);

}  // namespace vurn::update
