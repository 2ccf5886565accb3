// The backend of the command-line tools: message boxes go to standard error,
// the clock and sleep are the system's, and there is no window.
#pragma once

#include "platform/platform.h"

namespace orvex::platform {

class ConsoleBackend : public Backend {
 public:
  void MessageBox(std::string_view text, std::string_view caption) override;
};

}  // namespace orvex::platform
