// orvex-complete-gl: the complete edition on OpenGL, in a Qt window.
//   orvex-complete-gl [OPTION]... [FILE]   FILE (*.gen or *.mat) is opened at start-up;
//   --help and --version answer before any window opens.
#include "command_line/command_line.h"
#include "platform/qt/qt_backend.h"
#include "shell/complete_gl.h"

int main(int argc, char** argv) {
  std::optional<std::string> file;
  if (const auto exit =
          orvex::cli::ParseWindowProgramCommandLine({"orvex-complete-gl", true}, argc, argv, file))
    return *exit;
  auto backend = orvex::platform::MakeQtBackend(argc, argv);
  orvex::platform::SetBackend(backend.get());
  const int code = orvex::RunOrvex(orvex::CompleteGLEdition(), file ? file->c_str() : nullptr);
  orvex::platform::SetBackend(nullptr);
  return code;
}
