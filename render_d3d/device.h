// The complete Direct3D edition's graphics device: the one rendering context
// on the main window (made as every Direct3D edition makes it,
// device_core.h), the four textures, the context following the window's
// size, the texture boxes, and the fog colour the user chooses.  Owns
// theContext, theTextures, theFogColor and theCustomColors.
#pragma once

#include "d3d/d3d.h"
#include "platform/platform.h"
#include "render_d3d/device_core.h"

namespace orvex::render_d3d {

enum TextureSlot { kEarthColorSlot = 0, kEarthGreySlot = 1, kBeamSlot = 2, kSpaceshipSlot = 3 };
inline constexpr int kTextureSlots = 4;

extern d3d::ID3DXContext* theContext;
// Null slots are absent textures: their objects are drawn in vertex colours.
extern d3d::IDirectDrawSurface7* theTextures[kTextureSlots];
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
// One texture slot from a BMP file; false when it fails, the slot null.
// InitGraphics shows the files that failed in one "Texture Failure" box,
// each once for the file as it is and the space that is open
// (theTextureFailures).
bool LoadTextureFile(d3d::IDirect3DDevice7* device, int slot, const char* path);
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

// Back to the start-up state (for tests): graphics shut down, no drawing
// failure shown yet, fog colour black, the custom colours white.
void ResetDeviceState();

}  // namespace orvex::render_d3d
