// The simple edition on our Direct3D layer: the device handling (the
// context on the window at the best hardware level, failing calls turned
// into exceptions, recovery from a lost device), the solids drawn through
// the device, and the frame with its hint text.  No textures.  Owns
// theContext.
#pragma once

#include "d3d/d3d.h"
#include "render_d3d/device_core.h"

namespace orvex {

extern d3d::ID3DXContext* theContext;

// Starts the layer and makes theContext on the main window, trying the
// transform-and-lighting, the rasterisation and the software level in turn.
// 0, or the failing code (the third level's when none can be made).
d3d::HRESULT InitGraphics();
// Releases theContext and stops the layer; safe after a failed InitGraphics.
void ShutDownGraphics();
// After a device call failed in a frame: waits while another program holds
// the display, then makes everything anew (platform::ReinitGraphics).
void RecoverDevice();
// The result convention and the D3DX error box of every Direct3D edition.
using render_d3d::CheckResult;
using render_d3d::ShowD3DXError;

// The size message: the context's buffers follow (result ignored), and the
// projections the window's shape.
void ResizeGraphics(int width, int height);

// Draws and shows one frame; nothing without a window or while it is
// minimized.  A failing device call abandons the frame and recovers.
void DrawFrame();

}  // namespace orvex
