#include "update/transfer/extra_trust.h"

namespace vurn::update {

// Schannel cannot add to the system store per connection: with a CA blob it
// verifies against the blob alone. Only test and demo builds carry one, and
// there the blob is the authority of the stand-in service.
void trust_extra_certs(CURL* curl, const std::string& pem) {
  curl_blob blob{const_cast<char*>(pem.data()), pem.size(), CURL_BLOB_NOCOPY};
  curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, &blob);
}

}  // namespace vurn::update
