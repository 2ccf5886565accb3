// orvex-render-simple-gl's and orvex-render-simple-d3d's edition: the
// simple one of ORVEX_RENDER_SIMPLE_D3D's choice.
#include "simple/scenery.h"
#include "tools/render/render.h"
#if ORVEX_RENDER_SIMPLE_D3D
#include "simple/d3d/simple_d3d.h"
#else
#include "simple/gl/simple_gl.h"
#endif

namespace orvex {

const RenderTool& ThisRenderTool() {
#if ORVEX_RENDER_SIMPLE_D3D
  static const RenderTool tool{
      "orvex-render-simple-d3d",
      "Draws the simple Direct3D edition's scene into a PNG picture, without a window "
      "or a display (orvex-render --simple d3d runs it).",
      false};
#else
  static const RenderTool tool{"orvex-render-simple-gl",
                               "Draws the simple OpenGL edition's scene into a PNG picture, without a window "
                               "or a display (orvex-render --simple gl runs it).",
                               false};
#endif
  return tool;
}

// The parameter is unnamed because the build has already settled the edition; whatever the request
// holds, the one compiled in is returned.
const Edition& EditionToRender(RenderEdition) {
#if ORVEX_RENDER_SIMPLE_D3D
  return SimpleD3DEdition();
#else
  return SimpleGLEdition();
#endif
}

// With nothing to wait for, RenderPicture's pump goes straight on to its stages.
bool WaitForSpaceLoad() { return false; }

bool SpaceInstalled() { return true; }

void ApplyEditionOptions(const RenderRequest& request) {
  // Without --space the optional is empty and SelectSpace is not called, so the edition keeps the
  // space it has.
  if (request.simpleSpace) SelectSpace(*request.simpleSpace);
}

}  // namespace orvex
