// The call record: what a command receives for one page call that passed the
// transport check, the invocation key and the access policy.
#pragma once

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge/responder.h"
#include "shell/shared_bytes.h"

namespace vurn::shell {
class Window;
}

namespace vurn::bridge {

// Raw bytes are kept apart from JSON: no key can be looked up in them.
struct RawBytes {
  std::string bytes;
};

using Arguments = std::variant<nlohmann::json, RawBytes>;

// A text as the parts it arrived in, in order.
using TextParts = std::vector<shell::SharedBytes>;

// A string argument the page sent apart from its call's JSON text (a large
// one), in its parts. Its place in the JSON, `pointer`, holds a placeholder
// string until the text is joined into it; a command registered to read such
// texts in parts receives them in `Call::blobs` instead.
struct Blob {
  std::string pointer;  // a JSON pointer
  TextParts parts;
};

struct Call {
  // The key as the page sent it; once routed to a facility's command, the
  // part after the bar.
  std::string command;
  Arguments arguments = nlohmann::json::object();
  std::shared_ptr<shell::Window> window;
  Responder responder;
  // Only for a command that reads large texts in parts.
  std::vector<Blob> blobs;
};

}  // namespace vurn::bridge
