// The Direct3D device handling of the simple edition: every Direct3D
// edition's (render_d3d/device_core.h) on its own context, without textures.
#include "render_d3d/device_core.h"
#include "simple/d3d/renderer.h"

namespace orvex {

d3d::ID3DXContext* theContext = nullptr;

d3d::HRESULT InitGraphics() { return render_d3d::StartContext(&theContext); }

void ShutDownGraphics() { render_d3d::StopContext(theContext); }

void RecoverDevice() { render_d3d::RecoverDevice(theContext); }

}  // namespace orvex
