// orvex-complete-gl's edition: the complete edition's shell data and its
// OpenGL handlers (the GL context on the window, the
// textures, the Earth's display lists, the viewport and the frame).
#include "shell/complete_gl.h"

#include <GL/gl.h>

#include <memory>
#include <new>

#include "files/data_files.h"
#include "render_gl/draw_frame.h"
#include "render_gl/spinning_earth.h"
#include "render_gl/textures.h"
#include "shell/complete.h"
#include "shell/resources.h"
#include "viewer/frame.h"
#include "viewer/projection.h"

namespace orvex {

using namespace platform;

namespace {

bool CreateScene() {
  // Building the meshes allocates memory. A failure is caught before anything else is set up, so
  // returning false leaves nothing to undo.
  try {
    theEarth = std::make_unique<SpinningEarth>();
  } catch (const std::bad_alloc&) {
    theEarth.reset();
    return false;
  }
  SaveStartDirectory();
  SetTurningObjects({theEarth.get()});
  ConnectViewerToSpace();
  return true;
}

void DeleteScene() {
  // SetTurningObjects was given a bare pointer, so that is withdrawn before the globe is deleted.
  SetTurningObjects({});
  theEarth.reset();
  DisconnectViewerFromSpace();
}

bool InitGraphics(GraphicsStart) {
  if (!InitMainWindowGL()) return false;
  // Textures and display lists need a current context, so both follow InitMainWindowGL; without a
  // globe the lists are left out.
  LoadTextures();
  if (theEarth) theEarth->CreateDisplayLists();
  return true;
}

void ShutDownGraphics() {
  // The reverse order of InitGraphics: deleting lists and textures still needs the context, which
  // is therefore released last.
  if (theEarth) theEarth->DeleteDisplayLists();
  DeleteTextures();
  ReleaseMainWindowGL();
}

void Resize(int width, int height) {
  BuildProjections();
  // glViewport needs a context, so without a main window the projections are rebuilt but the
  // viewport is left alone.
  if (theMainWindow) glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
}

}  // namespace

const Edition& CompleteGLEdition() {
  static const Edition edition{kOpenGLEdition,
                               CompleteWindow("Orvex (OpenGL)", OrvexMenu),
                               CompleteCommands(),
                               {CreateScene, DeleteScene},
                               {InitGraphics, ShutDownGraphics, Resize, DrawFrame, DrawPicture},
                               {ApplyCompleteSettings, CollectCompleteSettings}};
  return edition;
}

}  // namespace orvex
