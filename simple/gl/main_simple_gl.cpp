// orvex-simple-gl: the simple edition on OpenGL, in a Qt window.  No
// arguments: the Space menu chooses the space.
#include "platform/qt/qt_backend.h"
#include "simple/gl/simple_gl.h"

int main(int argc, char** argv) {
  auto backend = orvex::platform::MakeQtBackend(argc, argv);
  orvex::platform::SetBackend(backend.get());
  const int code = orvex::RunOrvex(orvex::SimpleGLEdition());
  orvex::platform::SetBackend(nullptr);
  return code;
}
