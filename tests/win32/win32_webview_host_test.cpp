// The web view host's decisions, driven through a recording engine.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "shell/win32/win32_webview_host.h"
#include "shell/webview_environment.h"
#include "win32_engine_fakes.h"

namespace {

using vurn::shell::Navigation;
using vurn::shell::win32::EngineSwitch;
using vurn::shell::win32::TopLevelNavigation;
using vurn::shell::win32::WebMessage;
using vurn::shell::win32::WebViewConfig;
using vurn::shell::win32::WebViewHost;
using vurn::test::FakeWindow;
using vurn::test::win32::FakeEngine;
using vurn::test::win32::RecordingHost;

// This and the next constant hold the same base64 text, once wrapped over two lines with LF and
// once on a single line with CRLF. Comparing the PEM strings as they stand would tell them apart.
// The third constant has a different body.
constexpr char cert_a[] =
    "-----BEGIN CERTIFICATE-----\nMIIBAAAA\nQUJDRA==\n-----END CERTIFICATE-----\n";
constexpr char cert_a_crlf[] =
    "-----BEGIN CERTIFICATE-----\r\nMIIBAAAAQUJDRA==\r\n-----END CERTIFICATE-----\r\n";
constexpr char cert_b[] = "-----BEGIN CERTIFICATE-----\nMIIBBBBB\n-----END CERTIFICATE-----\n";

// The host receives ok and err as success_id and failure_id, and key as invoke_key. They are
// separate from the identifier on a message's first line, which is the one an answer quotes.
constexpr char call_address[] = "vurn-ipc://localhost/print_page?ok=11&err=12&kind=json&key=KEY";

// Builds a web view that has been started but has not navigated, since no script is confirmed yet.
// The web view is given the host and the window by reference, so both are declared before it and
// are destroyed after it. The engine pointer does not own anything: ownership went to the web
// view, and the pointer must not be used once that is destroyed.
struct Fixture {
  explicit Fixture(WebViewConfig config = default_config()) {
    web_view = std::make_unique<WebViewHost>(host, window, std::move(config));
    auto owned = std::make_unique<FakeEngine>();
    // Taken before the move, which leaves the unique pointer empty.
    engine = owned.get();
    web_view->start(std::move(owned));
  }

  static WebViewConfig default_config() {
    WebViewConfig config;
    config.url = "https://app.example.com/dashboard";
    config.settings = vurn::shell::webview_settings();
    config.page_scripts = {"page_one();", "page_two();"};
    return config;
  }

  // A page call as the relay posts it, from the document at `source`.
  void post_call(std::string id, std::string source, bool top_level = true) {
    // The text has the identifier, a "t", the address and the body, parted by line breaks. The
    // source and the top-level flag travel beside the text as fields of their own, so nothing in
    // the text can set them.
    web_view->on_web_message(
        WebMessage{std::move(source), top_level, id + "\nt\n" + call_address + "\n{}"});
  }

  RecordingHost host;
  FakeWindow window{"main"};
  std::unique_ptr<WebViewHost> web_view;
  FakeEngine* engine = nullptr;
};

TEST(Win32WebViewHost, EveryScriptIsInForceBeforeTheFirstNavigation) {
  Fixture f;
  ASSERT_EQ(f.engine->scripts.size(), 3u);  // the relay, then the page's two
  EXPECT_TRUE(f.engine->navigated.empty());
  // The engine confirms them one by one; only the last lets the page load.
  auto added = std::move(f.engine->script_added);
  // Confirming 0, then 2, then 1 shows that the number of confirmations counts: the script added
  // last is confirmed second, and the page still has to wait.
  added[0]();
  added[2]();
  EXPECT_TRUE(f.engine->navigated.empty());
  added[1]();
  EXPECT_EQ(f.engine->navigated, std::vector<std::string>{"https://app.example.com/dashboard"});
  EXPECT_EQ(f.engine->log, (std::vector<std::string>{"script", "script", "script", "navigate"}));
}

TEST(Win32WebViewHost, ScriptsRunInTheTopLevelDocumentOnlyWithTheRelayFirst) {
  Fixture f;
  ASSERT_EQ(f.engine->scripts.size(), 3u);
  EXPECT_NE(f.engine->scripts[0].find("vurn-bridge-connect"), std::string::npos);
  EXPECT_NE(f.engine->scripts[1].find("page_one();"), std::string::npos);
  EXPECT_NE(f.engine->scripts[2].find("page_two();"), std::string::npos);
  // In a frame, window differs from window.top, so the guard skips the script's body there. The
  // check is on the start of the text, because code placed ahead of the guard would run in frames
  // as well.
  for (const auto& script : f.engine->scripts)
    EXPECT_TRUE(script.starts_with("if (window === window.top) {\n")) << script;
}

TEST(Win32WebViewHost, SwitchesFollowTheSettingsTable) {
  Fixture f;
  std::vector<std::pair<EngineSwitch, bool>> expected = {
      {EngineSwitch::status_bar, false},       {EngineSwitch::default_context_menus, true},
      {EngineSwitch::zoom_control, false},     {EngineSwitch::pinch_zoom, false},
      {EngineSwitch::developer_tools, false},  {EngineSwitch::scripts, true},
      {EngineSwitch::web_messages, true},      {EngineSwitch::browser_accelerator_keys, true},
      {EngineSwitch::swipe_navigation, false}, {EngineSwitch::external_drop, false},
  };
  // The whole list is compared in order, so a switch that is missing, added or set twice fails the
  // test too.
  EXPECT_EQ(f.engine->switches, expected);
}

TEST(Win32WebViewHost, TopLevelNavigationsAndRedirectsGoToTheHookFramesNever) {
  std::vector<std::string> asked;
  auto config = Fixture::default_config();
  config.navigation_hook = [&](std::string_view url) {
    asked.emplace_back(url);
    // The hook hands refused URLs on itself; here it only decides.
    return url.starts_with("https://app.example.com/") ? Navigation::allow : Navigation::refuse;
  };
  Fixture f(std::move(config));
  struct Case {
    TopLevelNavigation navigation;
    bool goes_on;
  };
  const Case cases[] = {
      {{"https://app.example.com/dashboard", false}, true},
      {{"https://elsewhere.example.org/", false}, false},
      {{"https://elsewhere.example.org/landing", true}, false},  // a redirect
      {{"https://app.example.com/after-redirect", true}, true},
      {{"about:blank", false}, false},
      {{"data:text/html,hi", false}, false},
  };
  // The hook's answer alone decides here: about:blank and the data URL are refused because they
  // lack the prefix the hook looks for.
  for (const auto& c : cases)
    EXPECT_EQ(f.web_view->on_navigation_starting(c.navigation), c.goes_on) << c.navigation.url;
  // One entry for each case, in the same order, means that the hook was asked exactly once each
  // time, for redirects as well as first requests.
  ASSERT_EQ(asked.size(), std::size(cases));
  for (std::size_t i = 0; i < asked.size(); ++i) EXPECT_EQ(asked[i], cases[i].navigation.url);

  // Emptied so that the last check sees just the frame navigations, which go on even for addresses
  // the hook would refuse.
  asked.clear();
  EXPECT_TRUE(f.web_view->on_frame_navigation_starting("https://ads.example.net/frame"));
  EXPECT_TRUE(f.web_view->on_frame_navigation_starting("about:blank"));
  EXPECT_TRUE(asked.empty());
}

TEST(Win32WebViewHost, NewWindowsAreHandledWithoutOpeningAnythingOrAskingTheHook) {
  bool asked = false;
  auto config = Fixture::default_config();
  config.navigation_hook = [&](std::string_view) {
    asked = true;
    return Navigation::allow;
  };
  Fixture f(std::move(config));
  // True means that the request has been dealt with. The first address is one the hook would
  // allow, and still the hook is not consulted.
  EXPECT_TRUE(f.web_view->on_new_window_requested("https://app.example.com/other"));
  EXPECT_TRUE(f.web_view->on_new_window_requested("https://elsewhere.example.org/"));
  EXPECT_FALSE(asked);
}

TEST(Win32WebViewHost, ACallCarriesTheOriginTheEngineReported) {
  Fixture f;
  f.post_call("7", "https://app.example.com:8443/dashboard?tab=1#top");
  ASSERT_EQ(f.host.calls.size(), 1u);
  const auto& call = f.host.calls[0];
  EXPECT_EQ(f.host.call_windows[0], &f.window);
  // Scheme, host and the unusual port stay; path, query and fragment are dropped.
  EXPECT_EQ(call.origin_text, "https://app.example.com:8443");
  EXPECT_EQ(call.command, "print_page");
  // These come from the address, not from the 7 that identifies the message.
  EXPECT_EQ(call.success_id, 11u);
  EXPECT_EQ(call.failure_id, 12u);
  EXPECT_EQ(call.invoke_key, "KEY");
  EXPECT_EQ(call.kind, vurn::bridge::ArgumentKind::json);
  EXPECT_EQ(call.body.view(), "{}");
}

TEST(Win32WebViewHost, NothingThePageWritesBecomesTheOrigin) {
  Fixture f;
  // A page that puts an origin of its own where the identifier goes.
  f.web_view->on_web_message(
      WebMessage{"https://evil.example.net/", true,
                 std::string("https://app.example.com\nt\n") + call_address + "\n{}"});
  // ... or writes one into the address.
  f.post_call("8", "https://evil.example.net/page");
  // One call from two messages: the first has no identifier on its first line and is dropped,
  // although its address and body are well formed. The second is let through, but with the origin
  // of its source.
  ASSERT_EQ(f.host.calls.size(), 1u);
  EXPECT_EQ(f.host.calls[0].origin_text, "https://evil.example.net");
}

TEST(Win32WebViewHost, OpaqueDocumentsHaveTheNullOrigin) {
  EXPECT_EQ(vurn::shell::win32::origin_of("about:blank"), "null");
  EXPECT_EQ(vurn::shell::win32::origin_of("data:text/html,x"), "null");
  // Host letters are lowered and 443, the default for https, is left out, so that different
  // spellings of one origin compare equal. Port 8080 is not the default for http and stays in the
  // next check.
  EXPECT_EQ(vurn::shell::win32::origin_of("https://App.Example.com:443/x"),
            "https://app.example.com");
  EXPECT_EQ(vurn::shell::win32::origin_of("http://127.0.0.1:8080/"), "http://127.0.0.1:8080");
  // Text that cannot be parsed as a URL gets the opaque origin too, not an error.
  EXPECT_EQ(vurn::shell::win32::origin_of("not a url"), "null");
}

TEST(Win32WebViewHost, AFramesMessageIsRefusedUnanswered) {
  Fixture f;
  // Apart from its flag this is a good call, from the same origin as the page, so it is the flag
  // that gets it refused.
  f.post_call("9", "https://app.example.com/inner", /*top_level=*/false);
  f.post_call("x9", "https://app.example.com/dashboard");  // not an identifier
  f.web_view->on_web_message(WebMessage{"https://app.example.com/", true, "no line break"});
  EXPECT_TRUE(f.host.calls.empty());
  // A refusal is silent: the host sees no call and the page gets no message, not even a failure.
  EXPECT_TRUE(f.engine->posted.empty());
}

TEST(Win32WebViewHost, EachAnswerGoesToItsOwnCallInTheDocumentThatMadeIt) {
  Fixture f;
  f.post_call("1", "https://app.example.com/dashboard");
  f.post_call("2", "https://app.example.com/dashboard");
  f.post_call("3", "https://app.example.com/dashboard");
  ASSERT_EQ(f.host.calls.size(), 3u);
  // Answered out of order on purpose. A posted answer is the call's identifier, a status and the
  // body on separate lines: success gives 200, a failed command 400 and a refusal 422.
  f.host.calls[1].reply->answer(true, "\"second\"");
  f.host.calls[0].reply->refuse("invalid key");
  f.host.calls[0].reply->answer(true, "\"again\"");  // at most one answer
  EXPECT_EQ(f.engine->posted,
            (std::vector<std::string>{"2\n200\n\"second\"", "1\n422\ninvalid key"}));

  // The document that made call 3 is gone: its answer reaches no other.
  f.web_view->on_document_started();
  f.host.calls[2].reply->answer(false, "\"late\"");
  EXPECT_EQ(f.engine->posted.size(), 2u);
  EXPECT_EQ(f.host.events, std::vector<std::string>{"document"});

  // A call from the new document is answered as usual; a dropped one never.
  f.post_call("4", "https://app.example.com/dashboard");
  f.post_call("5", "https://app.example.com/dashboard");
  // The recorded calls are never cleared, so calls 4 and 5 sit at indexes 3 and 4.
  f.host.calls[4].reply->drop();
  f.host.calls[3].reply->answer(false, "\"no\"");
  EXPECT_EQ(f.engine->posted.back(), "4\n400\n\"no\"");
  // Two answers from the first document and one from the second; the late answer, the repeated one
  // and the dropped call added nothing.
  EXPECT_EQ(f.engine->posted.size(), 3u);
}

TEST(Win32WebViewHost, NoAnswerOnceTheWebViewIsClosed) {
  Fixture f;
  f.post_call("1", "https://app.example.com/dashboard");
  f.web_view->close();
  EXPECT_TRUE(f.engine->closed);
  // The reply is held by the recording host, so it outlives the web view's closing and, after the
  // reset below, the web view itself. It has to cope with both.
  f.host.calls[0].reply->answer(true, "1");  // the engine is gone; nothing is touched
  f.web_view.reset();
  // Reaching this line is the result; touching something already freed would show up as a crash,
  // not as a failed check.
  SUCCEED();
}

// An accepted certificate must pass three tests together: the address is https, its host is the
// trusted one or lies below it after a dot, and the certificate is the extra one. So
// eu.app.example.com passes, while evilapp.example.com, which merely ends in the same letters,
// does not. Neither does the parent example.com, nor a host that just begins with the trusted
// name.
TEST(Win32WebViewHost, TheExtraCertificateIsTrustedForTheServiceHostOnly) {
  auto config = Fixture::default_config();
  config.extra_trusted_cert_pem = cert_a;
  config.trusted_host = "app.example.com";
  Fixture test_build(config);
  Fixture product_build;  // no extra certificate
  struct Case {
    const char* url;
    const char* pem;
    bool accepted;
  };
  const Case cases[] = {
      {"https://app.example.com/dashboard", cert_a, true},
      {"https://app.example.com/dashboard", cert_a_crlf, true},  // same certificate
      {"https://eu.app.example.com/x", cert_a, true},
      {"https://app.example.com/dashboard", cert_b, false},
      {"https://evilapp.example.com/", cert_a, false},
      {"https://example.com/", cert_a, false},
      {"https://app.example.com.evil.net/", cert_a, false},
      {"http://app.example.com/", cert_a, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(test_build.web_view->on_server_certificate_error(c.url, c.pem), c.accepted) << c.url;
    // Without an extra certificate nothing is accepted, not even the pairs the other web view
    // accepts.
    EXPECT_FALSE(product_build.web_view->on_server_certificate_error(c.url, c.pem)) << c.url;
  }
}

TEST(Win32WebViewHost, TheWebViewFollowsTheClientAreaAndRunsScriptsInThePage) {
  RecordingHost host;
  FakeWindow window{"main"};
  // Built by hand, because the fixture starts the engine in its constructor and leaves no moment
  // to resize before that.
  WebViewHost web_view(host, window, Fixture::default_config());
  web_view.resize(RECT{0, 0, 1280, 860});  // before the engine exists
  auto owned = std::make_unique<FakeEngine>();
  FakeEngine* engine = owned.get();
  web_view.start(std::move(owned));
  web_view.resize(RECT{0, 0, 1920, 1290});
  // The early size is remembered and applied at the start, giving the first entry; the second
  // comes from the later resize.
  ASSERT_EQ(engine->bounds.size(), 2u);
  EXPECT_EQ(engine->bounds[0].right, 1280);
  EXPECT_EQ(engine->bounds[1].bottom, 1290);
  web_view.execute_script("window.print()");
  // The script arrives as given, without the top-level guard that is put around page scripts.
  EXPECT_EQ(engine->executed, std::vector<std::string>{"window.print()"});
}

}  // namespace
