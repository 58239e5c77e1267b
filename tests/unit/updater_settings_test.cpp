#include <gtest/gtest.h>

#include "app/settings.h"
#include "support/fake_platform.h"
#include "update/updater.h"
#include "update/updater_settings.h"

namespace {

using nlohmann::json;
using vurn::update::InstallMode;
using vurn::update::parse_updater_settings;

const char* const feed = "https://vurn.example/downloads/desktop/latest.json";

TEST(UpdaterSettings, DefaultsWithoutOptionalKeys) {
  auto s = parse_updater_settings(json{{"endpoints", {feed}}, {"pubkey", "cHVia2V5"}});
  ASSERT_TRUE(s) << s.error();
  EXPECT_EQ(s->endpoints, std::vector<std::string>{feed});
  EXPECT_EQ(s->pubkey, "cHVia2V5");
  EXPECT_EQ(s->install_mode, InstallMode::passive);
  EXPECT_TRUE(s->installer_args.empty());
  EXPECT_FALSE(s->dangerous_insecure_transport_protocol);
  EXPECT_FALSE(s->dangerous_accept_invalid_certs);
  EXPECT_FALSE(s->dangerous_accept_invalid_hostnames);

  auto none = parse_updater_settings(json{{"pubkey", "k"}});
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->endpoints.empty());
}

TEST(UpdaterSettings, ReadsTheWindowsObjectAndBothFlagSpellings) {
  auto camel = parse_updater_settings(
      json{{"endpoints", {feed}},
           {"pubkey", "k"},
           {"windows", {{"installMode", "quiet"}, {"installerArgs", {"/D=x", "-v"}}}},
           {"dangerousAcceptInvalidCerts", true},
           {"dangerousAcceptInvalidHostnames", true}});
  ASSERT_TRUE(camel) << camel.error();
  EXPECT_EQ(camel->install_mode, InstallMode::quiet);
  EXPECT_EQ(camel->installer_args, (std::vector<std::string>{"/D=x", "-v"}));
  EXPECT_TRUE(camel->dangerous_accept_invalid_certs);
  EXPECT_TRUE(camel->dangerous_accept_invalid_hostnames);

  auto kebab = parse_updater_settings(json{{"endpoints", {"http://127.0.0.1:1/feed"}},
                                           {"pubkey", "k"},
                                           {"windows", {{"installMode", "basicUi"}}},
                                           {"dangerous-insecure-transport-protocol", true},
                                           {"dangerous-accept-invalid-certs", true},
                                           {"dangerous-accept-invalid-hostnames", true}});
  ASSERT_TRUE(kebab) << kebab.error();
  EXPECT_EQ(kebab->install_mode, InstallMode::basic_ui);
  EXPECT_TRUE(kebab->dangerous_insecure_transport_protocol);
  EXPECT_TRUE(kebab->dangerous_accept_invalid_certs);
  EXPECT_TRUE(kebab->dangerous_accept_invalid_hostnames);
}

TEST(UpdaterSettings, RefusesBadSettings) {
  const std::string https_only =
      "The configured updater endpoint must use a secure protocol like `https`.";
  const std::pair<json, std::string> cases[] = {
      {json{{"endpoints", {feed, "http://vurn.example/latest.json"}}, {"pubkey", "k"}}, https_only},
      {json{{"endpoints", {"HTTPS-not://x"}}, {"pubkey", "k"}}, https_only},
      {json{{"endpoints", {feed}}}, "missing field `pubkey`"},
      {json{{"endpoints", feed}, {"pubkey", "k"}},
       "invalid type for `endpoints`: string, expected an array of strings"},
      {json{{"pubkey", 5}}, "invalid type for `pubkey`: number, expected a string"},
      {json{{"pubkey", "k"}, {"windows", {{"installMode", "loud"}}}},
       "unknown variant `loud`, expected one of `basicUi`, `quiet`, `passive`"},
      {json{{"pubkey", "k"}, {"dangerousAcceptInvalidCerts", "yes"}},
       "invalid type for `dangerousAcceptInvalidCerts`: string, expected a boolean"},
  };
  for (const auto& [settings, error] : cases) {
    auto s = parse_updater_settings(settings);
    ASSERT_FALSE(s) << settings.dump();
    EXPECT_EQ(s.error(), error) << settings.dump();
  }
}

class BuildUpdater : public testing::Test {
 protected:
  vurn::app::CompiledSettings compiled = *vurn::app::build_compiled_settings();
  vurn::update::UpdaterSettings settings = *parse_updater_settings(compiled.updater);
  vurn::update::BuildFacts build{compiled.identity.version, compiled.identity.product_name,
                                 compiled.extra_trusted_cert_pem};
  vurn::test::FakeSystem system;
};

TEST_F(BuildUpdater, TakesTheRunningProgramsFacts) {
  system.arguments = {"--flag", "C:\\My Files\\"};
  auto u = vurn::update::build_updater(settings, build, system);
  ASSERT_TRUE(u) << u.error();
  EXPECT_EQ(u->program.current_version.to_string(), "0.2.6");
  EXPECT_EQ(u->program.product_name, "Vurn");
#ifdef _WIN32
  EXPECT_EQ(u->program.os, "windows");
#else
  EXPECT_EQ(u->program.os, "linux");
#endif
  EXPECT_EQ(u->program.arch, "x86_64");
  EXPECT_EQ(u->program.installer_kind, vurn::update::InstallerKind::nsis);
  EXPECT_EQ(u->program.startup_arguments, system.arguments);
  EXPECT_EQ(u->program.executable_dir, "/opt/vurn");
  EXPECT_FALSE(u->target);
  EXPECT_EQ(u->version_rule, vurn::update::VersionRule::newer_than);
}

TEST_F(BuildUpdater, FailsWithoutEndpointsOrExecutableDirectory) {
  auto no_endpoints = settings;
  no_endpoints.endpoints.clear();
  EXPECT_EQ(vurn::update::build_updater(no_endpoints, build, system).error(),
            "Updater does not have any endpoints set.");

  system.executable = vurn::fail("No such file or directory (os error 2)");
  EXPECT_EQ(vurn::update::build_updater(settings, build, system).error(),
            "No such file or directory (os error 2)");

  system.executable = std::filesystem::path("vurn-desktop");
  EXPECT_EQ(vurn::update::build_updater(settings, build, system).error(),
            "Failed to determine updater package extract path.");
}

TEST(InstallerKind, NamesRoundTripAndUnknownHasNone) {
  using vurn::update::InstallerKind;
  for (const char* name : {"nsis", "msi", "deb", "rpm", "appimage"})
    EXPECT_EQ(vurn::update::installer_kind_name(vurn::update::parse_installer_kind(name)), name);
  EXPECT_EQ(vurn::update::parse_installer_kind("NSIS"), InstallerKind::unknown);
  EXPECT_EQ(vurn::update::parse_installer_kind(""), InstallerKind::unknown);
  EXPECT_FALSE(vurn::update::installer_kind_name(InstallerKind::unknown));
}

}  // namespace
