/*
 * Turns one key press into a browser command, or into none. The modifier state is cut down to the
 * modifiers that count and the key is lowered, then the key picks a case that compares the
 * modifiers exactly. Nothing is kept between calls, so the caller passes in whether the find bar
 * is open.
 */
#include "shell/gtk/gtk_shortcuts.h"

#include <gtk/gtk.h>

namespace vurn::shell::gtk {

std::optional<Shortcut> shortcut_for(guint keyval, GdkModifierType state, bool find_open) {
  // Caps Lock and Num Lock drop out here, so Ctrl+F matches with either on; Ctrl+Alt+F keeps both
  // its bits and matches nothing.
  auto mods = state & gtk_accelerator_get_default_mod_mask();
  constexpr auto none = static_cast<GdkModifierType>(0);
  constexpr auto ctrl = GDK_CONTROL_MASK;
  constexpr auto shift = GDK_SHIFT_MASK;
  constexpr auto ctrl_shift = static_cast<GdkModifierType>(GDK_CONTROL_MASK | GDK_SHIFT_MASK);
  constexpr auto alt = GDK_MOD1_MASK;
  // Ctrl+Shift+R arrives as R; lowered, it shares a case with Ctrl+R and only the Shift bit in
  // mods separates them.
  guint key = gdk_keyval_to_lower(keyval);

  switch (key) {
    case GDK_KEY_F5:
      if (mods == none) return Shortcut::reload;
      if (mods == ctrl || mods == shift) return Shortcut::reload_from_origin;
      break;
    case GDK_KEY_r:
      if (mods == ctrl) return Shortcut::reload;
      if (mods == ctrl_shift) return Shortcut::reload_from_origin;
      break;
    case GDK_KEY_f:
      if (mods == ctrl) return Shortcut::find;
      break;
    case GDK_KEY_F3:
      if (mods == none) return Shortcut::find_next;
      if (mods == shift) return Shortcut::find_previous;
      break;
    case GDK_KEY_g:
      if (mods == ctrl) return Shortcut::find_next;
      if (mods == ctrl_shift) return Shortcut::find_previous;
      break;
    case GDK_KEY_Escape:
      if (mods == none && find_open) return Shortcut::close_find;
      break;
    case GDK_KEY_p:
      if (mods == ctrl) return Shortcut::print;
      break;
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
      if (mods == alt) return Shortcut::back;
      break;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right:
      if (mods == alt) return Shortcut::forward;
      break;
    case GDK_KEY_Back:
      if (mods == none) return Shortcut::back;
      break;
    case GDK_KEY_Forward:
      if (mods == none) return Shortcut::forward;
      break;
    default:
      break;
  }
  return std::nullopt;
}

}  // namespace vurn::shell::gtk
