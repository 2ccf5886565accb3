// orvex-simple-gl: the simple edition on OpenGL, in a Qt window.  No FILE:
// the Space menu chooses the space.
#include "shell/program_main.h"
#include "simple/gl/simple_gl.h"

int main(int argc, char** argv) {
  return orvex::OrvexMain(argc, argv, {"orvex-simple-gl", false}, orvex::SimpleGLEdition());
}
