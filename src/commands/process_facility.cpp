#include "commands/process_facility.h"

#include "app/application.h"
#include "bridge/arguments.h"

namespace vurn::commands {

bool ProcessFacility::handle(bridge::Call& call) {
  if (call.command == "exit") {
    auto code = bridge::take_i32(call, "code");
    if (!code) {
      call.responder.reject(code.error());
      return true;
    }
    call.responder.resolve(nullptr);
    call.app->exit(*code);
    return true;
  }
  if (call.command == "restart") {
    call.responder.resolve(nullptr);
    call.app->restart();
    return true;
  }
  return false;
}

}  // namespace vurn::commands
