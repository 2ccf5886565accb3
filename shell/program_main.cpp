#include "shell/program_main.h"

#include <optional>
#include <string>

#include "platform/qt/qt_backend.h"
#include "shell/settings.h"
#include "viewer/frame_slices.h"

namespace orvex {

int OrvexMain(int argc, char** argv, const cli::WindowProgram& program, const Edition& edition) {
  cli::StartSpace start;
  if (const auto exit = cli::ParseWindowProgramCommandLine(program, argc, argv, start)) return *exit;
  theSettingsPath = SettingsPathFor(program.name);
  auto backend = platform::MakeQtBackend(argc, argv);
  platform::SetBackend(backend.get());
  // In a window of its own the program answers between the slices of a
  // frame too large for the pace.
  theSliceFrames = true;
  const int code = RunOrvex(edition, start.file ? start.file->c_str() : nullptr,
                            start.census ? start.census->c_str() : nullptr);
  platform::SetBackend(nullptr);
  return code;
}

}  // namespace orvex
