// orvex-simple-d3d's edition: the simple shell with the Direct3D handlers
// (the context and its size, the frame).
#include "simple/d3d/simple_d3d.h"

#include "platform/program.h"
#include "simple/d3d/renderer.h"
#include "simple/scenery.h"
#include "simple/shell.h"

namespace orvex {

using namespace platform;

namespace {

bool CreateScene() {
  SetSimpleEdition(kDirect3DSimple);
  return CreateSceneryObjects();
}

// At start-up a failing code is shown in a "D3DX Error" box; a failing
// rebuild is reported by the shell core ("We're cooked.").
bool StartGraphics(GraphicsStart start) {
  const d3d::HRESULT code = InitGraphics();
  if (code < 0 && start == GraphicsStart::StartUp) ShowD3DXError(code);
  return code >= 0;
}

}  // namespace

const Edition& SimpleD3DEdition() {
  // No device context of its own.
  static const Edition edition{kDirect3DEdition,
                               SimpleWindow("Sample Code (Direct3D)", kCsHRedraw | kCsVRedraw),
                               SimpleCommands(),
                               {CreateScene, DeleteSceneryObjects},
                               {StartGraphics, ShutDownGraphics, ResizeGraphics, DrawFrame}};
  return edition;
}

}  // namespace orvex
