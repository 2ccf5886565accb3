// What every Direct3D edition's device handling shares, with or without
// textures: D3DX started and a context made on the main window at the first
// of three hardware levels that the machine offers, the context released
// and D3DX stopped, the recovery after a failed frame, failing results
// turned into CExceptions, the D3DX error box, and how a scene object's
// failure is reported: never for a lost device (the frame is abandoned and
// the device rebuilt), once for a failure that lasts.  Owns
// theHardwareLevels and theDrawingFailures.  Needs only the layer and the
// platform.
#pragma once

#include <set>
#include <string>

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
// What CheckResult throws for a lost device (DDERR_SURFACELOST), and a
// drawing routine that finds no device: no scene object reports it; it
// ends the frame, whose handler rebuilds the device without a box.
class DeviceLost : public CException {
 public:
  using CException::CException;
};

// Returns for code >= 0; else throws a heap CException owning the code's
// text (a DeviceLost for a lost device).
void CheckResult(d3d::HRESULT code);
// The code's text in a "D3DX Error" box.
void ShowD3DXError(d3d::HRESULT code);

// The scene objects' drawing routines that are failing, by their box
// titles.  A routine called once per tile would otherwise show a box per
// tile per frame: its first failure is shown, and it is shown again only
// after a frame in which it did not fail.
class DrawingFailures {
 public:
  // Whether a failure of the routine under title is to be shown now.
  bool FirstFor(const char* title);
  // The end of a frame (drawn or abandoned): the routines that did not fail
  // during it are no longer failing.
  void EndFrame();
  // Nothing failing, as at start-up.
  void Clear() { failing_.clear(), failedThisFrame_.clear(); }

 private:
  std::set<std::string> failing_, failedThisFrame_;
};

extern DrawingFailures theDrawingFailures;

// Runs draw, a scene object's drawing; whatever it throws ends the drawing
// there.  A lost device goes on to the frame; anything else is shown in a
// box titled title (a CException's message, else "Unknown exception."),
// unless this routine's failure was shown already and has not stopped
// (theDrawingFailures).
template <typename Draw>
void DrawReportingFailures(const char* title, Draw&& draw) {
  try {
    draw();
  } catch (DeviceLost*) {
    throw;
  } catch (CException* e) {
    if (theDrawingFailures.FirstFor(title))
      platform::MessageBox(e->GetErrorText() ? e->GetErrorText() : "", title);
    delete e;
  } catch (...) {
    if (theDrawingFailures.FirstFor(title)) platform::MessageBox("Unknown exception.", title);
  }
}

}  // namespace orvex::render_d3d
