// The call record: what a command receives for one page call that passed the
// transport check, the invocation key and the access policy.
#pragma once

#include <memory>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "bridge/responder.h"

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
  // The key as the page sent it; once routed to a facility's command, the
  // part after the bar.
  std::string command;
  Arguments arguments = nlohmann::json::object();
  std::shared_ptr<shell::Window> window;
  Responder responder;
};

}  // namespace vurn::bridge
