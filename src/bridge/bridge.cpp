#include "bridge/bridge.h"

namespace vurn::bridge {

Bridge::Bridge() = default;

std::string Bridge::page_script() const { return {}; }

void Bridge::handle(const std::shared_ptr<app::Application>&,
                    const std::shared_ptr<shell::Window>&, shell::PageCall call) {
  if (call.reply) call.reply->drop();
}

}  // namespace vurn::bridge
