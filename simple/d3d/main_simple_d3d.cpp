// orvex-simple-d3d: the simple edition on our Direct3D layer, in a Qt
// window.  No FILE: the Space menu chooses the space.
#include "shell/program_main.h"
#include "simple/d3d/simple_d3d.h"

int main(int argc, char** argv) {
  return orvex::OrvexMain(argc, argv, {"orvex-simple-d3d", false}, orvex::SimpleD3DEdition());
}
