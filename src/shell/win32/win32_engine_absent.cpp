// The engine layer of a build made without the WebView2 SDK: no runtime is
// ever found, so the program shows the missing-runtime dialog and ends.
#include "shell/win32/win32_webview_engine.h"

namespace vurn::shell::win32 {
namespace {

class AbsentEngines final : public EngineFactory {
 public:
  std::optional<std::wstring> runtime_version() override { return std::nullopt; }
  Result<std::unique_ptr<Engine>> create(HWND, const EngineOptions&, EngineEvents&) override {
    return fail("this build has no WebView2 host");
  }
};

}  // namespace

std::unique_ptr<EngineFactory> make_engine_factory() { return std::make_unique<AbsentEngines>(); }

}  // namespace vurn::shell::win32
