// orvex-complete-d3d: the complete edition on our Direct3D layer, in a Qt
// window.
//   orvex-complete-d3d [OPTION]... [FILE]   FILE (*.gen or *.mat) is opened at start-up;
//   --help and --version answer before any window opens.
#include "shell/complete_d3d.h"
#include "shell/program_main.h"

int main(int argc, char** argv) {
  return orvex::OrvexMain(argc, argv, {"orvex-complete-d3d", true}, orvex::CompleteD3DEdition());
}
