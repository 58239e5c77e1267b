#include "app/main_window.h"

#include <chrono>

#include "app/startup_failure.h"
#include "codec/url.h"
#include "policy/navigation.h"
#include "policy/top_frame_rules.h"
#include "runtime/heap.h"
#include "runtime/oneshot.h"
#include "runtime/task_runtime.h"
#include "update/startup_flow.h"

namespace vurn::app {
namespace {

// How long the start-up check waits at most for the main window's first page
// before it asks the update feed anyway.
constexpr std::chrono::seconds check_waits_for_window{5};

void start_startup_update(Application& app, const MainWindowServices& services) {
  // The check's request waits until the main window has loaded its first
  // page: loading the network libraries, the TLS handshake and the system
  // certificate store would otherwise compete with the window's own start
  // (about 60 ms of it on two cores).
  auto [shown, shown_or_gone] = runtime::oneshot<bool>();
  app.when_page_loaded(main_window_label, [sender = shown] { sender.send(true); });
  // The task holds the application: it may still wait on the network when
  // the loop ends.
  runtime::TaskRuntime::shared().spawn([self = app.shared_from_this(), &dialogs = services.dialogs,
                                        &updater = services.updater,
                                        waited = std::move(shown_or_gone)]() mutable {
    std::move(waited).wait_for(check_waits_for_window);
    update::run_startup_update(updater, {.ask =
                                             [&dialogs](shell::MessageRequest request) {
                                               return dialogs.ask(std::move(request));
                                             },
                                         .restart = [self] { self->restart(); }});
    // The check's connection (TLS state, the system's certificate
    // store) freed about 2 MiB the program would otherwise keep.
    runtime::release_free_memory();
  });
}

}  // namespace

Result<void> setup_main_window(Application& app, const MainWindowServices& services) {
  start_startup_update(app, services);

  auto url = codec::parse_url(app.settings().service.dashboard_url());
  if (!url) stop_app_url_invalid(url.error());

  shell::WindowOptions options;
  options.label = std::string(main_window_label);
  options.url = url->href;
  options.title = "Vurn";
  options.inner_size = {1280, 860};
  options.min_inner_size = {760, 480};
  options.navigation_hook = policy::make_navigation_hook(
      app.settings().service.host, [&opener = services.opener](std::string_view target) {
        return opener.launch_in_system_browser(target);
      });
  options.top_frame_rules = main_window_rules(app.settings());

  auto window = app.create_window(options);
  if (!window) return fail(window.error());
  return {};
}

std::string main_window_rules(const CompiledSettings& settings) {
  return policy::top_frame_content_rules(settings.service.host);
}

}  // namespace vurn::app
