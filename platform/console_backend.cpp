/*
 * Writes message boxes and a self-overwriting progress line to standard error. Progress calls
 * share one line: showing and updating rewrite it, and closing erases it.
 */
#include "platform/console_backend.h"

#include <unistd.h>

#include <cstdio>

namespace orvex::platform {

namespace {

// Back to the start of the line, the line's old text erased.
constexpr char kRewriteLine[] = "\r\033[K";

void WriteProgressLine(const ProgressDialogObject& dialog) {
  std::fprintf(stderr, "%s%s: %s", kRewriteLine, dialog.caption.c_str(), dialog.text.c_str());
  // The line has no newline, so it is flushed explicitly.
  std::fflush(stderr);
}

}  // namespace

void ConsoleBackend::MessageBox(std::string_view text, std::string_view caption) {
  // The precision arguments bound the output, since a string_view need not end in a zero byte.
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(caption.size()), caption.data(),
               static_cast<int>(text.size()), text.data());
}

bool ConsoleBackend::ShowProgressDialog(ProgressDialogObject& dialog) {
  // Returning false makes ProgressDialog skip its later update and close calls.
  if (!::isatty(STDERR_FILENO)) return false;
  WriteProgressLine(dialog);
  return true;
}

void ConsoleBackend::SetProgressDialogText(ProgressDialogObject& dialog) { WriteProgressLine(dialog); }

void ConsoleBackend::CloseProgressDialog(ProgressDialogObject&) {
  std::fprintf(stderr, "%s", kRewriteLine);
  std::fflush(stderr);
}

}  // namespace orvex::platform
