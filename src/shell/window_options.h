// What the core asks a backend to build: one window with one web view.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "shell/geometry.h"

namespace vurn::shell {

enum class Navigation { allow, refuse };

// Consulted for top-level navigations of the web view, each redirect step
// included; never for frames. Refusing may hand the URL to the system.
using NavigationHook = std::function<Navigation(std::string_view url)>;

struct WindowOptions {
  std::string label;
  std::string url;  // an absolute URL, already parsed and serialised
  std::string title;
  LogicalSize inner_size;
  LogicalSize min_inner_size;
  NavigationHook navigation_hook;  // may be empty: everything is allowed
  // Engine content rules (JSON) that stop refused top-level loads before
  // their request is sent; the backend then consults the hook for them.
  std::string top_frame_rules;
};

}  // namespace vurn::shell
