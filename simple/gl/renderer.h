// The simple edition's OpenGL renderer: the solids drawn with vertex arrays
// and the frame, one pass or, in spherical space, two.
#pragma once

namespace orvex {

// Clears to light grey and draws both solids through thePlacement, with the
// whole-space projection or with the front and then the back hemisphere's.
// Needs the GL context current.
void DrawScene();

}  // namespace orvex
