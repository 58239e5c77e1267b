// The browser's shortcut keys of the window: which key does what.
#pragma once

#include <gdk/gdk.h>

#include <optional>

namespace vurn::shell::gtk {

enum class Shortcut {
  reload,              // F5, Ctrl+R
  reload_from_origin,  // Ctrl+Shift+R, Ctrl+F5, Shift+F5: bypassing the cache
  find,                // Ctrl+F
  find_next,           // F3, Ctrl+G
  find_previous,       // Shift+F3, Ctrl+Shift+G
  close_find,          // Esc, while the find bar is open
  print,               // Ctrl+P
  back,                // Alt+Left, the Back key
  forward,             // Alt+Right, the Forward key
};

// The shortcut of a key press, if it is one. `keyval` as GDK reports it
// (Shift gives upper-case letters); `state` the modifier state.
std::optional<Shortcut> shortcut_for(guint keyval, GdkModifierType state, bool find_open);

}  // namespace vurn::shell::gtk
