#include "app/main_window.h"

#include "app/startup_failure.h"
#include "codec/url.h"
#include "policy/navigation.h"
#include "policy/top_frame_rules.h"
#include "update/startup_flow.h"

namespace vurn::app {

Result<void> setup_main_window(const AppHandle& app) {
  AppHandle for_update = app;
  AppHandle for_navigation = app;

  update::start_startup_update(for_update);

  auto url = codec::parse_url(app->settings().service.dashboard_url());
  if (!url) stop_app_url_invalid(url.error());

  shell::WindowOptions options;
  options.label = std::string(main_window_label);
  options.url = url->href;
  options.title = "Vurn";
  options.inner_size = {1280, 860};
  options.min_inner_size = {760, 480};
  options.navigation_hook = policy::make_navigation_hook(std::move(for_navigation));
  options.top_frame_rules = policy::top_frame_content_rules(app->settings().service.host);

  auto window = app->create_window(options);
  if (!window) return fail(window.error());
  return {};
}

}  // namespace vurn::app
