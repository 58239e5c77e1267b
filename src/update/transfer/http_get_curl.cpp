// http_get over libcurl. Part of the transfer module on Linux (see
// transfer_module.h), linked into the program elsewhere.
#include <curl/curl.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>

#include "generated/build_config.h"
#include "support/text.h"
#include "update/http_client.h"
#include "update/transfer/extra_trust.h"

namespace vurn::update {
namespace {

constexpr long max_redirects = 10;

const std::string& user_agent() {
  static const std::string agent = "vurn-updater/" + std::string(build::version_text);
  return agent;
}

void init_curl_once() {
  static const bool done = (curl_global_init(CURL_GLOBAL_DEFAULT), true);
  (void)done;
}

struct CurlDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;

// The state of one transfer, shared with curl's callbacks.
struct Transfer {
  CURL* curl;
  const BodyReader& reader;
  // Of the response whose headers arrive now; reset by every status line, so
  // that redirect responses leave nothing behind.
  std::optional<std::uint64_t> content_length{};
  bool content_length_seen = false;
  // A Content-Length that is no length: curl reads a leading number from it
  // ("12a" as 12) and ends the body there as if complete.
  bool content_length_invalid = false;
  ResponseHead head{};
  bool head_delivered = false;
  bool stopped = false;
  std::uint64_t received = 0;
  // Why the body could not be kept (the reader threw, or its limit was
  // passed), if so: the transfer ends with this.
  std::string reader_failure{};
};

// False, with the reason noted, once the body announced or received so far
// is longer than the reader keeps.
bool within_limit(Transfer& t) {
  const auto& most = t.reader.max_size;
  if (!most) return true;
  std::uint64_t size = std::max<std::uint64_t>(t.received, t.head.content_length.value_or(0));
  if (size <= *most) return true;
  t.reader_failure = fill("the body is longer than {} bytes", {std::to_string(*most)});
  return false;
}

// Hands the final response's head to the reader once; false once the reader
// has stopped the transfer or the announced body is too long for it.
bool deliver_head(Transfer& t) {
  if (t.head_delivered) return !t.stopped && t.reader_failure.empty();
  t.head_delivered = true;
  curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &t.head.status);
  t.head.content_length = t.content_length;
  t.stopped = t.reader.on_head && !t.reader.on_head(t.head);
  return !t.stopped && within_limit(t);
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  std::string_view line(data, size * count);
  constexpr std::string_view name = "content-length:";
  if (line.starts_with("HTTP/")) {
    t.content_length.reset();
    t.content_length_seen = false;
    t.content_length_invalid = false;
  } else if (!t.content_length_seen && line.size() >= name.size() &&
             same_header_name(line.substr(0, name.size()), name)) {
    t.content_length = parse_content_length(line.substr(name.size()));
    t.content_length_seen = true;
    t.content_length_invalid = !t.content_length;
  }
  return size * count;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  // Nothing may be thrown through curl's C frames: a reader that cannot
  // keep the body (out of memory) ends the transfer with an error value.
  try {
    if (!deliver_head(t)) return CURL_WRITEFUNC_ERROR;
    t.received += size * count;
    if (!within_limit(t)) return CURL_WRITEFUNC_ERROR;
    if (t.reader.on_chunk) t.reader.on_chunk(std::string_view(data, size * count));
  } catch (const std::bad_alloc&) {
    t.reader_failure = "out of memory";
    return CURL_WRITEFUNC_ERROR;
  } catch (const std::exception& e) {
    t.reader_failure = e.what();
    return CURL_WRITEFUNC_ERROR;
  }
  return size * count;
}

HeaderList header_list(const Headers& headers) {
  curl_slist* list = nullptr;
  for (const auto& [name, value] : headers) {
    // "Name;" is how curl sends a header with an empty value.
    std::string line = value.empty() ? name + ";" : name + ": " + value;
    list = curl_slist_append(list, line.c_str());
  }
  return HeaderList(list);
}

void apply_options(CURL* curl, const ClientOptions& options) {
  curl_easy_setopt(curl, CURLOPT_USERAGENT, user_agent().c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, max_redirects);
  // Outside input names the URLs: nothing but web requests, and redirects to
  // https only unless insecure transport is allowed.
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR,
                   options.allow_insecure_redirects ? "http,https" : "https");
  if (options.accept_invalid_certs) curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 0L);
  if (options.accept_invalid_hostnames) curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 0L);
  if (options.timeout) {
    // A page may ask for any number of milliseconds; curl takes a long.
    auto millis =
        std::clamp<std::int64_t>(options.timeout->count(), 1, std::numeric_limits<long>::max());
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(millis));
  }
  // Less than a byte a second for the whole stall limit counts as stalled.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME,
                   static_cast<long>(std::clamp<std::int64_t>(options.stall_limit.count(), 1,
                                                              std::numeric_limits<long>::max())));
  if (options.no_proxy) {
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
  } else if (options.proxy) {
    curl_easy_setopt(curl, CURLOPT_PROXY, options.proxy->c_str());
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "");
  }
  if (!options.extra_trusted_cert_pem.empty())
    trust_extra_certs(curl, options.extra_trusted_cert_pem);
}

}  // namespace

Result<ResponseHead> http_get(const std::string& url, const Headers& headers,
                              const ClientOptions& options, const BodyReader& reader) {
  init_curl_once();
  CurlHandle curl(curl_easy_init());
  if (!curl) return fail(fill("error sending request for url ({}): {}", {url, "out of memory"}));
  char error_text[CURL_ERROR_SIZE] = {};
  Transfer transfer{.curl = curl.get(), .reader = reader};
  HeaderList list = header_list(headers);

  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, list.get());
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error_text);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
  apply_options(c, options);

  CURLcode code = curl_easy_perform(c);
  if (!transfer.reader_failure.empty())
    return fail("error reading response body: " + transfer.reader_failure);
  if (transfer.stopped) return transfer.head;
  if (code != CURLE_OK) {
    std::string reason = *error_text ? error_text : curl_easy_strerror(code);
    if (transfer.head_delivered) return fail("error reading response body: " + reason);
    return fail(fill("error sending request for url ({}): {}", {url, reason}));
  }
  // The body may have been cut short at curl's reading of the length: it
  // cannot be taken as complete.
  if (transfer.content_length_invalid)
    return fail("error reading response body: invalid Content-Length header");
  deliver_head(transfer);  // a response without a body
  return transfer.head;
}

}  // namespace vurn::update
