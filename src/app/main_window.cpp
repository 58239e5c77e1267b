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

  shell::WindowSpec spec;
  spec.label = std::string(main_window_label);
  spec.url = url->href;
  spec.title = "Vurn";
  spec.inner_size = {1280, 860};
  spec.min_inner_size = {760, 480};
  spec.navigation_hook = policy::make_navigation_hook(std::move(for_navigation));
  spec.top_frame_rules = policy::top_frame_content_rules(app->settings().service.host);

  auto window = app->create_window(spec);
  if (!window) return fail(window.error());
  return {};
}

}  // namespace vurn::app
