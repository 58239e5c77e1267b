// Certificates a test or demo build trusts in addition to the system's, for
// the TLS library libcurl was built with.
#pragma once

#include <curl/curl.h>

#include <string>

namespace vurn::update {

// `pem` must outlive the transfer.
void trust_extra_certs(CURL* curl, const std::string& pem);

}  // namespace vurn::update
