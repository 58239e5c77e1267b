/*
 * Derives the spell-checking languages from the locale and hands them to the web context.
 */
#include "shell/gtk/gtk_spell_check.h"

#include <algorithm>
#include <string_view>

namespace vurn::shell::gtk {

std::vector<std::string> spell_checking_languages(const char* const* language_names) {
  std::vector<std::string> out;
  for (auto* name = language_names; name && *name; ++name) {
    std::string_view text(*name);
    // Cuts at the first mark: "de_DE.UTF-8@euro" gives "de_DE". With no mark, find_first_of
    // returns npos and the whole name stays.
    text = text.substr(0, text.find_first_of(".@"));
    if (text.empty() || text == "C" || text == "POSIX") continue;
    if (std::find(out.begin(), out.end(), text) == out.end()) out.emplace_back(text);
  }
  return out;
}

void enable_spell_checking(WebKitWebContext* context) {
  auto languages = spell_checking_languages(g_get_language_names());
  webkit_web_context_set_spell_checking_enabled(context, TRUE);
  if (languages.empty()) return;  // the C locale: the engine's default language
  // These pointers borrow from languages, which must stay unchanged until the call below; the list
  // ends with a null.
  std::vector<const gchar*> names;
  for (const auto& language : languages) names.push_back(language.c_str());
  names.push_back(nullptr);
  webkit_web_context_set_spell_checking_languages(context, names.data());
}

}  // namespace vurn::shell::gtk
