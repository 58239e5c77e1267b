// A local web server for the updater's tests: a Python process on loopback,
// HTTPS with a certificate made by openssl for this run (or plain HTTP),
// answering from routes the test sets and logging every request.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>
#include <sys/types.h>

#include "support/temp_dir.h"

namespace vurn::test {

struct Route {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::filesystem::path body_file;  // instead of `body` when set
  std::string content_length = "auto";  // "auto", "none" or the raw value
  double delay_seconds = 0;
};

class TestServer {
 public:
  enum class Scheme { https, http };
  explicit TestServer(Scheme scheme = Scheme::https);
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  // "https://127.0.0.1:<port>" + path.
  std::string url(std::string_view path) const;
  // The server's certificate; the client must be told to trust it.
  const std::string& cert_pem() const { return cert_pem_; }

  void route(const std::string& path, const Route& route);
  // Forgets the routes and the requests so far.
  void reset();
  // Requests so far, oldest first: {"path": ..., "headers": {lower-case name:
  // value}}, the values of a repeated name joined by ", ".
  std::vector<nlohmann::json> requests() const;

 private:
  void write_routes() const;

  TempDir dir_;
  Scheme scheme_;
  std::string cert_pem_;
  nlohmann::json routes_ = nlohmann::json::object();
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace vurn::test
