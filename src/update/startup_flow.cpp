#include "update/startup_flow.h"

namespace vurn::update {

void start_startup_update(const std::shared_ptr<app::Application>&) {}

}  // namespace vurn::update
