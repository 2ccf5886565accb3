// The simple edition's OpenGL renderer: the solids drawn with vertex arrays
// and the frame, one pass or, in spherical space, two.
#pragma once

namespace orvex {

// Clears to light grey, draws both solids through thePlacement with the
// whole-space projection or, in spherical space, with the front and then
// the back hemisphere's, and swaps the buffers of
// platform::theDeviceContext (none swapped without one).  Does nothing
// without a window or while it is minimized.  Needs the GL context current.
void DrawFrame();

}  // namespace orvex
