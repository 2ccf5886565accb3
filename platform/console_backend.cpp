#include "platform/console_backend.h"

#include <cstdio>

namespace orvex::platform {

void ConsoleBackend::MessageBox(std::string_view text, std::string_view caption) {
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(caption.size()), caption.data(),
               static_cast<int>(text.size()), text.data());
}

}  // namespace orvex::platform
