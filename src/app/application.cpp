/*
 * Drives the program from start to end: run() initialises the facilities, then the platform, then
 * blocks in the event loop and ends through finish(). While the loop runs, the platform's window
 * and page events come in through the on_... methods, which pass them to the facilities in
 * registration order and to the bridge where pages are concerned. The windows and the document
 * counters are both keyed by window label and share windows_mutex_; the page-load callbacks are
 * kept without a lock.
 */
#include "app/application.h"

#include "app/main_window.h"
#include "app/startup_failure.h"
#include "state/data_locations.h"
#include "shell/webview_environment.h"

namespace vurn::app {

// The bridge is built from settings_, since the parameter has been moved from by then. This relies
// on settings_ and commands_ being declared before bridge_.
Application::Application(CompiledSettings settings, std::unique_ptr<shell::Platform> platform)
    : settings_(std::move(settings)),
      platform_(std::move(platform)),
      bridge_(settings_.access_policy, commands_) {}

Application::~Application() = default;

// The facility is moved into the list last, because the pointer is empty afterwards and both
// registrations still need it.
void Application::add_facility(std::unique_ptr<bridge::Facility> facility) {
  commands_.add_plugin(facility->name());
  facility->add_commands(commands_);
  facilities_.push_back(std::move(facility));
}

std::vector<std::string_view> Application::facility_names() const {
  std::vector<std::string_view> names;
  for (const auto& f : facilities_) names.push_back(f->name());
  return names;
}

Result<int> Application::run() {
  // The first failure ends the run before the platform is initialised, and finish() is skipped, so
  // no exit hook is called.
  for (auto& f : facilities_)
    if (auto ok = f->init(); !ok) return fail(ok.error());

  shell::EngineEnvironment environment;
  // A missing directory is not fatal: the folder keeps its default value.
  if (auto dir = local_data_dir()) environment.user_data_folder = *dir;
  environment.webview = shell::webview_settings();
  environment.extra_trusted_cert_pem = settings_.extra_trusted_cert_pem;
  environment.trusted_host = settings_.service.host;
  environment.default_icon_rgba = settings_.default_icon_rgba;
  environment.default_icon_size = default_icon_size;
  environment.program_class = settings_.identity.identifier;
  environment.application_name = settings_.identity.product_name;
  environment.top_frame_rules = main_window_rules(settings_);
  if (auto ok = platform_->init(environment); !ok) return fail(ok.error());

  int code = platform_->run(*this);
  // May change the code: with a restart requested, a loop that ended with 3 still returns 0.
  finish(code);
  return code;
}

void Application::finish(int& code) {
  each_facility([](bridge::Facility& f) { f.on_exit(); });
  run_pre_exit_hook();
  // Comes after the exit hooks, so the new process is not started until they have returned.
  if (restart_requested_) {
    // A failed relaunch changes nothing: the program still ends with 0.
    (void)system().spawn_self(system().startup_arguments());
    code = 0;
  }
}

Result<std::shared_ptr<shell::Window>> Application::create_window(
    const shell::WindowOptions& options) {
  auto window = platform_->create_window(options);
  if (!window) return fail(window.error());
  {
    // The window is entered before the facilities hear of it, so their hooks can find it by label.
    // The lock ends with this block because window() takes the same non-recursive mutex.
    std::lock_guard lock(windows_mutex_);
    windows_[options.label] = *window;
  }
  on_window_created(**window);
  // Windows are visible once created, whether or not a facility showed them.
  if (auto visible = (*window)->is_visible(); visible && !*visible) {
    (void)(*window)->show();
    (void)(*window)->focus();
  }
  return window;
}

// Returns a shared pointer, so the window stays alive for the caller even if it leaves the table
// meanwhile; null for an unknown label.
std::shared_ptr<shell::Window> Application::window(std::string_view label) const {
  std::lock_guard lock(windows_mutex_);
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<shell::Window>> Application::windows() const {
  std::lock_guard lock(windows_mutex_);
  std::vector<std::shared_ptr<shell::Window>> out;
  for (const auto& [label, w] : windows_) out.push_back(w);
  return out;
}

Result<std::filesystem::path> Application::config_dir() {
  return state::config_dir(system(), settings_.identity.identifier);
}

Result<std::filesystem::path> Application::local_data_dir() {
  return state::local_data_dir(system(), settings_.identity.identifier);
}

// The task holds the application alive until it has run. If the loop no longer takes tasks, the
// shut-down happens right here on the calling thread.
void Application::exit(int code) {
  auto self = shared_from_this();
  if (!post([self, code] { self->platform_->quit(code); })) shut_down_directly(code);
}

void Application::restart() {
  // Set before exit(), since finish() reads it and may run during that call.
  restart_requested_ = true;
  exit(0);
}

void Application::shut_down_directly(int code) {
  finish(code);
  system().exit_process(code);
}

void Application::run_pre_exit_hook() {
  // Reached from finish() and from callers outside, but the hooks run once; a second caller
  // meanwhile waits for them. A hook must not call this method itself, or it would wait for its
  // own end.
  std::call_once(pre_exit_once_,
                 [this] { each_facility([](bridge::Facility& f) { f.on_pre_exit(); }); });
}

void Application::on_loop_started() {
  if (auto ok = setup_(*this); !ok) stop_setup_failed(ok.error());
}

std::vector<std::string> Application::page_scripts() {
  std::vector<std::string> scripts;
  if (auto bridge = bridge_.page_script(); !bridge.empty()) scripts.push_back(std::move(bridge));
  for (const auto& f : facilities_)
    for (auto& s : f->page_scripts()) scripts.push_back(std::move(s));
  return scripts;
}

void Application::on_window_created(shell::Window& window) {
  each_facility([&](bridge::Facility& f) { f.on_window_created(window); });
}

void Application::on_window_moved(shell::Window& window, shell::PhysicalPosition position) {
  each_facility([&](bridge::Facility& f) { f.on_window_moved(window, position); });
}

void Application::on_window_resized(shell::Window& window, shell::PhysicalSize size) {
  each_facility([&](bridge::Facility& f) { f.on_window_resized(window, size); });
}

void Application::on_close_requested(shell::Window& window) {
  each_facility([&](bridge::Facility& f) { f.on_close_requested(window); });
}

void Application::on_window_destroyed(shell::Window& window) {
  // Advances the count before page_gone(), so a number noted for the old page has stopped matching
  // by then.
  next_document(window.label());
  bridge_.page_gone(window.label());
  // The window is still in the table here, so hooks can look it up by label.
  each_facility([&](bridge::Facility& f) { f.on_window_destroyed(window); });
  std::shared_ptr<shell::Window> gone;
  bool last = false;
  {
    std::lock_guard lock(windows_mutex_);
    if (auto it = windows_.find(window.label()); it != windows_.end()) {
      gone = std::move(it->second);
      windows_.erase(it);
    }
    last = windows_.empty();
  }
  // The backend is still inside the window's own destroy handler: release
  // the window once that has returned.
  post([gone = std::move(gone)] {});
  // The application exits when its last window has been closed.
  if (last) platform_->quit(0);
}

// 0 means no document has started under this label. The first gives 1, a reload 2 and closing the
// window 3; entries are not erased, so a later window with that label goes on from 3.
std::uint64_t Application::document_generation(std::string_view label) const {
  std::lock_guard lock(windows_mutex_);
  auto it = documents_.find(label);
  return it == documents_.end() ? 0 : it->second;
}

void Application::next_document(std::string_view label) {
  std::lock_guard lock(windows_mutex_);
  auto it = documents_.find(label);
  if (it == documents_.end())
    documents_.emplace(std::string(label), 1);
  else
    ++it->second;
}

void Application::when_page_loaded(std::string_view label, std::function<void()> callback) {
  page_load_waiters_.emplace(std::string(label), std::move(callback));
}

void Application::on_document_started(shell::Window& window) {
  next_document(window.label());
  bridge_.page_gone(window.label());
  each_facility([&](bridge::Facility& f) { f.on_document_started(window); });
}

void Application::on_page_loaded(shell::Window& window) {
  auto [first, last] = page_load_waiters_.equal_range(window.label());
  std::vector<std::function<void()>> waiting;
  // The callbacks are moved out and erased before the first one runs, so one that calls
  // when_page_loaded() again waits for the next load and cannot disturb this loop.
  for (auto it = first; it != last; ++it) waiting.push_back(std::move(it->second));
  page_load_waiters_.erase(first, last);
  for (auto& callback : waiting) callback();
}

void Application::on_page_call(shell::Window* window, shell::PageCall call) {
  // Swaps the raw pointer for the table's shared one; the result is null for a call without a
  // window or from one no longer listed.
  bridge_.handle(shared_from_this(), window ? this->window(window->label()) : nullptr,
                 std::move(call));
}

}  // namespace vurn::app
