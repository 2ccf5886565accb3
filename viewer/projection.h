// The viewing distances of the physical set-up and the nine projection
// matrices built from them, the window's shape and the geometry.
#pragma once

#include "geometry/matrix.h"

namespace orvex {

extern float theWindowWidth;     // cm, default 200
extern float theViewerDistance;  // cm, default 100
extern float theEyeSeparation;   // cm, default 5
extern float theIntrinsicUnit;   // cm, default 400

// [eye][pass]: eye 0 mono, 1 left, 2 right; pass 0 whole view, 1 front and
// 2 back hemisphere of a spherical space.
extern Matrix44 theProjections[3][3];

void BuildProjections();

}  // namespace orvex
