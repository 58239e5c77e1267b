/*
 * Hooks into libcurl's TLS setup: when curl has built the SSL context for a connection, it calls
 * back here and the PEM text's certificates go into that context's store.
 */
#include "update/transfer/extra_trust.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

namespace vurn::update {
namespace {

// Adds the PEM certificates to the connection's trust store, next to the
// system's certificate authorities.
CURLcode add_trusted_certs(CURL*, void* ssl_ctx, void* pem_text) {
  const auto& pem = *static_cast<const std::string*>(pem_text);
  X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(ssl_ctx));
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  if (!bio) return CURLE_OUT_OF_MEMORY;
  int added = 0;
  while (X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
    if (X509_STORE_add_cert(store, cert) == 1) ++added;
    // The store takes its own reference, so this one is released whether or not the add succeeded.
    X509_free(cert);
  }
  // The loop ends on a failed read, even at the normal end of the text, and the error that leaves
  // queued could be mistaken for a TLS failure later.
  ERR_clear_error();
  BIO_free(bio);
  return added > 0 ? CURLE_OK : CURLE_SSL_CACERT_BADFILE;
}

}  // namespace

void trust_extra_certs(CURL* curl, const std::string& pem) {
  curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, add_trusted_certs);
  curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, &pem);
}

}  // namespace vurn::update
