/*
 * Runs a Python child process that serves the test's routes until the destructor stops it. The two
 * sides share files in a temporary directory: the route table goes to the server, the request log
 * comes back. The port arrives once, through a pipe on the child's standard output. Changing a
 * route rewrites the whole table, and each call to requests() parses the log anew.
 */
#include "support/https_server.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "support/minisign_tool.h"

extern char** environ;

namespace vurn::test {

TestServer::TestServer(Scheme scheme) : scheme_(scheme) {
  std::vector<std::string> args = {"/usr/bin/python3",
                                   VURN_SOURCE_DIR "/tests/support/https_server.py",
                                   "--routes",
                                   (dir_ / "routes.json").string(),
                                   "--log",
                                   (dir_ / "requests.log").string()};
  if (scheme == Scheme::https) {
    // The address is named in subjectAltName because clients check an IP host against that entry.
    // The key has no passphrase, so nothing has to be typed when the server loads it.
    run_command(
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes "
        "-days 1 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout '" +
        (dir_ / "key.pem").string() + "' -out '" + (dir_ / "cert.pem").string() + "' 2>/dev/null");
    cert_pem_ = read_file(dir_ / "cert.pem");
    args.insert(args.end(),
                {"--cert", (dir_ / "cert.pem").string(), "--key", (dir_ / "key.pem").string()});
  }
  // Both files exist before the child starts, so it finds a route table, empty at first.
  write_routes();
  write_file(dir_ / "requests.log", "");

  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<char*> argv;
  // argv points into the strings of `args`, which must not change until posix_spawn has returned.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // With the parent's write end still open, a child that died without printing would leave the
  // read below waiting forever instead of meeting end of file.
  close(out[1]);
  if (rc != 0) throw std::runtime_error("cannot start the test server");
  FILE* from_server = fdopen(out[0], "r");
  // This blocks until the child prints its port, so url() is usable as soon as the constructor
  // returns.
  if (!from_server || std::fscanf(from_server, "%d", &port_) != 1)
    throw std::runtime_error("the test server did not report its port");
  std::fclose(from_server);
}

TestServer::~TestServer() {
  // kill with a pid of -1 would signal every process it may reach. Waiting reaps the child and
  // makes sure it has ended before the directory member is removed.
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

std::string TestServer::url(std::string_view path) const {
  return std::string(scheme_ == Scheme::https ? "https" : "http") +
         "://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void TestServer::route(const std::string& path, const Route& r) {
  nlohmann::json headers = nlohmann::json::array();
  for (const auto& [name, value] : r.headers) headers.push_back({name, value});
  nlohmann::json entry = {{"status", r.status},
                          {"headers", headers},
                          {"content_length", r.content_length},
                          {"delay", r.delay_seconds},
                          {"stream", r.stream_bytes},
                          {"stream_pause", r.stream_pause_seconds},
                          {"after_body", r.after_body}};
  if (r.body_file.empty())
    entry["body"] = r.body;
  else
    entry["body_file"] = r.body_file.string();
  // Setting a path again replaces its earlier route.
  routes_[path] = entry;
  write_routes();
}

void TestServer::reset() {
  routes_ = nlohmann::json::object();
  write_routes();
  write_file(dir_ / "requests.log", "");
}

void TestServer::write_routes() const {
  // Written aside and renamed, so the server never reads half a file.
  auto temp = dir_ / "routes.json.new";
  write_file(temp, routes_.dump());
  std::filesystem::rename(temp, dir_ / "routes.json");
}

std::vector<nlohmann::json> TestServer::requests() const {
  std::vector<nlohmann::json> out;
  std::ifstream in(dir_ / "requests.log");
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) out.push_back(nlohmann::json::parse(line));
  return out;
}

}  // namespace vurn::test
