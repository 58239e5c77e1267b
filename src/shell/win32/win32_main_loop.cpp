#include "shell/win32/win32_main_loop.h"

#include "shell/win32/win32_error.h"

namespace vurn::shell::win32 {
namespace {

constexpr wchar_t window_class[] = L"VurnMainLoopTasks";
constexpr UINT run_task_message = WM_APP + 1;

}  // namespace

MainLoop::~MainLoop() {
  if (window_) DestroyWindow(window_);
}

Result<void> MainLoop::init() {
  main_thread_ = std::this_thread::get_id();
  WNDCLASSEXW type{};
  type.cbSize = sizeof(type);
  type.lpfnWndProc = window_procedure;
  type.hInstance = GetModuleHandleW(nullptr);
  type.lpszClassName = window_class;
  if (!RegisterClassExW(&type) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    return fail(last_error_text());
  // A message-only window: it receives the posted tasks and nothing else.
  window_ = CreateWindowExW(0, window_class, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                            type.hInstance, this);
  if (!window_) return fail(last_error_text());
  return {};
}

int MainLoop::run() {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  std::lock_guard lock(mutex_);
  ended_ = true;
  tasks_.clear();
  return exit_code_;
}

void MainLoop::quit(int code) {
  exit_code_ = code;
  PostQuitMessage(code);
}

bool MainLoop::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    if (ended_ || !window_) return false;
    tasks_.push_back(std::move(task));
  }
  signal();
  return true;
}

// One message per task, so that a task that opens a modal dialog leaves the
// rest to the dialog's message loop. A message the full queue refused is
// made up for when the next task runs.
void MainLoop::signal() {
  if (PostMessageW(window_, run_task_message, 0, 0)) ++signals_pending_;
}

void MainLoop::run_one_task() {
  --signals_pending_;
  std::function<void()> task;
  bool more = false;
  {
    std::lock_guard lock(mutex_);
    if (tasks_.empty()) return;
    task = std::move(tasks_.front());
    tasks_.pop_front();
    more = !tasks_.empty();
  }
  if (more && signals_pending_ <= 0) signal();
  task();
}

LRESULT CALLBACK MainLoop::window_procedure(HWND window, UINT message, WPARAM wparam,
                                            LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<MainLoop*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == run_task_message && self) {
    self->run_one_task();
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace vurn::shell::win32
