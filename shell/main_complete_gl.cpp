// orvex-complete-gl: the complete edition on OpenGL, in a Qt window.
//   orvex-complete-gl [FILE]   FILE (*.gen or *.mat) is opened at start-up.
#include "platform/qt/qt_backend.h"
#include "shell/complete_gl.h"

int main(int argc, char** argv) {
  auto backend = orvex::platform::MakeQtBackend(argc, argv);
  orvex::platform::SetBackend(backend.get());
  const int code = orvex::RunOrvex(orvex::CompleteGLEdition(), argc > 1 ? argv[1] : nullptr);
  orvex::platform::SetBackend(nullptr);
  return code;
}
