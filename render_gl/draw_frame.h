// Frame composition of the complete OpenGL edition: the render state, the
// clear or the spaceship backdrop, and every tile drawn once per eye and
// hemisphere pass with its fog, culling, Earth and beams, presented on
// platform::theDeviceContext.  A pass takes the tiles nearest first and
// ends where fog hides every later one; it draws every visible Earth, then
// every visible beam in a few calls from world-coordinate arrays kept
// between frames.
#pragma once

namespace orvex {

// Draws one frame and swaps the buffers of platform::theDeviceContext (none
// swapped without one); does nothing without a window or while it is
// minimized.  Needs the GL context current.
void DrawFrame();
// Paints the whole viewport with the spaceship texture.
void DrawSpaceshipBackdrop();
// Eye 0 (single view), 1 (left) or 2 (right): every tile in pass 0, or in
// passes 1 and 2 for the back hemisphere of a spherical space.
void DrawEye(int eye);
// Every tile with the projection of theProjections[eye][pass]: the visible
// Earths, then the visible beams.
void DrawTiles(int eye, int pass);

}  // namespace orvex
