// What every Direct3D edition's device handling shares, with or without
// textures: D3DX started and a context made on the main window at the first
// of three hardware levels that the machine offers, the context released
// and D3DX stopped, the recovery after a failed frame, failing results
// turned into CExceptions, and the D3DX error box.  Owns theHardwareLevels.
// Needs only the layer and the platform.
#pragma once

#include "d3d/d3d.h"
#include "platform/platform.h"
#include "space/exception.h"

namespace orvex::render_d3d {

// Tried in this order: transform-and-lighting hardware, rasterisation
// hardware, the software rasteriser.
extern const d3d::DWORD theHardwareLevels[3];

// D3DXInitialize, then a windowed context on platform::theMainWindow at the
// first level that works, into *context.  0, or the failing code (the third
// level's when none works).
d3d::HRESULT StartContext(d3d::ID3DXContext** context);
// Releases the context (when there is one, setting it to null) and stops
// D3DX, in every case.
void StopContext(d3d::ID3DXContext*& context);
// After a device call failed during a frame: waits (500 ms at a time) while
// another program holds the display, then rebuilds the graphics as after a
// display change (platform::ReinitGraphics: nothing while minimized, the
// "We're cooked." box and the quit message when the rebuild fails).
void RecoverDevice(d3d::ID3DXContext* context);
// Returns for code >= 0; else throws a heap CException owning the code's
// text.
void CheckResult(d3d::HRESULT code);
// The code's text in a "D3DX Error" box.
void ShowD3DXError(d3d::HRESULT code);

// Runs draw, a scene object's drawing; whatever it throws is shown in a box
// titled title (a CException's message, else "Unknown exception.") and
// ends the drawing there.
template <typename Draw>
void DrawReportingFailures(const char* title, Draw&& draw) {
  try {
    draw();
  } catch (CException* e) {
    platform::MessageBox(e->GetErrorText() ? e->GetErrorText() : "", title);
    delete e;
  } catch (...) {
    platform::MessageBox("Unknown exception.", title);
  }
}

}  // namespace orvex::render_d3d
