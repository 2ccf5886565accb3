// The simple edition's three fixed projections: a horizontal field of view
// of 90 degrees, the vertical one following the window's shape.  Owns
// theSimpleProjections.
#pragma once

#include "geometry/matrix.h"

namespace orvex {

enum SimplePass { kWholeSpace = 0, kFrontHemisphere = 1, kBackHemisphere = 2 };

// Flat and hyperbolic space use the whole-space matrix; spherical space the
// front hemisphere, then the back hemisphere: what lies behind the eye
// plane, drawn where its antipodal point would be (both screen axes
// reversed).
extern Matrix44 theSimpleProjections[3];

// The size message: row 1, column 1 becomes width / height, negated in the
// back hemisphere's matrix.  A window without width or height (minimized)
// keeps the previous matrices.
void SetProjectionAspect(int width, int height);

// The edition's matrices for a square window.
void ResetSimpleProjections();

}  // namespace orvex
