// The simple edition on our Direct3D layer: the device handling (the
// context on the window at the best hardware level, failing calls turned
// into exceptions, recovery from a lost device), the solids drawn through
// the device, and the frame with its hint text.  No textures.  Owns
// theContext.
#pragma once

#include "d3d/d3d.h"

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
// Returns for a code that is not negative; otherwise throws a CException
// (on the heap, as a pointer) that owns the layer's text of the code.
void CheckResult(d3d::HRESULT code);
// The layer's text of the code in a "D3DX Error" box.
void ShowD3DXError(d3d::HRESULT code);

// The size message: the context's buffers follow (result ignored), and the
// projections the window's shape.
void ResizeGraphics(int width, int height);

// Draws and shows one frame; nothing without a window or while it is
// minimized.  A failing device call abandons the frame and recovers.
void DrawFrame();

}  // namespace orvex
