// The native half of the page bridge: for each page call, the transport
// check, the invocation key, the access policy, then routing to a facility,
// the shell's app commands or the program's command dispatcher.
#pragma once

#include <memory>
#include <string>

#include "shell/page_call.h"

namespace vurn::shell {
class Window;
}
namespace vurn::app {
class Application;
}

namespace vurn::bridge {

struct Call;

class Bridge {
 public:
  Bridge();
  // The bridge script for every top-level document, carrying this run's key.
  std::string page_script() const;
  // On the main thread, for every call the transport delivers; `window` is
  // null when the calling web view is unknown.
  void handle(const std::shared_ptr<app::Application>& app,
              const std::shared_ptr<shell::Window>& window, shell::PageCall page_call) const;

 private:
  void route(const std::shared_ptr<app::Application>& app, const std::string& key,
             Call& call) const;

  std::string invoke_key_;
};

}  // namespace vurn::bridge
