// The Engine layer over the WebView2 SDK's COM interfaces. Each method is one
// engine call or one event subscription; the decisions are the host's
// (win32_webview_host.cpp).
#include <windows.h>

#include <WebView2.h>

#include <string>

#include "shell/win32/win32_error.h"
#include "shell/win32/win32_text.h"
#include "shell/win32/win32_webview_engine.h"
#include "shell/win32/webview2/webview2_com.h"

namespace vurn::shell::win32 {
namespace {

using webview2::Com;
using webview2::handler;

// A string the engine allocated, freed with the task allocator.
class EngineString {
 public:
  // Pass each object to one call only: put() hands out the bare slot and frees nothing already in
  // it. Copying is deleted because two owners would free the same string twice.
  EngineString() = default;
  ~EngineString() { CoTaskMemFree(text_); }
  EngineString(const EngineString&) = delete;
  EngineString& operator=(const EngineString&) = delete;
  LPWSTR* put() { return &text_; }
  // A call that failed or stored nothing leaves the pointer null, which reads as an empty string,
  // so handlers can pass the text on without checking each getter.
  std::string utf8() const { return text_ ? narrow(text_) : std::string(); }
  bool empty() const { return !text_ || !*text_; }

 private:
  LPWSTR text_ = nullptr;
};

LPWSTR task_copy(const std::wstring& text) {
  // Sized in bytes but copied in characters, both counting the terminator: "en" takes 3
  // characters, 6 bytes with the two-byte wchar_t of Windows. Empty text still allocates one
  // character, so null means only that the allocation failed.
  auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
  if (copy) wmemcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// The environment's options. The SDK's own implementation needs WRL.
class EnvironmentOptions final : public webview2::ComObject<ICoreWebView2EnvironmentOptions> {
 public:
  // The target version is not a parameter: it starts from the build's constant and changes only
  // through its setter.
  EnvironmentOptions(std::wstring arguments, std::wstring language)
      : ComObject(IID_ICoreWebView2EnvironmentOptions),
        arguments_(std::move(arguments)),
        language_(std::move(language)) {}

  HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override {
    return copy_out(arguments_, value);
  }
  HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) override {
    // Null clears the text, since a std::wstring cannot be built from a null pointer. The other
    // two text setters do the same.
    arguments_ = value ? value : L"";
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override {
    return copy_out(language_, value);
  }
  HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) override {
    language_ = value ? value : L"";
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override {
    return copy_out(target_version_, value);
  }
  HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) override {
    target_version_ = value ? value : L"";
    return S_OK;
  }
  // The answer is fixed: the setter below accepts a value without storing it.
  HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* value) override {
    if (!value) return E_POINTER;
    *value = FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL) override {
    return S_OK;
  }

 private:
  // Getters hand out a fresh copy that the caller frees with CoTaskMemFree, so the member strings
  // may change or go away afterwards. When memory runs out, the caller gets a null string together
  // with E_OUTOFMEMORY.
  static HRESULT copy_out(const std::wstring& text, LPWSTR* value) {
    if (!value) return E_POINTER;
    *value = task_copy(text);
    return *value ? S_OK : E_OUTOFMEMORY;
  }

  std::wstring arguments_;
  std::wstring language_;
  // The runtime version the SDK was built against: older runtimes are not
  // offered.
  std::wstring target_version_ = VURN_WEBVIEW2_TARGET_VERSION;
};

// Runs the calling thread's messages until `done` holds. A quit message met
// meanwhile is put back for the main loop.
bool pump_until(const bool& done) {
  // `done` is a reference to a flag that a completion handler sets while a message is being
  // dispatched, so it is tested again before each blocking GetMessageW. The filter is open to all
  // windows of the thread, which means other window procedures, and whatever they call, can run
  // inside this wait.
  MSG message;
  while (!done) {
    BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) {
      // GetMessageW has already taken the quit message off the queue; without posting it again,
      // with its exit code, the main loop would never see it and would keep running.
      PostQuitMessage(static_cast<int>(message.wParam));
      return false;
    }
    // A negative value reports an error, and `message` then holds nothing to dispatch.
    if (got < 0) return false;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return true;
}

// One live web view. The constructor subscribes to the engine's events and turns them into
// EngineEvents calls; close() undoes this in reverse and also runs from the destructor. The
// handlers capture a bare `this`, so they must be unsubscribed before the object goes away.
class WebView2Engine final : public Engine {
 public:
  // `events` is kept as a pointer, not owned, so that close() can clear it; it has to stay alive
  // until then.
  WebView2Engine(Com<ICoreWebView2Controller> controller, Com<ICoreWebView2> webview,
                 EngineEvents& events)
      : controller_(std::move(controller)), webview_(std::move(webview)), events_(&events) {
    // Runs in the body, once all members are initialised, because it reads webview_ and fills
    // subscriptions_.
    subscribe();
  }
  ~WebView2Engine() override { close(); }

  bool set_switch(EngineSwitch which, bool on) override {
    // The settings object is fetched anew for each switch. False means the switch was not applied,
    // either because a call failed or because the installed runtime lacks the interface that
    // carries it.
    Com<ICoreWebView2Settings> settings;
    if (FAILED(webview_->get_Settings(settings.put())) || !settings) return false;
    BOOL value = on ? TRUE : FALSE;
    switch (which) {
      case EngineSwitch::status_bar:
        return SUCCEEDED(settings->put_IsStatusBarEnabled(value));
      case EngineSwitch::default_context_menus:
        return SUCCEEDED(settings->put_AreDefaultContextMenusEnabled(value));
      case EngineSwitch::zoom_control:
        return SUCCEEDED(settings->put_IsZoomControlEnabled(value));
      case EngineSwitch::developer_tools:
        return SUCCEEDED(settings->put_AreDevToolsEnabled(value));
      case EngineSwitch::scripts:
        return SUCCEEDED(settings->put_IsScriptEnabled(value));
      case EngineSwitch::web_messages:
        return SUCCEEDED(settings->put_IsWebMessageEnabled(value));
      case EngineSwitch::browser_accelerator_keys: {
        // Later settings live on later interfaces of the same object. On a runtime without this
        // one, as() returns an empty pointer and the switch reports false instead of failing the
        // whole setup.
        auto newer = settings.as<ICoreWebView2Settings3>(IID_ICoreWebView2Settings3);
        return newer && SUCCEEDED(newer->put_AreBrowserAcceleratorKeysEnabled(value));
      }
      case EngineSwitch::pinch_zoom: {
        auto newer = settings.as<ICoreWebView2Settings5>(IID_ICoreWebView2Settings5);
        return newer && SUCCEEDED(newer->put_IsPinchZoomEnabled(value));
      }
      case EngineSwitch::swipe_navigation: {
        auto newer = settings.as<ICoreWebView2Settings6>(IID_ICoreWebView2Settings6);
        return newer && SUCCEEDED(newer->put_IsSwipeNavigationEnabled(value));
      }
      case EngineSwitch::external_drop: {
        // This one belongs to the controller, not to the settings object.
        auto newer = controller_.as<ICoreWebView2Controller4>(IID_ICoreWebView2Controller4);
        return newer && SUCCEEDED(newer->put_AllowExternalDrop(value));
      }
    }
    return false;
  }

  void add_document_script(std::string script, std::function<void()> added) override {
    auto done =
        handler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler, HRESULT, LPCWSTR>(
            IID_ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler,
            [added = std::move(added)](HRESULT, LPCWSTR) {
              // Called whatever the result code: `added` marks the end of the request, not its
              // success.
              added();
              return S_OK;
            });
    // The widened text is a temporary that lives until the call returns. The engine holds its own
    // reference to the handler while the request is pending, so dropping `done` here does not
    // delete it.
    webview_->AddScriptToExecuteOnDocumentCreated(widen(script).c_str(), done.get());
  }

  void navigate(std::string_view url) override { webview_->Navigate(widen(url).c_str()); }

  void post_to_document(std::string_view text) override {
    // After close() the pointer is empty and the message is dropped silently; execute_script and
    // set_bounds treat late calls the same way.
    if (webview_) webview_->PostWebMessageAsString(widen(text).c_str());
  }

  void execute_script(std::string_view script) override {
    // No completion handler is passed, so the script's result is discarded.
    if (webview_) webview_->ExecuteScript(widen(script).c_str(), nullptr);
  }

  void set_bounds(RECT bounds) override {
    if (controller_) controller_->put_Bounds(bounds);
  }

  void close() override {
    // Cleared first, so that an event raised while the teardown runs finds no receiver. A second
    // call, such as the destructor's after an explicit close(), stops at the next line.
    events_ = nullptr;
    if (!controller_) return;
    // Unsubscribing has to come before webview_ is released below: most of the stored removers
    // hold only a raw pointer to it.
    for (auto& [remove, token] : subscriptions_) remove(token);
    subscriptions_.clear();
    // Closing the controller shuts the web view down; the references are let go only afterwards.
    controller_->Close();
    webview_ = Com<ICoreWebView2>();
    controller_ = Com<ICoreWebView2Controller>();
  }

 private:
  template <typename Remove>
  void keep(EventRegistrationToken token, Remove remove) {
    // Each event has its own remove method, so the remover is stored as a callable next to its
    // token. The token is taken by value, which lets subscribe() reuse one variable for every
    // event.
    subscriptions_.emplace_back(std::move(remove), token);
  }

  void subscribe() {
    EventRegistrationToken token{};
    // Borrowed for the removers, without a reference of its own. It stays valid because close()
    // runs them while webview_ still holds the object.
    ICoreWebView2* webview = webview_.get();

    auto starting = handler<ICoreWebView2NavigationStartingEventHandler, ICoreWebView2*,
                            ICoreWebView2NavigationStartingEventArgs*>(
        IID_ICoreWebView2NavigationStartingEventHandler,
        [this](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
          // Once close() has cleared events_, the handler does nothing and the navigation is left
          // as it is.
          if (!events_) return S_OK;
          EngineString uri;
          BOOL redirect = FALSE;
          args->get_Uri(uri.put());
          args->get_IsRedirected(&redirect);
          // The host's answer is needed at once: cancelling works only while the handler is
          // running. A redirect raises the event again with its new address, so the host judges
          // each hop and can tell it from the first request by the flag.
          if (!events_->on_navigation_starting({uri.utf8(), redirect != FALSE}))
            args->put_Cancel(TRUE);
          return S_OK;
        });
    // A token is kept only if subscribing succeeded. A failure is not reported: that event simply
    // never reaches the host.
    if (SUCCEEDED(webview->add_NavigationStarting(starting.get(), &token)))
      keep(token, [webview](EventRegistrationToken t) { webview->remove_NavigationStarting(t); });

    // Frames share the handler interface of the top-level event but go to a separate host method,
    // which gets the address alone, without the redirect flag.
    auto frame = handler<ICoreWebView2NavigationStartingEventHandler, ICoreWebView2*,
                         ICoreWebView2NavigationStartingEventArgs*>(
        IID_ICoreWebView2NavigationStartingEventHandler,
        [this](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
          if (!events_) return S_OK;
          EngineString uri;
          args->get_Uri(uri.put());
          if (!events_->on_frame_navigation_starting(uri.utf8())) args->put_Cancel(TRUE);
          return S_OK;
        });
    if (SUCCEEDED(webview->add_FrameNavigationStarting(frame.get(), &token)))
      keep(token,
           [webview](EventRegistrationToken t) { webview->remove_FrameNavigationStarting(t); });

    auto loading = handler<ICoreWebView2ContentLoadingEventHandler, ICoreWebView2*,
                           ICoreWebView2ContentLoadingEventArgs*>(
        IID_ICoreWebView2ContentLoadingEventHandler,
        [this](ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs*) {
          if (events_) events_->on_document_started();
          return S_OK;
        });
    if (SUCCEEDED(webview->add_ContentLoading(loading.get(), &token)))
      keep(token, [webview](EventRegistrationToken t) { webview->remove_ContentLoading(t); });

    auto completed = handler<ICoreWebView2NavigationCompletedEventHandler, ICoreWebView2*,
                             ICoreWebView2NavigationCompletedEventArgs*>(
        IID_ICoreWebView2NavigationCompletedEventHandler,
        [this](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs*) {
          // The arguments are not read, so a navigation that ended in an error is reported here as
          // well.
          if (events_) events_->on_page_loaded();
          return S_OK;
        });
    if (SUCCEEDED(webview->add_NavigationCompleted(completed.get(), &token)))
      keep(token, [webview](EventRegistrationToken t) { webview->remove_NavigationCompleted(t); });

    auto new_window = handler<ICoreWebView2NewWindowRequestedEventHandler, ICoreWebView2*,
                              ICoreWebView2NewWindowRequestedEventArgs*>(
        IID_ICoreWebView2NewWindowRequestedEventHandler,
        [this](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
          // Unlike the other handlers, this one acts without a receiver too: once events_ is
          // cleared, the request is marked handled and no window opens. If the host returns false,
          // the engine goes on with its default.
          EngineString uri;
          args->get_Uri(uri.put());
          // Handled without a new web view: the engine opens nothing.
          if (!events_ || events_->on_new_window_requested(uri.utf8())) args->put_Handled(TRUE);
          return S_OK;
        });
    if (SUCCEEDED(webview->add_NewWindowRequested(new_window.get(), &token)))
      keep(token, [webview](EventRegistrationToken t) { webview->remove_NewWindowRequested(t); });

    // Only the top-level document's messages arrive here; frames would
    // need a handler on each frame, which is never added.
    auto message = handler<ICoreWebView2WebMessageReceivedEventHandler, ICoreWebView2*,
                           ICoreWebView2WebMessageReceivedEventArgs*>(
        IID_ICoreWebView2WebMessageReceivedEventHandler,
        [this](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
          if (!events_) return S_OK;
          EngineString source;
          EngineString text;
          // TryGetWebMessageAsString fails for a message that is not a string, such as a posted
          // object, and such a message is dropped. So is one whose source cannot be read, because
          // the host could not tell where it came from.
          if (FAILED(args->get_Source(source.put())) ||
              FAILED(args->TryGetWebMessageAsString(text.put())))
            return S_OK;
          events_->on_web_message({source.utf8(), true, text.utf8()});
          return S_OK;
        });
    if (SUCCEEDED(webview->add_WebMessageReceived(message.get(), &token)))
      keep(token, [webview](EventRegistrationToken t) { webview->remove_WebMessageReceived(t); });

    // Runtimes without this interface skip the block, and certificate errors then stay entirely
    // with the engine.
    if (auto newer = webview_.as<ICoreWebView2_14>(IID_ICoreWebView2_14)) {
      auto certificate =
          handler<ICoreWebView2ServerCertificateErrorDetectedEventHandler, ICoreWebView2*,
                  ICoreWebView2ServerCertificateErrorDetectedEventArgs*>(
              IID_ICoreWebView2ServerCertificateErrorDetectedEventHandler,
              [this](ICoreWebView2*, ICoreWebView2ServerCertificateErrorDetectedEventArgs* args) {
                if (!events_) return S_OK;
                EngineString uri;
                EngineString pem;
                Com<ICoreWebView2Certificate> certificate;
                args->get_RequestUri(uri.put());
                // The error is overridden only if the certificate was obtained, could be encoded
                // as PEM and the host accepted it for this address. In every other case no action
                // is set and the engine's default applies.
                if (SUCCEEDED(args->get_ServerCertificate(certificate.put())) && certificate &&
                    SUCCEEDED(certificate->ToPemEncoding(pem.put())) &&
                    events_->on_server_certificate_error(uri.utf8(), pem.utf8()))
                  args->put_Action(COREWEBVIEW2_SERVER_CERTIFICATE_ERROR_ACTION_ALWAYS_ALLOW);
                return S_OK;
              });
      ICoreWebView2_14* raw = newer.get();
      // The remover captures `newer` itself, so this subscription holds its own reference to the
      // web view until close() clears the list.
      if (SUCCEEDED(raw->add_ServerCertificateErrorDetected(certificate.get(), &token)))
        keep(token, [newer](EventRegistrationToken t) {
          newer->remove_ServerCertificateErrorDetected(t);
        });
    }
  }

  Com<ICoreWebView2Controller> controller_;
  Com<ICoreWebView2> webview_;
  // Null once closed; the handlers test it before calling the host.
  EngineEvents* events_;
  std::vector<std::pair<std::function<void(EventRegistrationToken)>, EventRegistrationToken>>
      subscriptions_;
};

// Creates web views that share one environment, made on the first create() and kept for later
// ones. The engine's calls are asynchronous; create() makes them look synchronous by pumping
// messages until the completion handler has run, so it must be called on a thread that can
// dispatch messages.
class WebView2Factory final : public EngineFactory {
 public:
  std::optional<std::wstring> runtime_version() override {
    EngineString version;
    // The null folder asks for the runtime installed on the system. A failed query and an empty
    // version both count as no runtime.
    if (FAILED(GetAvailableCoreWebView2BrowserVersionString(nullptr, version.put())) ||
        version.empty())
      return std::nullopt;
    return widen(version.utf8());
  }

  Result<std::unique_ptr<Engine>> create(HWND parent, const EngineOptions& options,
                                         EngineEvents& events) override {
    // Options take effect only when the environment is made: while one exists, the options of
    // later calls are not looked at.
    if (!environment_) {
      if (auto made = make_environment(options); !made) return fail(made.error());
    }
    bool done = false;
    HRESULT result = E_FAIL;
    Com<ICoreWebView2Controller> controller;
    auto created = handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, HRESULT,
                           ICoreWebView2Controller*>(
        IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
        [&](HRESULT code, ICoreWebView2Controller* made) {
          result = code;
          // The pointer is only lent for the duration of the callback, so a reference is added to
          // keep the controller after it returns.
          controller = Com<ICoreWebView2Controller>::share(made);
          done = true;
          return S_OK;
        });
    HRESULT started = environment_->CreateCoreWebView2Controller(parent, created.get());
    // When the call itself fails, no completion will come, and waiting for one would block.
    if (FAILED(started)) return fail(hresult_text(started));
    if (!pump_until(done)) return fail("the program is ending");
    if (FAILED(result) || !controller) return fail(hresult_text(result));
    Com<ICoreWebView2> webview;
    if (HRESULT got = controller->get_CoreWebView2(webview.put()); FAILED(got))
      return fail(hresult_text(got));
    controller->put_IsVisible(TRUE);
    // The engine gets its own references to both objects; the local ones end with this call.
    return std::unique_ptr<Engine>(new WebView2Engine(controller, webview, events));
  }

 private:
  Result<void> make_environment(const EngineOptions& options) {
    // A new ComObject starts with a count of one, which adopt() takes over; share() would add a
    // second that nobody releases.
    auto settings = Com<ICoreWebView2EnvironmentOptions>::adopt(
        new EnvironmentOptions(options.browser_arguments, options.language));
    bool done = false;
    HRESULT result = E_FAIL;
    auto created = handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, HRESULT,
                           ICoreWebView2Environment*>(
        IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
        [&](HRESULT code, ICoreWebView2Environment* made) {
          result = code;
          environment_ = Com<ICoreWebView2Environment>::share(made);
          done = true;
          return S_OK;
        });
    // Null leaves the choice of the data folder to WebView2.
    const wchar_t* folder = options.user_data_folder ? options.user_data_folder->c_str() : nullptr;
    HRESULT started =
        CreateCoreWebView2EnvironmentWithOptions(nullptr, folder, settings.get(), created.get());
    if (FAILED(started)) return fail(hresult_text(started));
    if (!pump_until(done)) return fail("the program is ending");
    if (FAILED(result) || !environment_) {
      // Also drops an environment delivered along with a failure code, which the next create()
      // would otherwise take for a usable one.
      environment_ = Com<ICoreWebView2Environment>();
      return fail(hresult_text(result));
    }
    return {};
  }

  Com<ICoreWebView2Environment> environment_;
};

}  // namespace

// win32_engine_absent.cpp defines the same function for builds without the SDK, so a build links
// exactly one of the two.
std::unique_ptr<EngineFactory> make_engine_factory() { return std::make_unique<WebView2Factory>(); }

}  // namespace vurn::shell::win32
