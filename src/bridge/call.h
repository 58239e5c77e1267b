// The call record: what a command receives for one page call that passed the
// transport check, the invocation key and the access policy.
#pragma once

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge/responder.h"
#include "policy/policy_entry.h"

namespace vurn::app {
class Application;
}
namespace vurn::shell {
class Window;
}

namespace vurn::bridge {

// Raw bytes are kept apart from JSON: no key can be looked up in them.
struct RawBytes {
  std::string bytes;
};

using Arguments = std::variant<nlohmann::json, RawBytes>;

struct Call {
  // The name as the page sent it; for facility calls the part after the bar.
  std::string command;
  Arguments arguments = nlohmann::json::object();
  std::shared_ptr<shell::Window> window;
  std::shared_ptr<app::Application> app;
  Responder responder;
  // The entries that allowed the call; scope-aware commands read them.
  std::vector<policy::PolicyEntry> entries;
};

}  // namespace vurn::bridge
