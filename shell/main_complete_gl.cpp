// orvex-complete-gl: the complete edition on OpenGL, in a Qt window.
//   orvex-complete-gl [OPTION]... [FILE]   FILE (*.gen or *.mat) is opened at start-up;
//   --help and --version answer before any window opens.
#include "shell/complete_gl.h"
#include "shell/program_main.h"

int main(int argc, char** argv) {
  return orvex::OrvexMain(argc, argv, {"orvex-complete-gl", true}, orvex::CompleteGLEdition());
}
