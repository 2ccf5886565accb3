// The Direct3D edition's graphics device: D3DX started and stopped, the one
// rendering context on the main window (tried at three hardware levels),
// the four textures, the context following the window's size, the rebuild
// after a display change or a failed frame, failing results turned into
// CExceptions, the error boxes, and the fog colour the user chooses.  Owns
// theContext, theTextures, theHardwareLevels, theFogColor and
// theCustomColors.
#pragma once

#include "d3d/d3d.h"
#include "platform/platform.h"
#include "space/exception.h"

namespace orvex::render_d3d {

enum TextureSlot { kEarthColorSlot = 0, kEarthGreySlot = 1, kBeamSlot = 2, kSpaceshipSlot = 3 };
inline constexpr int kTextureSlots = 4;

extern d3d::ID3DXContext* theContext;
// Null slots are absent textures: their objects are drawn in vertex colours.
extern d3d::IDirectDrawSurface7* theTextures[kTextureSlots];
// Tried in this order: transform-and-lighting hardware, rasterisation
// hardware, the software rasteriser.
extern const d3d::DWORD theHardwareLevels[3];
// Bytes alpha, red, green, blue from the top; opaque black at start-up.
extern d3d::D3DCOLOR theFogColor;
// The colour dialog's custom colours (0x00BBGGRR), kept through the run.
extern platform::ColorRef theCustomColors[16];

// Starts D3DX, makes theContext on the main window and loads theTextures.
// 0 on success, else the failing code (what was made stays for
// ShutDownGraphics).  A missing device or texture is shown in a box and
// does not fail.
d3d::HRESULT InitGraphics();
// Releases the textures and the context and stops D3DX; safe after a
// partial or failed InitGraphics.
void ShutDownGraphics();
// After a device call failed during a frame: waits (500 ms at a time) while
// another program holds the display, then rebuilds the graphics as after a
// display change (platform::ReinitGraphics: nothing while minimized, the
// "We're cooked." box and the quit message when the rebuild fails).
void RecoverDevice();
// One texture slot from a BMP file; a failure is shown in a "Texture
// Failure" box naming path, and the slot stays null.
void LoadTextureFile(d3d::IDirect3DDevice7* device, int slot, const char* path);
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
// Options > Fog Color...: the colour dialog with theFogColor; a confirmed
// choice replaces it.
void ChooseFogColor();
// The size message: the context's buffers follow the client size (when
// there is a context; the result is ignored).
void ResizeContext(int width, int height);

// theFogColor <-> the platform's colour (red and blue bytes exchanged, the
// rest in place).
constexpr platform::ColorRef ColorRefOfD3DColor(d3d::D3DCOLOR c) {
  return (c & 0xFF00FF00u) | ((c >> 16) & 0xFFu) | ((c & 0xFFu) << 16);
}
constexpr d3d::D3DCOLOR D3DColorOfColorRef(platform::ColorRef c) { return ColorRefOfD3DColor(c); }

// Back to the start-up state (for tests): graphics shut down, fog colour
// black, the custom colours white.
void ResetDeviceState();

}  // namespace orvex::render_d3d
