/*
 * Checks the installing half of the updater: unpacking a Zip, choosing and starting an installer,
 * and making its private directory. Zip archives are built in memory and everything lands below a
 * TempDir. In the install tests a FakeSystem stands in for the operating system; it and the
 * pre-exit hook write to one event list, so a test can compare the order of start, hook and exit.
 * Since the fake's exit throws ProcessExited, a successful install leaves by exception and only a
 * failed one returns.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "support/fake_platform.h"
#include "support/temp_dir.h"
#include "support/zip_builder.h"
#include "update/install.h"
#include "update/zip_extract.h"

namespace {

namespace fs = std::filesystem;
using vurn::test::FakeSystem;
using vurn::test::make_zip;
using vurn::test::ProcessExited;
using vurn::test::TempDir;
using vurn::test::ZipEntry;
using vurn::update::InstallMode;
using vurn::update::UpdateRecord;

// Recursive iteration has no fixed order, so the list is sorted. A directory's path then stands
// ahead of the paths inside it, which updater_dir() relies on when it takes the front entry.
std::vector<fs::path> tree(const fs::path& dir) {
  std::vector<fs::path> out;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    out.push_back(fs::relative(e.path(), dir));
  std::sort(out.begin(), out.end());
  return out;
}

class ZipExtraction : public testing::Test {
 protected:
  TempDir root;
  fs::path target = root / "target";
  // The target sits one level below the temporary root, so an entry that climbs out with `..`
  // would land in the root, where the test can look for it.
  void SetUp() override { fs::create_directory(target); }
};

TEST_F(ZipExtraction, WritesEveryEntryBelowTheDirectory) {
  // Covers a plain file, an explicit directory entry, a file inside it, and a `./` path whose
  // parent directories have no entries of their own.
  auto zip = make_zip({{"setup.exe", "MZ setup"},
                       {"docs/", ""},
                       {"docs/readme.txt", "hello"},
                       {"./nested/deeper/file", "x"}});
  auto ok = vurn::update::extract_zip(zip, target);
  ASSERT_TRUE(ok) << ok.error();
  EXPECT_EQ(vurn::test::read_file(target / "setup.exe"), "MZ setup");
  EXPECT_EQ(vurn::test::read_file(target / "docs/readme.txt"), "hello");
  EXPECT_EQ(vurn::test::read_file(target / "nested/deeper/file"), "x");
}

TEST_F(ZipExtraction, RefusesEntriesThatLeadOutsideAndWritesNothing) {
  // The error text is compared whole. The backslash and `C:\` cases are expected to fail on every
  // platform, including those where a backslash is an ordinary file name character.
  const std::pair<ZipEntry, std::string> cases[] = {
      {{"../escaped.exe", "MZ"},
       "invalid Zip archive: entry `../escaped.exe` leads outside the extraction directory"},
      {{"docs/../../escaped.exe", "MZ"},
       "invalid Zip archive: entry `docs/../../escaped.exe` leads outside the extraction "
       "directory"},
      {{"docs\\..\\..\\escaped.exe", "MZ"},
       "invalid Zip archive: entry `docs\\..\\..\\escaped.exe` leads outside the extraction "
       "directory"},
      {{(root / "escaped.exe").string(), "MZ"},
       "invalid Zip archive: entry `" + (root / "escaped.exe").string() + "` has an absolute path"},
      {{"C:\\escaped.exe", "MZ"},
       "invalid Zip archive: entry `C:\\escaped.exe` has an absolute path"},
      {{"link", "/etc", true}, "invalid Zip archive: entry `link` is a symbolic link"},
  };
  for (const auto& [hostile, error] : cases) {
    // A harmless entry first: nothing at all is written for a hostile archive.
    auto zip = make_zip({{"first.txt", "1"}, hostile});
    auto result = vurn::update::extract_zip(zip, target);
    ASSERT_FALSE(result) << hostile.name;
    EXPECT_EQ(result.error(), error);
    // The target is shared by all the cases without cleaning, so this also relies on the earlier
    // rounds having left nothing behind.
    EXPECT_TRUE(fs::is_empty(target)) << hostile.name;
    EXPECT_FALSE(fs::exists(root / "escaped.exe"));
  }
}

TEST_F(ZipExtraction, ReportsDamagedAndUnsupportedArchives) {
  auto damaged = vurn::update::extract_zip(std::string("PK\x03\x04 not really", 16), target);
  ASSERT_FALSE(damaged);
  EXPECT_TRUE(damaged.error().starts_with("invalid Zip archive: ")) << damaged.error();

  // A Zip keeps its central directory at the end, so halving the archive removes it while the
  // start still looks like a Zip.
  auto truncated = make_zip({{"setup.exe", std::string(5000, 'M')}});
  truncated.resize(truncated.size() / 2);
  auto broken = vurn::update::extract_zip(truncated, target);
  ASSERT_FALSE(broken);
  EXPECT_TRUE(broken.error().starts_with("invalid Zip archive: ")) << broken.error();

  // The last flag marks the entry as encrypted. Such an archive is reported as unsupported, not as
  // invalid, so callers can tell it from a damaged one.
  auto encrypted = vurn::update::extract_zip(make_zip({{"setup.exe", "MZ", false, true}}), target);
  ASSERT_FALSE(encrypted);
  EXPECT_TRUE(encrypted.error().starts_with("unsupported Zip archive: ")) << encrypted.error();
}

class Install : public testing::Test {
 protected:
  TempDir temp;
  FakeSystem system;

  // Each test gets its own temporary directory, so whatever is found there was made by the
  // install. SYSTEMROOT is removed to keep the expected paths independent of the machine.
  void SetUp() override {
    system.temp = temp.path();
    unsetenv("SYSTEMROOT");
  }

  UpdateRecord record() const {
    UpdateRecord r;
    r.product_name = "Vurn";
    r.version = "0.2.7";
    r.install_mode = InstallMode::passive;
    return r;
  }

  // The hook captures the fixture, so the environment must not outlive it.
  vurn::update::InstallEnvironment environment() {
    return {system, [this] { system.events.push_back("pre-exit hook"); }};
  }

  // Runs the install, expecting the hand-off and its exit code 0.
  void expect_hand_off(const UpdateRecord& r, const std::string& bytes) {
    // A normal return means the hand-off did not happen. FAIL() then leaves this helper at once,
    // but the calling test goes on.
    try {
      auto result = vurn::update::install_update(r, bytes, environment());
      FAIL() << "install returned: " << (result ? "success" : result.error());
    } catch (const ProcessExited& exited) {
      EXPECT_EQ(exited.code, 0);
    }
    // The installer must be started before the hook runs: a refused start has to leave the program
    // intact, as AStartTheSystemRefusesIsReturned checks.
    EXPECT_EQ(system.events, (std::vector<std::string>{"start", "pre-exit hook", "exit 0"}));
  }

  // The one temporary directory the install created.
  fs::path updater_dir() const {
    auto entries = tree(temp.path());
    EXPECT_GE(entries.size(), 1u);
    fs::path dir = temp.path() / entries.front();
    // The whole name must match: product, version, `-updater-` and six random letters or digits,
    // as in `Vurn-0.2.7-updater-aB3x9Z`.
    EXPECT_TRUE(std::regex_match(entries.front().string(),
                                 std::regex("Vurn-0\\.2\\.7-updater-[A-Za-z0-9]{6}")))
        << entries.front();
    return dir;
  }
};

TEST_F(Install, NsisInstallerIsWrittenAndStartedWithPassiveArguments) {
  const std::string bytes = "MZ\x90 installer";
  expect_hand_off(record(), bytes);
  auto dir = updater_dir();
  ASSERT_EQ(system.starts.size(), 1u);
  EXPECT_EQ(system.starts[0].file, dir / "Vurn-0.2.7-installer.exe");
  EXPECT_EQ(system.starts[0].parameters, "/P /R /UPDATE /ARGS");
  EXPECT_EQ(vurn::test::read_file(dir / "Vurn-0.2.7-installer.exe"), bytes);
}

TEST_F(Install, MsiPackageIsStartedThroughMsiexec) {
  const std::string bytes = std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + "msi";
  auto r = record();
  r.install_mode = InstallMode::quiet;
  r.startup_arguments = {"two words"};
  r.installer_args = {"X=1"};
  // The path of msiexec is built from this variable. It is unset again after the hand-off so that
  // it does not reach later tests.
  setenv("SYSTEMROOT", "C:\\Windows", 1);
  expect_hand_off(r, bytes);
  unsetenv("SYSTEMROOT");
  auto installer = updater_dir() / "Vurn-0.2.7-installer.msi";
  EXPECT_EQ(vurn::test::read_file(installer), bytes);
  ASSERT_EQ(system.starts.size(), 1u);
  EXPECT_EQ(system.starts[0].file, "C:\\Windows\\System32\\msiexec.exe");
  // The startup argument has a space, so it is quoted as "two words". Inside the quoted property
  // value each of those quotes is doubled, which gives three quotes in a row at both ends.
  EXPECT_EQ(system.starts[0].parameters,
            "/i \"" + installer.string() +
                "\" /quiet /promptrestart X=1 AUTOLAUNCHAPP=True LAUNCHAPPARGS=\"\"\"two "
                "words\"\"\"");
}

// What a copy packaged as a Debian package is offered: written as such and
// handed to the system without installer arguments.
TEST_F(Install, DebianPackageIsHandedToTheSystemWithoutArguments) {
  // The first member's name as plain ar and as GNU ar write it.
  for (std::string name : {"debian-binary   ", "debian-binary/  "}) {
    // Both rounds share one fixture, and expect_hand_off() compares the complete event list, so
    // the first round's records must go.
    system.events.clear();
    system.starts.clear();
    const std::string bytes =
        "!<arch>\n" + name + "0           0     0     100644  4         `\n2.0\n";
    auto r = record();
    r.startup_arguments = {"--flag"};
    expect_hand_off(r, bytes);
    ASSERT_EQ(system.starts.size(), 1u);
    EXPECT_EQ(system.starts[0].file.filename(), "Vurn-0.2.7-installer.deb");
    EXPECT_EQ(system.starts[0].parameters, "");
    EXPECT_EQ(vurn::test::read_file(system.starts[0].file), bytes);
  }
}

TEST_F(Install, ZipGivesItsFirstTopLevelInstaller) {
  auto r = record();
  r.startup_arguments = {"C:\\My Files\\"};
  expect_hand_off(r, make_zip({{"readme.txt", "r"}, {"setup.exe", "MZ inside"}}));
  auto dir = updater_dir();
  ASSERT_EQ(system.starts.size(), 1u);
  EXPECT_EQ(system.starts[0].file, dir / "setup.exe");
  EXPECT_EQ(system.starts[0].parameters, "/P /R /UPDATE /ARGS \"C:\\My Files\\\\\"");
}

TEST_F(Install, ZipWithBothKindsTakesWhicheverIsListedFirst) {
  expect_hand_off(record(), make_zip({{"a.msi", "msi"}, {"b.exe", "MZ"}}));
  auto dir = updater_dir();
  fs::path first;
  // Directory order is up to the file system, so the test reads the first entry itself instead of
  // assuming that a.msi or b.exe comes first.
  for (const auto& e : fs::directory_iterator(dir)) {
    first = e.path();
    break;
  }
  ASSERT_EQ(system.starts.size(), 1u);
  if (first.extension() == ".exe")
    EXPECT_EQ(system.starts[0].file, first);
  else
    EXPECT_TRUE(system.starts[0].parameters.starts_with("/i \"" + first.string() + "\""));
}

TEST_F(Install, FailuresLeaveTheProgramRunning) {
  // The last two archives do hold an installer, but one lies in a subdirectory and the other has
  // an upper-case extension; neither is accepted.
  const std::pair<std::string, std::string> cases[] = {
      {"", "invalid updater binary format"},
      {"ELF", "invalid updater binary format"},
      // An ar archive that is no Debian package.
      {"!<arch>\nlibfoo.o/       0           0     0     100644  4         `\n",
       "invalid updater binary format"},
      {"!<arch>\ndebian-binaryX  ", "invalid updater binary format"},
      {make_zip({{"sub/setup.exe", "MZ"}}),
       "binary for the current target not found in the archive"},
      {make_zip({{"SETUP.EXE", "MZ"}}), "binary for the current target not found in the archive"},
  };
  for (const auto& [bytes, error] : cases) {
    auto result = vurn::update::install_update(record(), bytes, environment());
    ASSERT_FALSE(result) << error;
    EXPECT_EQ(result.error(), error);
  }
  EXPECT_TRUE(system.events.empty());
  // No directory is made for bytes that are no package: only the two archives made one.
  EXPECT_EQ(std::distance(fs::directory_iterator(temp.path()), fs::directory_iterator()), 2);

  // The parent directory does not exist, so making the updater directory fails. Only the fixed
  // part of the text is compared, as the message and number depend on the system.
  system.temp = temp / "missing";
  auto no_temp = vurn::update::install_update(record(), "MZ", environment());
  ASSERT_FALSE(no_temp);
  EXPECT_NE(no_temp.error().find("(os error "), std::string::npos) << no_temp.error();
}

// The system may say that the installer could not be started; the program
// then keeps running and reports it.
TEST_F(Install, AStartTheSystemRefusesIsReturned) {
  system.start_error = "no application is set to open this file";
  auto result = vurn::update::install_update(record(), "MZ", environment());
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "no application is set to open this file");
  // The attempt is recorded, but neither the hook nor the exit follows it.
  EXPECT_EQ(system.events, std::vector<std::string>{"start"});
}

TEST(FreshDirectory, NewEachTimeOwnerOnly) {
  TempDir temp;
  std::set<fs::path> made;
  for (int i = 0; i < 20; ++i) {
    auto dir = vurn::update::create_fresh_directory(temp.path(), "Vurn-1.0.0-updater-");
    ASSERT_TRUE(dir) << dir.error();
    // insert() reports false for a path already in the set, so a repeated name fails here.
    EXPECT_TRUE(made.insert(*dir).second);
    EXPECT_TRUE(fs::is_empty(*dir));
    // The mask drops bits such as set-group-ID, which a directory can inherit from its parent, and
    // leaves the plain permissions, 0700.
    EXPECT_EQ(fs::status(*dir).permissions() & fs::perms::all, fs::perms::owner_all);
  }
}

}  // namespace
