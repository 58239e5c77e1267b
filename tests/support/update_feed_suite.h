// The set-up the updater's suites share: a local HTTPS update feed and a
// signing key, made once per suite (the key pair and the server are slow to
// make); the feed forgets its routes and requests before each test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/settings.h"
#include "support/https_server.h"
#include "support/minisign_tool.h"
#include "support/temp_dir.h"

namespace vurn::test {

class UpdateFeedSuite : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = std::make_unique<TempDir>();
    server_ = std::make_unique<TestServer>();
    key_ = std::make_unique<MinisignKey>(dir_->path());
  }
  static void TearDownTestSuite() {
    key_.reset();
    server_.reset();
    dir_.reset();
  }
  void SetUp() override { server_->reset(); }

  // The updater settings of a program that asks this feed, with this key.
  static nlohmann::json updater_settings() {
    return {{"endpoints", {server_->url("/latest.json")}}, {"pubkey", key_->pubkey_base64()}};
  }

  // The program's compiled settings with these updater settings, trusting the
  // feed's certificate.
  static Result<app::CompiledSettings> feed_settings() {
    auto compiled = app::build_compiled_settings();
    if (!compiled) return compiled;
    compiled->updater = updater_settings();
    compiled->extra_trusted_cert_pem = server_->cert_pem();
    return compiled;
  }

  // The paths the feed was asked for, in order.
  static std::vector<std::string> requested_paths() {
    std::vector<std::string> paths;
    for (const auto& r : server_->requests()) paths.push_back(r["path"]);
    return paths;
  }

  static inline std::unique_ptr<TempDir> dir_;
  static inline std::unique_ptr<TestServer> server_;
  static inline std::unique_ptr<MinisignKey> key_;
};

}  // namespace vurn::test
