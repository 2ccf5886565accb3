// Frame composition of the Direct3D edition: the render states, the clear
// (to the fog colour) or the spaceship backdrop, every tile drawn once per
// eye and hemisphere pass with its culling, Earth and beams under the
// device's vertex fog, stereo by eye colours added into one picture, the
// hint and the frame-rate read-out drawn over the picture, and a failing
// device call turned into a lost frame and a rebuilt device.  A pass takes
// the tiles nearest first and ends where fog hides every later one; it
// queues every visible Earth, then every visible beam, in world
// coordinates (beams kept between frames) and draws each queue in a few
// calls; a tile outside the chart w > 0 (a spherical space) is drawn on
// its own, as the globe and the beams draw themselves.  Owns
// theLastDrawTime, theEyeColors, theBackdropProjection and theBackdropQuads.
#pragma once

#include <cstdint>
#include <string>

#include "d3d/d3d.h"
#include "files/png_file.h"
#include "geometry/matrix.h"

namespace orvex::render_d3d {

// The tick count of the previous frame drawn with the read-out on.
extern std::uint32_t theLastDrawTime;
// Eye 0 white, 1 (left) red, 2 (right) cyan.
extern const d3d::D3DCOLOR theEyeColors[3];
// Maps a corner (x, y, 1) to depth 0.4 at screen position (x, y).
extern const Matrix44 theBackdropProjection;
// The backdrop under fog (fog factor 25/255) and without.
extern const d3d::D3DLVERTEX theBackdropQuads[2][4];

// Draws and shows one frame; nothing without a window or while minimized.
void DrawFrame();
// The same frame without the hint and the read-out, read back from the back
// buffer instead of shown (RGB); empty without a window, while minimized or
// when a device call failed (the device is then rebuilt as after any
// failing frame).
Picture DrawPicture();
// Whether the last frame drawn showed the whole picture (a large frame is
// drawn in slices over several frames).
bool FramePictureWhole();
void DrawSpaceshipBackdrop(d3d::IDirect3DDevice7* device);
// Eye 0 (single view), 1 (left) or 2 (right): every tile in pass 0, or in
// passes 1 and 2 for the back hemisphere of a spherical space.
void DrawEye(d3d::IDirect3DDevice7* device, int eye);
// Every tile with the projection theProjections[eye][pass], the cull mode
// from its parity (one queue per mode), back to D3DCULL_CCW afterwards.
void DrawTiles(d3d::IDirect3DDevice7* device, int eye, int pass);

// The read-out for the milliseconds between two frames ("%3d ms  %3d fps",
// or "  0 ms  inf fps" within one millisecond); the hint shown while no
// space is loaded is every edition's (render_gl/overlay_text.h).
std::string FrameRateReadout(std::uint32_t interval);

// Back to the start-up state (for tests).
void ResetFrameState();

}  // namespace orvex::render_d3d
