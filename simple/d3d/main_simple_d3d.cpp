// orvex-simple-d3d: the simple edition on our Direct3D layer, in a Qt
// window.  No arguments: the Space menu chooses the space.
#include "platform/qt/qt_backend.h"
#include "simple/d3d/simple_d3d.h"

int main(int argc, char** argv) {
  auto backend = orvex::platform::MakeQtBackend(argc, argv);
  orvex::platform::SetBackend(backend.get());
  const int code = orvex::RunOrvex(orvex::SimpleD3DEdition());
  orvex::platform::SetBackend(nullptr);
  return code;
}
