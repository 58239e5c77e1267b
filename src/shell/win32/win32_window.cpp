/*
 * Runs one top-level window: creates it hidden, passes its messages to the host and its content,
 * and carries out requests about size, position, frame and full screen. create ties the object to
 * the window through GWLP_USERDATA, where procedure finds it for each message. Requested sizes
 * mean the client area, and outer_size adds the frame. Once the window is destroyed window_ is
 * null, and the queries and setters that return a Result fail through alive. Logical sizes are
 * scaled by dpi_, which is read at creation and renewed by WM_DPICHANGED.
 */
#include "shell/win32/win32_window.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "shell/win32/win32_dpi.h"
#include "shell/win32/win32_error.h"
#include "shell/win32/win32_text.h"

namespace vurn::shell::win32 {
namespace {

constexpr wchar_t top_level_class[] = L"VurnWindow";
constexpr DWORD decorated_style = WS_OVERLAPPEDWINDOW;
// Without decorations the window keeps its sizing border and taskbar button.
constexpr DWORD undecorated_style = WS_POPUP | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

// At one and a half times the standard DPI, 800 becomes 1200. Halves round away from zero.
LONG scaled(double logical, UINT dpi) {
  return static_cast<LONG>(std::lround(logical * dpi / standard_dpi));
}

// Registers once per process and keeps the outcome. The class starts with DefWindowProcW because
// messages already arrive during CreateWindowExW, before there is an object to handle them; create
// puts the real procedure in place afterwards.
Result<void> register_class() {
  static const bool registered = [] {
    WNDCLASSEXW type{};
    type.cbSize = sizeof(type);
    type.style = CS_HREDRAW | CS_VREDRAW;
    type.hInstance = GetModuleHandleW(nullptr);
    type.lpszClassName = top_level_class;
    type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    type.lpfnWndProc = DefWindowProcW;
    return RegisterClassExW(&type) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  if (!registered) return fail(last_error_text());
  return {};
}

// A 32-bit icon from RGBA rows, top row first.
HICON icon_from_rgba(std::span<const unsigned char> rgba, int size) {
  // A 32-pixel icon needs exactly 32 * 32 * 4 = 4096 bytes. Any other length gives no icon, and
  // create then sets none.
  if (size <= 0 || rgba.size() != static_cast<std::size_t>(size) * size * 4) return nullptr;
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof(header);
  header.bV5Width = size;
  header.bV5Height = -size;  // top-down
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP color = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS,
                                   &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (!color) return nullptr;
  auto* out = static_cast<unsigned char*>(bits);
  // The masks above put blue in the lowest byte, so red and blue change places: the bytes 10 20 30
  // FF are stored as 30 20 10 FF. Rows of 32-bit pixels have no padding, so one index runs through
  // the whole image.
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    out[i] = rgba[i + 2];
    out[i + 1] = rgba[i + 1];
    out[i + 2] = rgba[i];
    out[i + 3] = rgba[i + 3];
  }
  HBITMAP mask = CreateBitmap(size, size, 1, 1, nullptr);
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmColor = color;
  info.hbmMask = mask;
  HICON icon = CreateIconIndirect(&info);
  // CreateIconIndirect copies both bitmaps, so they are released here whether or not it succeeded.
  // The icon belongs to the caller.
  DeleteObject(color);
  DeleteObject(mask);
  return icon;
}

}  // namespace

Win32Window::Win32Window(Host& host, const WindowOptions& options)
    : host_(host), label_(options.label), min_inner_size_(options.min_inner_size) {}

Result<std::shared_ptr<Win32Window>> Win32Window::create(Host& host, const WindowOptions& options,
                                                         std::span<const unsigned char> icon_rgba,
                                                         int icon_size) {
  if (auto ok = register_class(); !ok) return fail(ok.error());
  std::shared_ptr<Win32Window> self(new Win32Window(host, options));
  // Created hidden where the system places it; sized once its monitor, and
  // so its DPI, is known.
  HWND window = CreateWindowExW(0, top_level_class, widen(options.title).c_str(), decorated_style,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!window) return fail(last_error_text());
  self->window_ = window;
  self->dpi_ = dpi_of(window);
  // The object is stored before the procedure is swapped, so the first message that procedure sees
  // can already find it. The pointer does not own the object; on_destroyed and the destructor
  // clear it.
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self.get()));
  SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Win32Window::procedure));
  if ((self->icon_ = icon_from_rgba(icon_rgba, icon_size))) {
    SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(self->icon_));
    SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(self->icon_));
  }
  SIZE outer = self->outer_size({scaled(options.inner_size.width, self->dpi_),
                                 scaled(options.inner_size.height, self->dpi_)});
  // A change of size here already reaches the host through WM_SIZE, before create has returned.
  SetWindowPos(window, nullptr, 0, 0, outer.cx, outer.cy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return self;
}

Win32Window::~Win32Window() {
  // Set first, so that messages sent while closing go to DefWindowProcW and the host hears nothing
  // from a half-destroyed object. The content closes while its window still exists, and the icon
  // goes after the window that uses it.
  detached_ = true;
  if (content_) content_->close();
  content_.reset();
  if (window_) {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
  if (icon_) DestroyIcon(icon_);
}

LRESULT CALLBACK Win32Window::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self || self->detached_) return DefWindowProcW(window, message, wparam, lparam);
  return self->handle(message, wparam, lparam);
}

LRESULT Win32Window::handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    // Windows wants the minimum for the whole window, while the option gives it for the client
    // area.
    case WM_GETMINMAXINFO: {
      SIZE outer =
          outer_size({scaled(min_inner_size_.width, dpi_), scaled(min_inner_size_.height, dpi_)});
      reinterpret_cast<MINMAXINFO*>(lparam)->ptMinTrackSize = {outer.cx, outer.cy};
      return 0;
    }
    case WM_MOVE:
      // A minimized window is parked off screen, and that position is not reported. The message
      // itself carries the client area's corner, so the outer position is asked for instead.
      if (!IsIconic(window_))
        if (auto position = outer_position()) host_.on_window_moved(*this, *position);
      return 0;
    case WM_SIZE:
      resize_content();
      // Minimizing gives a client area of 0 by 0, which the host is not told about.
      if (wparam != SIZE_MINIMIZED)
        host_.on_window_resized(*this, {LOWORD(lparam), HIWORD(lparam)});
      return 0;
    case WM_DPICHANGED: {
      // The system's suggestion keeps the window's logical size on the new
      // monitor; the move and size it causes are reported as usual.
      dpi_ = LOWORD(wparam);
      const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
      // dpi_ must already be the new value here: this call can send WM_GETMINMAXINFO, which scales
      // the minimum size by it.
      SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_CLOSE:
      host_.on_close_requested(*this);
      DestroyWindow(window_);  // no veto
      return 0;
    case WM_DESTROY:
      on_destroyed();
      return 0;
    default:
      return DefWindowProcW(window_, message, wparam, lparam);
  }
}

// Reached through WM_DESTROY, inside DestroyWindow. The link to the object is cut before window_
// is cleared, so later messages go to DefWindowProcW. The host is told last, because it may
// release the object there; neither handle nor procedure touches it afterwards.
void Win32Window::on_destroyed() {
  if (content_) content_->close();
  SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  window_ = nullptr;
  host_.on_window_destroyed(*this);
}

void Win32Window::set_content(std::unique_ptr<WindowContent> content) {
  content_ = std::move(content);
  // Content that arrives after the window was sized would otherwise wait for the next WM_SIZE.
  resize_content();
}

void Win32Window::resize_content() {
  if (content_ && window_) content_->resize(client_rect());
}

RECT Win32Window::client_rect() const {
  RECT client{};
  GetClientRect(window_, &client);
  return client;
}

SIZE Win32Window::outer_size(SIZE client) const {
  // The frame as it is now, when the window shows one: exact whatever the
  // system's frame metrics at this DPI say.
  RECT outer{};
  RECT inner{};
  // If the window is 816 by 639 around a client area of 800 by 600, the frame takes 16 and 39, so
  // a client of 1024 by 768 needs 1040 by 807. A minimized window or an empty client area offers
  // nothing to measure, and the frame is computed from style and DPI.
  if (!IsIconic(window_) && GetWindowRect(window_, &outer) && GetClientRect(window_, &inner) &&
      inner.right > 0 && inner.bottom > 0)
    return {client.cx + (outer.right - outer.left) - inner.right,
            client.cy + (outer.bottom - outer.top) - inner.bottom};
  RECT wanted = outer_rect_for_client(RECT{0, 0, client.cx, client.cy}, style(), 0, dpi_);
  return {wanted.right - wanted.left, wanted.bottom - wanted.top};
}

DWORD Win32Window::style() const {
  return static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE));
}

// The object can outlive its window, as others may still hold the shared pointer.
Result<void> Win32Window::alive() const {
  if (!window_) return fail("window is gone");
  return {};
}

Result<PhysicalSize> Win32Window::inner_size() {
  if (auto ok = alive(); !ok) return fail(ok.error());
  RECT client = client_rect();
  return PhysicalSize{static_cast<std::uint32_t>(client.right - client.left),
                      static_cast<std::uint32_t>(client.bottom - client.top)};
}

Result<PhysicalPosition> Win32Window::outer_position() {
  if (auto ok = alive(); !ok) return fail(ok.error());
  RECT outer{};
  if (!GetWindowRect(window_, &outer)) return fail(last_error_text());
  return PhysicalPosition{outer.left, outer.top};
}

Result<double> Win32Window::scale_factor() {
  if (auto ok = alive(); !ok) return fail(ok.error());
  return static_cast<double>(dpi_) / standard_dpi;
}

Result<bool> Win32Window::is_maximized() {
  if (auto ok = alive(); !ok) return fail(ok.error());
  // A hidden window waiting to be shown maximized counts as maximized already.
  return IsZoomed(window_) != 0 || (maximize_on_show_ && !IsWindowVisible(window_));
}

Result<bool> Win32Window::is_minimized() {
  if (auto ok = alive(); !ok) return fail(ok.error());
  return IsIconic(window_) != 0;
}

Result<bool> Win32Window::is_visible() {
  if (auto ok = alive(); !ok) return fail(ok.error());
  return IsWindowVisible(window_) != 0;
}

Result<bool> Win32Window::is_decorated() {
  if (auto ok = alive(); !ok) return fail(ok.error());
  // The frame last asked for; in full screen the window shows none even when this is true.
  return decorated_;
}

Result<bool> Win32Window::is_fullscreen() {
  if (auto ok = alive(); !ok) return fail(ok.error());
  return fullscreen_;
}

Result<void> Win32Window::set_outer_position(PhysicalPosition position) {
  if (auto ok = alive(); !ok) return ok;
  if (!SetWindowPos(window_, nullptr, position.x, position.y, 0, 0,
                    SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE))
    return fail(last_error_text());
  return {};
}

Result<void> Win32Window::set_inner_size(PhysicalSize size) {
  if (auto ok = alive(); !ok) return ok;
  SIZE outer = outer_size({static_cast<LONG>(size.width), static_cast<LONG>(size.height)});
  if (!SetWindowPos(window_, nullptr, 0, 0, outer.cx, outer.cy,
                    SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE))
    return fail(last_error_text());
  return {};
}

Result<void> Win32Window::set_decorated(bool decorated) {
  if (auto ok = alive(); !ok) return ok;
  decorated_ = decorated;
  if (fullscreen_) return {};  // applied when full screen ends
  // The new style replaces the old one whole, so the bits that record the window's present state
  // are carried over.
  DWORD keep = style() & (WS_VISIBLE | WS_MAXIMIZE | WS_MINIMIZE);
  SetWindowLongPtrW(window_, GWL_STYLE, (decorated ? decorated_style : undecorated_style) | keep);
  // Windows keeps using the old frame until SWP_FRAMECHANGED has it recalculated. The zeros are
  // ignored because of the other flags.
  SetWindowPos(window_, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return {};
}

Result<void> Win32Window::set_fullscreen(bool fullscreen) {
  if (auto ok = alive(); !ok) return ok;
  // Entering twice would overwrite the saved placement with the full-screen one.
  if (fullscreen == fullscreen_) return {};
  if (fullscreen) {
    before_fullscreen_.length = sizeof(before_fullscreen_);
    GetWindowPlacement(window_, &before_fullscreen_);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor);
    // Set before the window changes, so a host called back during the resize already sees full
    // screen.
    fullscreen_ = true;
    // Only visibility is kept. Dropping WS_MAXIMIZE lets the window take the whole monitor,
    // taskbar area included.
    DWORD keep = style() & WS_VISIBLE;
    SetWindowLongPtrW(window_, GWL_STYLE, WS_POPUP | keep);
    const RECT& area = monitor.rcMonitor;
    SetWindowPos(window_, HWND_TOP, area.left, area.top, area.right - area.left,
                 area.bottom - area.top, SWP_FRAMECHANGED | SWP_NOACTIVATE);
    return {};
  }
  fullscreen_ = false;
  DWORD keep = style() & WS_VISIBLE;
  // Uses decorated_ as it is now, so a change asked for during full screen takes effect here. The
  // placement restored next brings back the normal position and whether the window was maximized.
  SetWindowLongPtrW(window_, GWL_STYLE, (decorated_ ? decorated_style : undecorated_style) | keep);
  SetWindowPlacement(window_, &before_fullscreen_);
  SetWindowPos(window_, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return {};
}

Result<void> Win32Window::maximize() {
  if (auto ok = alive(); !ok) return ok;
  // A hidden window is shown maximized when it is shown; its normal size
  // and position stay those to return to.
  if (IsWindowVisible(window_))
    ShowWindow(window_, SW_MAXIMIZE);
  else
    maximize_on_show_ = true;
  return {};
}

Result<void> Win32Window::show() {
  if (auto ok = alive(); !ok) return ok;
  ShowWindow(window_, maximize_on_show_ ? SW_SHOWMAXIMIZED : SW_SHOW);
  // The request counts for one showing only.
  maximize_on_show_ = false;
  return {};
}

Result<void> Win32Window::focus() {
  if (auto ok = alive(); !ok) return ok;
  // Windows decides whether a process may take the foreground; its answer is not passed on.
  SetForegroundWindow(window_);
  SetFocus(window_);
  return {};
}

void Win32Window::execute_script(std::string_view script) {
  // Without content, or once the window is gone, the script is dropped silently.
  if (content_ && window_) content_->execute_script(script);
}

}  // namespace vurn::shell::win32
