// The backend of the command-line tools: message boxes go to standard error,
// the clock and sleep are the system's, and there is no window.  A progress
// dialog is one line on standard error, rewritten in place, when that is a
// terminal (nothing otherwise); it cannot be cancelled (the terminal's
// interrupt stops the tool).
#pragma once

#include "platform/platform.h"

namespace orvex::platform {

class ConsoleBackend : public Backend {
 public:
  void MessageBox(std::string_view text, std::string_view caption) override;
  bool ShowProgressDialog(ProgressDialogObject& dialog) override;
  void SetProgressDialogText(ProgressDialogObject& dialog) override;
  void CloseProgressDialog(ProgressDialogObject& dialog) override;
};

}  // namespace orvex::platform
