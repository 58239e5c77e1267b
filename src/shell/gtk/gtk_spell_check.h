// Spell-checking in the user's languages, as the locale names them.
#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <vector>

namespace vurn::shell::gtk {

// The spell-checking languages ("en_US", "de") of a locale's language names
// as GLib lists them ("en_US.UTF-8", "en_US", "en", "C"): encodings and
// modifiers dropped, the C locale left out, each once, in order.
std::vector<std::string> spell_checking_languages(const char* const* language_names);

// Turns spell-checking on for every web view of `context`, in the user's
// languages; dictionaries that are not installed are left out by the engine.
void enable_spell_checking(WebKitWebContext* context);

}  // namespace vurn::shell::gtk
