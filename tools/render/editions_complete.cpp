// orvex-render's editions: the two complete ones.
#include "render_d3d/device.h"
#include "shell/complete_d3d.h"
#include "shell/complete_gl.h"
#include "shell/space_load.h"
#include "space/space.h"
#include "tools/render/render.h"

namespace orvex {

const RenderTool& ThisRenderTool() {
  static const RenderTool tool{"orvex-render",
                               "Draws a space file into a PNG picture, without a window or a display.", true};
  return tool;
}

const Edition& EditionToRender(RenderEdition edition) {
  return edition == RenderEdition::CompleteD3D ? CompleteD3DEdition() : CompleteGLEdition();
}

// True says that a load was running and has been waited for; RenderPicture then leaves that pump
// and asks again at the next one.
bool WaitForSpaceLoad() {
  if (!SpaceLoadRunning()) return false;
  WaitForSpaceLoadWork();
  return true;
}

bool SpaceInstalled() { return theNumMatrices > 0; }

void ApplyEditionOptions(const RenderRequest& request) {
  // Without --fog-color the device keeps its colour. 203040 becomes 0xFF203040: six digits leave
  // the top byte zero and the OR fills it.
  if (request.fogColor) render_d3d::theFogColor = 0xFF000000u | *request.fogColor;
}

}  // namespace orvex
