// orvex-simple-gl's edition: the simple shell with the OpenGL handlers (the
// GL context on the window, the viewport and the frame).
#include "simple/gl/simple_gl.h"

#include <GL/gl.h>

#include "platform/program.h"
#include "simple/gl/renderer.h"
#include "simple/projection.h"
#include "simple/scenery.h"
#include "simple/shell.h"

namespace orvex {

using namespace platform;

namespace {

bool CreateScene() {
  SetSimpleEdition(kOpenGLSimple);
  return CreateSceneryObjects();
}

// No textures and no display lists: the context is all.
bool InitGraphics(GraphicsStart) { return InitMainWindowGL(); }

void Resize(int width, int height) {
  if (theMainWindow) glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
  SetProjectionAspect(width, height);
}

}  // namespace

const Edition& SimpleGLEdition() {
  static const Edition edition{kOpenGLEdition,
                               SimpleWindow("Sample Code (OpenGL)", kCsOwnDC | kCsHRedraw | kCsVRedraw),
                               SimpleCommands(),
                               {CreateScene, DeleteSceneryObjects},
                               {InitGraphics, ReleaseMainWindowGL, Resize, DrawFrame}};
  return edition;
}

}  // namespace orvex
