// The pure rules of the window's browser behaviour: shortcut keys, spell-
// checking languages, where downloads may come from, retry pauses and the
// error page's text. No display needed.
#include <gtest/gtest.h>

#include "shell/gtk/gtk_downloads.h"
#include "shell/gtk/gtk_error_page.h"
#include "shell/gtk/gtk_load_recovery.h"
#include "shell/gtk/gtk_shortcuts.h"
#include "shell/gtk/gtk_spell_check.h"

namespace vurn::shell::gtk {
namespace {

// C++ gives no implicit conversion from int to a C enum, so the zero state and the combined mask
// need a cast; or-ing two enumerators yields an int.
constexpr auto none = static_cast<GdkModifierType>(0);
constexpr auto ctrl = GDK_CONTROL_MASK;
constexpr auto shift = GDK_SHIFT_MASK;
constexpr auto ctrl_shift = static_cast<GdkModifierType>(GDK_CONTROL_MASK | GDK_SHIFT_MASK);
constexpr auto alt = GDK_MOD1_MASK;

// A row pairs a key value and modifier state with whether the find bar is open, and an empty
// expectation means the key is not taken as a shortcut. Escape stands in two rows that differ just
// in that flag: with find open it closes it, otherwise it gives nothing. Ctrl+Alt+P gives nothing
// either, so an extra Alt stops a Ctrl shortcut from matching, while the lock bits are ignored.
TEST(Shortcuts, KeysAndTheirShortcuts) {
  struct Case {
    guint keyval;
    GdkModifierType state;
    bool find_open;
    std::optional<Shortcut> expected;
  };
  const Case cases[] = {
      {GDK_KEY_F5, none, false, Shortcut::reload},
      {GDK_KEY_r, ctrl, false, Shortcut::reload},
      {GDK_KEY_R, ctrl_shift, false, Shortcut::reload_from_origin},  // Shift: upper case
      {GDK_KEY_F5, ctrl, false, Shortcut::reload_from_origin},
      {GDK_KEY_f, ctrl, false, Shortcut::find},
      {GDK_KEY_F3, none, false, Shortcut::find_next},
      {GDK_KEY_F3, shift, false, Shortcut::find_previous},
      {GDK_KEY_g, ctrl, false, Shortcut::find_next},
      {GDK_KEY_G, ctrl_shift, false, Shortcut::find_previous},
      {GDK_KEY_Escape, none, true, Shortcut::close_find},
      {GDK_KEY_p, ctrl, false, Shortcut::print},
      {GDK_KEY_Left, alt, false, Shortcut::back},
      {GDK_KEY_Right, alt, false, Shortcut::forward},
      // Left to the page.
      {GDK_KEY_Escape, none, false, std::nullopt},
      {GDK_KEY_r, none, false, std::nullopt},
      {GDK_KEY_Left, none, false, std::nullopt},
      {GDK_KEY_p, static_cast<GdkModifierType>(ctrl | alt), false, std::nullopt},
      {GDK_KEY_F12, none, false, std::nullopt},
      // Caps Lock and Num Lock do not change what a key does.
      {GDK_KEY_R, static_cast<GdkModifierType>(ctrl | GDK_LOCK_MASK), false, Shortcut::reload},
      {GDK_KEY_F5, GDK_MOD2_MASK, false, Shortcut::reload},
  };
  for (const auto& c : cases)
    EXPECT_EQ(shortcut_for(c.keyval, c.state, c.find_open), c.expected)
        << gdk_keyval_name(c.keyval) << " state " << c.state;
}

// Encoding and modifier suffixes are cut off and repeats dropped, keeping the order of first
// appearance: the first three names all come down to de_DE, the next two to de, and C names no
// language. The list ends at its null pointer, and a null list counts as empty.
TEST(SpellCheck, LanguagesFromTheLocaleNames) {
  const char* german[] = {
      "de_DE.UTF-8@euro", "de_DE.UTF-8", "de_DE", "de.UTF-8", "de", "C", nullptr};
  EXPECT_EQ(spell_checking_languages(german), (std::vector<std::string>{"de_DE", "de"}));
  const char* c_locale[] = {"C.UTF-8", "C", "POSIX", nullptr};
  EXPECT_TRUE(spell_checking_languages(c_locale).empty());
  EXPECT_TRUE(spell_checking_languages(nullptr).empty());
}

// The host has to match by whole labels: evilvurn.example merely ends in the same letters, and
// vurn.example.evil.test merely begins with them. Scheme http and a port do not matter. A blob URL
// is judged by the origin written inside it; a data URL names no host, so the page that started
// the download decides.
TEST(Downloads, OnlyTheServiceAndItsSubdomains) {
  struct Case {
    const char* url;
    const char* page;
    bool allowed;
  };
  const char* dashboard = "https://vurn.example/dashboard";
  const Case cases[] = {
      {"https://vurn.example/files/report", dashboard, true},
      {"https://files.eu.vurn.example/report", dashboard, true},
      {"http://vurn.example:8080/report", dashboard, true},
      {"blob:https://vurn.example/0f9e6c1d", dashboard, true},
      {"data:text/plain,hello", dashboard, true},  // made by the page itself
      {"https://elsewhere.example/report", dashboard, false},
      {"https://evilvurn.example/report", dashboard, false},
      {"https://vurn.example.evil.test/report", dashboard, false},
      {"https://127.0.0.1/report", dashboard, false},
      {"blob:https://elsewhere.example/0f9e6c1d", dashboard, false},
      {"data:text/plain,hello", "https://elsewhere.example/", false},
      {"file:///etc/passwd", dashboard, false},
      {"not a url", dashboard, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Downloads::allowed("vurn.example", c.url, c.page), c.allowed) << c.url;
}

// The delay is two to the power of the failure count, capped at 60 seconds: the fifth failure
// gives 32, and the sixth would give 64 but gets 60.
TEST(LoadRecovery, RetriesSoonAtFirstThenAtMostEveryMinute) {
  std::vector<guint> delays;
  for (int failures = 1; failures <= 8; ++failures)
    delays.push_back(LoadRecovery::retry_delay_seconds(failures));
  EXPECT_EQ(delays, (std::vector<guint>{2, 4, 8, 16, 32, 60, 60, 60}));
}

TEST(ErrorPage, NamesTheHostAndEscapesWhatItShows) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED,
                                      "Could not connect: <Connection refused>");
  auto text = load_failure_text("https://vurn.example/dashboard?a=1&b=\"2\"", error);
  // The error is freed before the text is used, so the text must hold its own copy of the message.
  g_error_free(error);
  EXPECT_EQ(text.title, "Vurn cannot reach vurn.example");
  EXPECT_EQ(text.button, "Retry");
  std::string html = error_page_html(text);
  EXPECT_NE(html.find("Vurn cannot reach vurn.example"), std::string::npos);
  EXPECT_NE(html.find("Could not connect: &lt;Connection refused&gt;"), std::string::npos);
  // The address sits in a quoted attribute, where a bare quotation mark would end the value early;
  // hence &quot; as well as &amp;.
  EXPECT_NE(html.find("href=\"https://vurn.example/dashboard?a=1&amp;b=&quot;2&quot;\""),
            std::string::npos);
  // No opening braces remain, so no placeholder of the template was left unfilled.
  EXPECT_EQ(html.find("{{"), std::string::npos);
}

// Both values look like placeholders themselves. Filling the template one name after another over
// the whole text would replace the {{reason}} inside the address with the reason; both must come
// out as given.
TEST(ErrorPage, AValueIsNeverTakenForAPlaceholder) {
  auto text = crash_text("https://vurn.example/{{reason}}", "{{title}}");
  std::string html = error_page_html(text);
  EXPECT_NE(html.find("https://vurn.example/{{reason}}"), std::string::npos);
  EXPECT_NE(html.find(">{{title}}<"), std::string::npos);
}

}  // namespace
}  // namespace vurn::shell::gtk
