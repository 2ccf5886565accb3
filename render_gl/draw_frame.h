// Frame composition of the complete OpenGL edition: the render state, the
// clear or the spaceship backdrop, and every tile drawn once per eye and
// hemisphere pass with its fog, culling, Earth and beams, presented on
// platform::theDeviceContext.  A pass takes the tiles nearest first and
// ends where fog hides every later one; it draws every visible Earth, then
// every visible beam in a few calls from world-coordinate arrays kept
// between frames.  A picture is the same frame without the hint, read back
// instead of shown.
#pragma once

#include "files/png_file.h"

namespace orvex {

// Draws one frame and swaps the buffers of platform::theDeviceContext (none
// swapped without one); does nothing without a window or while it is
// minimized.  Needs the GL context current.
void DrawFrame();
// Draws the frame as DrawFrame does but without the Instructions hint, and
// reads it back from the back buffer instead of swapping: the viewport's
// pixels, RGB.  Empty without a window or while it is minimized.
Picture DrawPicture();
// Whether the last frame drawn showed the whole picture (a large frame is
// drawn in slices over several frames).
bool FramePictureWhole();
// Paints the whole viewport with the spaceship texture.
void DrawSpaceshipBackdrop();
// Eye 0 (single view), 1 (left) or 2 (right): every tile in pass 0, or in
// passes 1 and 2 for the back hemisphere of a spherical space.
void DrawEye(int eye);
// Every tile with the projection of theProjections[eye][pass]: the visible
// Earths, then the visible beams.
void DrawTiles(int eye, int pass);

}  // namespace orvex
