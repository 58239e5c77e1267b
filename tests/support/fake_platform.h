// A platform backend without a display, for unit tests of the core: posted
// tasks run when the test drains them, windows are plain records, the system
// records what it was asked to do and exit_process throws ProcessExited, so a
// test sees the exit instead of ending.
#pragma once

#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "shell/platform.h"

namespace vurn::test {

// Getters read the plain fields through query() and setters go through act(), so `failing` can
// stop either kind. Tests may also set the fields directly, which leaves no entry in `log`.
class FakeWindow : public shell::Window {
 public:
  explicit FakeWindow(std::string label) : label_(std::move(label)) {}

  const std::string& label() const override { return label_; }
  Result<shell::PhysicalSize> inner_size() override { return query("inner_size", size); }
  Result<shell::PhysicalPosition> outer_position() override {
    return query("outer_position", position);
  }
  Result<double> scale_factor() override { return query("scale_factor", scale); }
  Result<bool> is_maximized() override { return query("is_maximized", maximized); }
  Result<bool> is_minimized() override { return query("is_minimized", minimized); }
  Result<bool> is_visible() override { return query("is_visible", visible); }
  Result<bool> is_decorated() override { return query("is_decorated", decorated); }
  Result<bool> is_fullscreen() override { return query("is_fullscreen", fullscreen); }
  Result<void> set_outer_position(shell::PhysicalPosition p) override {
    if (auto ok = act("set_outer_position", "position"); !ok) return ok;
    position = p;
    // The new position is stored before on_move runs, so a handler that asks for outer_position()
    // sees the move already made.
    if (on_move) on_move();
    return {};
  }
  Result<void> set_inner_size(shell::PhysicalSize s) override {
    if (auto ok = act("set_inner_size", "size"); !ok) return ok;
    size = s;
    return {};
  }
  Result<void> set_decorated(bool d) override {
    if (auto ok = act("set_decorated", "decorated"); !ok) return ok;
    decorated = d;
    return {};
  }
  Result<void> set_fullscreen(bool f) override {
    if (auto ok = act("set_fullscreen", "fullscreen"); !ok) return ok;
    fullscreen = f;
    return {};
  }
  // Only the flag changes: size and position keep their values, so a test that needs the bounds of
  // a maximized window sets them itself.
  Result<void> maximize() override {
    if (auto ok = act("maximize", "maximize"); !ok) return ok;
    maximized = true;
    return {};
  }
  Result<void> show() override {
    if (auto ok = act("show", "show"); !ok) return ok;
    visible = true;
    return {};
  }
  // No focus state is kept; a successful call shows only as a log entry.
  Result<void> focus() override { return act("focus", "focus"); }
  // Scripts are recorded and not run. They bypass act(), so they neither appear in `log` nor can
  // be made to fail.
  void execute_script(std::string_view script) override { scripts.emplace_back(script); }
  int webview_count() const override { return webviews; }

  shell::PhysicalSize size{1280, 860};
  shell::PhysicalPosition position{0, 0};
  double scale = 1.0;
  bool maximized = false, minimized = false, visible = false, decorated = true, fullscreen = false;
  int webviews = 1;
  // Setters in the order called ("position", "size", ...).
  std::vector<std::string> log;
  std::vector<std::string> scripts;
  // The one operation that fails, by method name ("is_minimized", ...).
  std::string failing;
  // Runs inside set_outer_position, as a shell raises its move event there.
  std::function<void()> on_move;

 private:
  // Reads are not logged. With `failing` set to "scale_factor", scale_factor() gives the error
  // "scale_factor failed" and the other queries still answer.
  template <class T>
  Result<T> query(std::string_view name, T value) {
    if (failing == name) return fail(std::string(name) + " failed");
    return value;
  }
  // `name` is the method name that `failing` is compared with, `entry` the shorter word for the
  // log: set_inner_size logs "size". The check comes before the log entry, and callers change
  // their field only after success, so a failed setter leaves both log and state as they were.
  Result<void> act(std::string_view name, std::string entry) {
    if (failing == name) return fail(std::string(name) + " failed");
    log.push_back(std::move(entry));
    return {};
  }

  std::string label_;
};

// Not derived from std::exception, so a handler for that type lets it pass on towards the test.
struct ProcessExited {
  int code;
};

struct InstallerStart {
  std::filesystem::path file;
  std::string parameters;
};

// Requests to open, install, spawn or exit are recorded under the mutex. The folders and
// replace_error are read without it, so set them before another thread uses the system.
class FakeSystem : public shell::System {
 public:
  Result<std::filesystem::path> roaming_data_folder() override {
    // An empty path stands for a folder the system cannot give, which is how a new FakeSystem
    // starts until the test sets one.
    if (config.empty()) return fail("no configuration folder");
    return config;
  }
  Result<std::filesystem::path> local_data_folder() override {
    if (data.empty()) return fail("no data folder");
    return data;
  }
  std::filesystem::path temp_folder() override { return temp; }
  Result<void> replace_file(const std::filesystem::path& file, std::string_view contents) override {
    // Refusing before the file is opened leaves its old contents in place. Otherwise the file is
    // overwritten directly, and its folder must already exist, since ofstream creates none.
    if (!replace_error.empty()) return fail(replace_error);
    std::ofstream out(file, std::ios::binary);
    out << contents;
    if (!out) return fail("cannot write " + file.string());
    return {};
  }
  Result<void> open_with_system(std::string_view target,
                                std::optional<std::string_view> application) override {
    std::lock_guard lock(mutex);
    // Recorded before the error check, so `opened` holds failed attempts too. Target "a" with
    // application "b" is kept as "a with b".
    opened.emplace_back(std::string(target) +
                        (application ? " with " + std::string(*application) : ""));
    if (!open_error.empty()) return fail(open_error);
    return {};
  }
  Result<void> start_installer(const std::filesystem::path& file,
                               std::string_view parameters) override {
    std::lock_guard lock(mutex);
    // The attempt is recorded even when start_error makes it fail, so a test can compare its place
    // in `events` with that of an exit.
    events.push_back("start");
    starts.push_back({file, std::string(parameters)});
    if (start_error) return fail(*start_error);
    return {};
  }
  Result<std::filesystem::path> executable_path() override { return executable; }
  std::vector<std::string> startup_arguments() override { return arguments; }
  Result<void> spawn_self(const std::vector<std::string>& args) override {
    std::lock_guard lock(mutex);
    spawned.push_back(args);
    return {};
  }
  // The event is recorded first, so a test that catches ProcessExited with code 0 finds "exit 0"
  // in `events`. The throw also keeps the noreturn promise: control does not come back to the
  // caller.
  [[noreturn]] void exit_process(int code) override {
    {
      std::lock_guard lock(mutex);
      events.push_back("exit " + std::to_string(code));
    }
    throw ProcessExited{code};
  }

  // A test that reads the records while another thread may still add to them must hold this as
  // well.
  std::mutex mutex;
  std::filesystem::path config, data, temp = "/tmp";
  Result<std::filesystem::path> executable = std::filesystem::path("/opt/vurn/vurn-desktop");
  std::vector<std::string> arguments;
  std::string open_error, replace_error;
  // The error start_installer reports, if any.
  std::optional<std::string> start_error;
  std::vector<std::string> opened;
  std::vector<InstallerStart> starts;
  // "start" and "exit <code>" in order; tests add their own (e.g. hooks).
  std::vector<std::string> events;
  std::vector<std::vector<std::string>> spawned;
};

// There is no lock here, so requests and completions must be touched by one thread at a time. A
// file request and its completion are pushed in the same call and share an index as long as the
// test removes neither.
class FakeDialogs : public shell::Dialogs {
 public:
  void show_message(shell::MessageRequest request, shell::MessageCompletion done) override {
    messages.push_back(std::move(request));
    // `answer` wins over `drop_messages`, and its completion runs before show_message returns.
    // Both cases record the request but keep no completion, so indexes in `messages` and
    // `message_completions` can differ.
    if (answer) return done(*answer);
    if (drop_messages) return;
    message_completions.push_back(std::move(done));
  }
  void expect_file_dialog() override { file_dialog_steps.push_back("expect"); }
  void prepare_file_dialog(const shell::FileDialogRequest& request) override {
    file_dialog_steps.push_back("prepare");
    prepared_file_dialogs.push_back(request);
  }
  void show_file_dialog(shell::FileDialogRequest request, shell::FileCompletion done) override {
    file_dialog_steps.push_back("show");
    file_dialogs.push_back(std::move(request));
    // The test calls this completion itself; until it is cleared it keeps alive whatever it has
    // captured.
    file_completions.push_back(std::move(done));
  }
  std::vector<shell::MessageRequest> messages;
  // Message boxes are kept for the test to answer, unless `answer` answers
  // them at once or `drop_messages` drops them as boxes that cannot be shown.
  std::optional<shell::MessageAnswer> answer;
  bool drop_messages = false;
  std::vector<shell::MessageCompletion> message_completions;
  std::vector<shell::FileDialogRequest> file_dialogs;
  std::vector<shell::FileCompletion> file_completions;
  std::vector<std::string> file_dialog_steps;  // "expect", "prepare" and "show" in order
  std::vector<shell::FileDialogRequest> prepared_file_dialogs;
};

// The event loop is the test itself: post() queues, drain() runs the queue
// on the calling thread.
class FakePlatform : public shell::Platform {
 public:
  Result<void> init(const shell::EngineEnvironment& environment) override {
    // Kept even when init_error makes the call fail, so a test can check what was passed.
    this->environment = environment;
    if (!init_error.empty()) return fail(init_error);
    return {};
  }
  // The loop polls the queue without sleeping until a task calls quit(). That task still runs to
  // its end, but tasks queued behind it stay in the queue. `running` is a plain bool, so quit()
  // belongs on the thread that runs the loop.
  int run(shell::Host& host) override {
    this->host = &host;
    host.on_loop_started();
    running = true;
    while (running) drain_once();
    return exit_code;
  }
  void quit(int code) override {
    exit_code = code;
    running = false;
  }
  bool post(std::function<void()> task) override {
    std::lock_guard lock(mutex);
    // Once `closed` is set the task is refused, and false tells the caller that it will not run.
    if (closed) return false;
    tasks.push_back(std::move(task));
    return true;
  }
  bool on_main_thread() const override { return std::this_thread::get_id() == main_thread; }
  Result<std::shared_ptr<shell::Window>> create_window(
      const shell::WindowOptions& options) override {
    // Recorded before the error check, so `requested_windows` can be longer than `created`.
    requested_windows.push_back(options);
    if (!window_error.empty()) return fail(window_error);
    auto window = std::make_shared<FakeWindow>(options.label);
    created.push_back(window);
    return std::shared_ptr<shell::Window>(window);
  }
  std::vector<shell::Monitor> monitors() override { return monitor_list; }
  shell::Dialogs& dialogs() override { return fake_dialogs; }
  shell::System& system() override { return fake_system; }

  // Runs queued tasks until none is left.
  void drain() {
    // Tasks posted by a running task are run as well, so a task that always posts another would
    // keep this from returning.
    while (drain_once()) {
    }
  }

  shell::Host* host = nullptr;
  // The thread that made the platform plays the main loop.
  const std::thread::id main_thread = std::this_thread::get_id();
  shell::EngineEnvironment environment;
  std::string init_error, window_error;
  std::vector<shell::WindowOptions> requested_windows;
  std::vector<std::shared_ptr<FakeWindow>> created;
  std::vector<shell::Monitor> monitor_list{{{0, 0}, {1920, 1080}, 1.0}};
  FakeDialogs fake_dialogs;
  FakeSystem fake_system;
  bool running = false;
  bool closed = false;
  int exit_code = 0;

 private:
  // The task is taken off the queue and the lock released before it runs: a task may call post(),
  // which takes the same non-recursive mutex and would deadlock. If the task throws, as
  // exit_process does, it is already gone and the next drain goes on with the one after it.
  bool drain_once() {
    std::function<void()> task;
    {
      std::lock_guard lock(mutex);
      if (tasks.empty()) return false;
      task = std::move(tasks.front());
      tasks.pop_front();
    }
    task();
    return true;
  }
  std::mutex mutex;
  std::deque<std::function<void()>> tasks;
};

}  // namespace vurn::test
