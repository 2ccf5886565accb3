// What the simple edition's two renderers differ in, as one value that the
// scenery and the projections read.  Owns theSimpleEdition.
#pragma once

#include <array>

#include "geometry/matrix.h"

namespace orvex {

struct SimpleEdition {
  double turnPerSecond;  // the solids' spin angle, per second
  double fullTurn;       // the spin angle wraps once it is past this
  double ahead;          // the eye looks along ahead * z: -1 or +1
  // The whole-space, front-hemisphere and back-hemisphere projections for a
  // square window (row 1, column 1 is the window's width over its height).
  std::array<Matrix44, 3> projections;
};

// Degrees; the eye looks along -z; depth from -1 to 1.
inline constexpr SimpleEdition kOpenGLSimple{
    45.0,
    360.0,
    -1.0,
    {{{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, -1}, {0, 0, -0.01f, 0}}},
      {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0.5f, -1}, {0, 0, -0.005f, 0}}},
      {{{-1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, 0.5f, 1}, {0, 0, 0.005f, 0}}}}}};

// Radians (pi/4 and 2 pi rounded to single precision); the eye looks along
// +z; depth from 0 to 1.
inline constexpr SimpleEdition kDirect3DSimple{
    0.7853981852531433,
    6.2831854820251465,
    1.0,
    {{{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0.5f, 1}, {0, 0, -0.005f, 0}}},
      {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0.25f, 1}, {0, 0, -0.0025f, 0}}},
      {{{-1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, -0.75f, -1}, {0, 0, 0.0025f, 0}}}}}};

// The edition in use (the OpenGL one until the program chooses).
extern const SimpleEdition* theSimpleEdition;
// Chooses the edition and puts its projections in place.
void SetSimpleEdition(const SimpleEdition& edition);

}  // namespace orvex
