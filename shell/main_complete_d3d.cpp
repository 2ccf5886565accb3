// orvex-complete-d3d: the complete edition on our Direct3D layer, in a Qt
// window.
//   orvex-complete-d3d [FILE]   FILE (*.gen or *.mat) is opened at start-up.
#include "platform/qt/qt_backend.h"
#include "shell/complete_d3d.h"

int main(int argc, char** argv) {
  auto backend = orvex::platform::MakeQtBackend(argc, argv);
  orvex::platform::SetBackend(backend.get());
  const int code = orvex::RunOrvex(orvex::CompleteD3DEdition(), argc > 1 ? argv[1] : nullptr);
  orvex::platform::SetBackend(nullptr);
  return code;
}
