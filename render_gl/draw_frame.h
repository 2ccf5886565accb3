// Frame composition of the complete OpenGL edition: the render state, the
// clear or the spaceship backdrop, and every tile drawn once per eye and
// hemisphere pass with its fog, culling, Earth and beams.  Owns the shell's
// hooks the frame needs: theWindowIsMinimized and theSwapBuffers.
#pragma once

namespace orvex {

// Set while the window is minimized: no drawing then.
extern int theWindowIsMinimized;
// Presents the finished frame (the shell's buffer swap on its device
// context); null presents nothing.
extern void (*theSwapBuffers)();

// Draws and presents one frame; does nothing without a window or while it
// is minimized.  Needs the GL context current.
void DrawFrame();
// Paints the whole viewport with the spaceship texture.
void DrawSpaceshipBackdrop();
// Eye 0 (single view), 1 (left) or 2 (right): every tile in pass 0, or in
// passes 1 and 2 for the back hemisphere of a spherical space.
void DrawEye(int eye);
// Every tile with the projection of theProjections[eye][pass].
void DrawTiles(int eye, int pass);

}  // namespace orvex
