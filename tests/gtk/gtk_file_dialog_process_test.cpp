#include "shell/gtk/gtk_file_dialog_process.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>

#include "gtk_test_support.h"
#include "shell/gtk/file_dialog_messages.h"

namespace vurn::shell::gtk {
namespace {

namespace fs = std::filesystem;
using Chosen = std::optional<std::vector<FileLocation>>;

// What became of a request's completion: called (with what), or dropped.
struct Outcome {
  bool called = false;
  Chosen chosen;
  std::weak_ptr<int> alive;
  bool settled() const { return called || alive.expired(); }
};

FileCompletion record(Outcome& outcome) {
  auto token = std::make_shared<int>();
  outcome.alive = token;
  return [&outcome, token](Chosen chosen) {
    outcome.called = true;
    outcome.chosen = std::move(chosen);
  };
}

using test::run_until;

class FileDialogProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("vurn-file-dialog-process-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A stand-in helper: a shell script with `body`.
  fs::path helper(const std::string& body) {
    fs::path path = dir_ / "helper.sh";
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(path, fs::perms::owner_all);
    return path;
  }

  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Shows `request` through `helper_path`; returns what standard error got.
  std::string show(const fs::path& helper_path, Outcome& outcome,
                   const FileDialogRequest& request = save_request()) {
    testing::internal::CaptureStderr();
    show_file_dialog_process(helper_path, request, record(outcome));
    bool settled = run_until([&] { return outcome.settled(); });
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(settled) << "neither answered nor dropped";
    return errors;
  }

  static FileDialogRequest save_request() {
    FileDialogRequest request;
    request.kind = FileDialogKind::save;
    request.suggested_name = "report";
    request.filters = {{"TXT", {"txt"}}};
    request.default_extension = "txt";
    return request;
  }

  fs::path dir_;
};

TEST_F(FileDialogProcess, TheHelperGetsTheRequestAndItsAnswerCompletesIt) {
  fs::path received = dir_ / "request.txt";
  Outcome outcome;
  std::string errors = show(helper("read line; printf '%s\\n' \"$line\" > '" + received.string() +
                                   "'; echo '{\"chosen\": [{\"path\": \"/tmp/caf%E9.txt\"}]}'"),
                            outcome);
  EXPECT_EQ(errors, "");
  ASSERT_TRUE(outcome.called);
  ASSERT_TRUE(outcome.chosen);
  ASSERT_EQ(outcome.chosen->size(), 1u);
  EXPECT_EQ(outcome.chosen->front().path, fs::path("/tmp/caf\xE9.txt"));
  EXPECT_EQ(read(received), *encode_file_dialog_request(save_request()));
}

TEST_F(FileDialogProcess, CancellingInTheHelperAnswersCancelled) {
  Outcome outcome;
  show(helper("read line; echo '{\"chosen\": null}'"), outcome);
  ASSERT_TRUE(outcome.called);
  EXPECT_FALSE(outcome.chosen);
}

// A dialog that cannot be shown is answered as a cancel by the caller and
// leaves no line on standard error: the program writes only the lines it
// lists.
TEST_F(FileDialogProcess, AHelperThatFailsDropsTheRequestSilently) {
  const char* const cases[] = {
      "read line; exit 3", "kill -9 $$", "read line; echo 'Save File'",
      "read line; printf '%s' '{\"chosen\": null}'",  // no line end
  };
  for (const char* body : cases) {
    Outcome outcome;
    EXPECT_EQ(show(helper(body), outcome), "") << body;
    EXPECT_FALSE(outcome.called) << body;
  }
}

TEST_F(FileDialogProcess, AMissingHelperDropsTheRequestSilently) {
  Outcome outcome;
  EXPECT_EQ(show(dir_ / "no-such-helper", outcome), "");
  EXPECT_FALSE(outcome.called);
}

// A helper started ahead gets its request at once, to build the dialog, and
// shows it once the dialog is asked for with the same request; asked for
// another, it ends and a helper for that one answers.
TEST_F(FileDialogProcess, AHelperStartedAheadShowsTheDialogItWasStartedFor) {
  fs::path received = dir_ / "received";
  auto ahead = [&] {
    return start_file_dialog_process(
        helper("read line; printf '%s\\n' \"$line\" > '" + received.string() +
               "'; read show || exit 0; printf '%s\\n' \"$show\" >> '" + received.string() +
               "'; echo '{\"chosen\": null}'"),
        save_request());
  };
  const std::string request_line = *encode_file_dialog_request(save_request());

  auto run = ahead();
  ASSERT_TRUE(run_until([&] { return read(received) == request_line; }));
  Outcome outcome;
  show_file_dialog_process(dir_ / "not-started", save_request(), record(outcome), std::move(run));
  ASSERT_TRUE(run_until([&] { return outcome.settled(); }));
  EXPECT_TRUE(outcome.called);
  EXPECT_FALSE(outcome.chosen);
  EXPECT_EQ(read(received), request_line + "show\n");

  fs::remove(received);
  run = ahead();
  ASSERT_TRUE(run_until([&] { return fs::exists(received); }));
  auto other = save_request();
  other.suggested_name = "other";
  Outcome answered;
  show_file_dialog_process(
      helper("read line; read show; echo '{\"chosen\": [{\"path\": \"/o\"}]}'"), other,
      record(answered), std::move(run));
  ASSERT_TRUE(run_until([&] { return answered.settled(); }));
  ASSERT_TRUE(answered.called && answered.chosen);
  EXPECT_EQ(answered.chosen->front().path, fs::path("/o"));
  EXPECT_EQ(read(received), request_line);  // never shown
}

// A helper started before anyone knows what the dialog is for takes the
// first request it is given, whether it is running by then or still being
// started, then "show"; it takes no other request after that.
TEST_F(FileDialogProcess, AHelperStartedWithoutARequestTakesTheFirstOneGiven) {
  const std::string request_line = *encode_file_dialog_request(save_request());
  auto other = save_request();
  other.suggested_name = "other";
  for (bool running_first : {true, false}) {
    fs::path received = dir_ / "received";
    fs::remove(received);
    auto run = start_file_dialog_process(
        helper("read line; printf '%s\\n' \"$line\" > '" + received.string() +
               "'; read show; printf '%s\\n' \"$show\" >> '" + received.string() +
               "'; echo '{\"chosen\": null}'"));
    ASSERT_TRUE(run);
    if (running_first) ASSERT_TRUE(run_until([&] { return run->process != nullptr; }));
    EXPECT_TRUE(file_dialog_process_takes(run, save_request()));
    EXPECT_TRUE(file_dialog_process_takes(run, save_request()));
    EXPECT_FALSE(file_dialog_process_takes(run, other));
    Outcome outcome;
    show_file_dialog_process(dir_ / "not-started", save_request(), record(outcome), std::move(run));
    ASSERT_TRUE(run_until([&] { return outcome.settled(); }));
    EXPECT_TRUE(outcome.called) << "running first: " << running_first;
    EXPECT_EQ(read(received), request_line + "show\n");
  }
}

TEST_F(FileDialogProcess, AHelperStartedAheadEndsWhenDroppedUnasked) {
  fs::path ended = dir_ / "ended";
  auto run = start_file_dialog_process(
      helper("read line; read show || echo ended > '" + ended.string() + "'"), save_request());
  ASSERT_TRUE(run);
  ASSERT_TRUE(run_until([&] { return run->process != nullptr; }));
  run.reset();
  EXPECT_TRUE(run_until([&] { return read(ended) == "ended\n"; }));
}

// The helper's standard input closes when the program ends, however it ends,
// or when the program started it ahead of a dialog it then did not show:
// before the request, before "show", or with the dialog up.
TEST_F(FileDialogProcess, TheRealHelperEndsWhenItsInputCloses) {
  if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no display";
  const std::string request_line = *encode_file_dialog_request(save_request());
  for (const std::string& input_text : {request_line + "show\n", request_line, std::string()}) {
    const std::string asked = input_text.empty()               ? "nothing"
                              : input_text.ends_with("show\n") ? "shown"
                                                               : "request";
    const char* argv[] = {VURN_FILE_DIALOG_HELPER, nullptr};
    GError* error = nullptr;
    GSubprocess* helper = g_subprocess_newv(
        argv,
        GSubprocessFlags(G_SUBPROCESS_FLAGS_STDIN_PIPE | G_SUBPROCESS_FLAGS_STDOUT_PIPE |
                         G_SUBPROCESS_FLAGS_STDERR_PIPE),
        &error);
    ASSERT_TRUE(helper) << error->message;
    GOutputStream* input = g_subprocess_get_stdin_pipe(helper);
    ASSERT_TRUE(g_output_stream_write_all(input, input_text.data(), input_text.size(), nullptr,
                                          nullptr, nullptr));
    g_usleep(500 * 1000);  // the dialog comes up meanwhile, or not yet: it ends either way
    ASSERT_TRUE(g_subprocess_get_identifier(helper)) << "the helper ended with its input open";
    g_output_stream_close(input, nullptr, nullptr);

    bool ended = false;
    g_subprocess_wait_async(
        helper, nullptr,
        [](GObject*, GAsyncResult*, gpointer ended) { *static_cast<bool*>(ended) = true; }, &ended);
    EXPECT_TRUE(run_until([&] { return ended; }, std::chrono::seconds(10)));
    EXPECT_TRUE(g_subprocess_get_if_exited(helper));
    EXPECT_EQ(g_subprocess_get_exit_status(helper), 0) << "asked: " << asked;
    char errors[4096] = {};
    gsize got = 0;
    g_input_stream_read_all(g_subprocess_get_stderr_pipe(helper), errors, sizeof errors - 1, &got,
                            nullptr, nullptr);
    // GTK may warn about the desktop it runs in; the helper itself says nothing.
    std::string own_line = "\n" + std::string(file_dialog_helper_name) + ": ";
    EXPECT_EQ(("\n" + std::string(errors)).find(own_line), std::string::npos)
        << "asked: " << asked << ": " << errors;
    g_object_unref(helper);
  }
}

}  // namespace
}  // namespace vurn::shell::gtk
