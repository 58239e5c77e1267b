// Ending the program on a page's request. The application implements it.
#pragma once

namespace vurn::commands {

class ProcessControl {
 public:
  virtual ~ProcessControl() = default;
  // Ends the event loop with `code`; the orderly shut-down follows. Any thread.
  virtual void exit(int code) = 0;
  // As exit(0), then starts the program again with the same arguments.
  virtual void restart() = 0;
};

}  // namespace vurn::commands
