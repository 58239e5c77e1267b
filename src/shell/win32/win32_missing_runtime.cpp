/*
 * Tells the user that the WebView2 Runtime was not found and offers a clickable download link. The
 * dialog reports a click on the link to a callback, which hands the address to the shell while the
 * dialog stays open.
 */
#include "shell/win32/win32_missing_runtime.h"

#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <string>

#include "shell/win32/win32_com.h"

namespace vurn::shell::win32 {
namespace {

constexpr const wchar_t* download_page =
    L"https://developer.microsoft.com/microsoft-edge/webview2/";

// For a hyperlink click, `argument` points to the link's href text. Returning S_OK for a button
// click lets the dialog close.
HRESULT CALLBACK on_dialog_event(HWND, UINT notification, WPARAM, LPARAM argument, LONG_PTR) {
  if (notification == TDN_HYPERLINK_CLICKED) {
    // The shell's URL handlers may be COM objects that need an apartment.
    ComApartment apartment;
    ShellExecuteW(nullptr, nullptr, reinterpret_cast<const wchar_t*>(argument), nullptr, nullptr,
                  SW_SHOWNORMAL);
  }
  return S_OK;
}

}  // namespace

void show_missing_runtime_dialog() {
  std::wstring text =
      L"Could not find the WebView2 Runtime.\n\n"
      L"Make sure it is installed, or download it from <a href=\"" +
      std::wstring(download_page) + L"\">" + download_page +
      L"</a>\n\n"
      L"You may have it installed on another user account, but it is not available for this one.";
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof(config);
  // Without TDF_ENABLE_HYPERLINKS the anchor tags would appear as text and no click would be
  // reported.
  config.dwFlags = TDF_ENABLE_HYPERLINKS | TDF_ALLOW_DIALOG_CANCELLATION;
  config.dwCommonButtons = TDCBF_OK_BUTTON;
  config.pszWindowTitle = L"Error";
  config.pszMainIcon = TD_ERROR_ICON;
  config.pszContent = text.c_str();
  config.pfCallback = on_dialog_event;
  // Without common controls 6 there is no task dialog: a plain box says the same.
  if (FAILED(TaskDialogIndirect(&config, nullptr, nullptr, nullptr)))
    MessageBoxW(nullptr, text.c_str(), L"Error", MB_OK | MB_ICONERROR);
}

}  // namespace vurn::shell::win32
