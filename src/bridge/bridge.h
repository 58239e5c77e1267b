// The native half of the page bridge: transport check, invocation key,
// access policy and routing of each page call.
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

class Bridge {
 public:
  Bridge();
  // The bridge script for every top-level document, carrying this run's key.
  std::string page_script() const;
  // Called on the main thread for every call the transport delivers.
  void handle(const std::shared_ptr<app::Application>& app,
              const std::shared_ptr<shell::Window>& window, shell::PageCall call);

 private:
  std::string invoke_key_;
};

}  // namespace vurn::bridge
