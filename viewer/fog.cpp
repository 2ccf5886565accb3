/*
 * Measures the distance between two points in the current geometry, turns it into a darkening and
 * returns one minus that, optionally handing back the distance too.
 */
#include "viewer/fog.h"

#include <cmath>

#include "geometry/matrix.h"

namespace orvex {

float FogFactor(const float p[4], const float q[4], int pass, float* distance) {
  constexpr float kPi = 3.1415927f;
  constexpr float kHalfPi = 1.5707964f;
  double delta = 0;
  float darkening = 0;
  switch (theGeometry) {
    case Spherical: {
      double cosine = double(p[0]) * q[0] + double(p[1]) * q[1] + double(p[2]) * q[2] + double(p[3]) * q[3];
      // Rounding can push the cosine of a point next to the viewer or its
      // antipode just outside [-1, 1].
      cosine = cosine < -1 ? -1 : cosine > 1 ? 1 : cosine;
      delta = std::acos(cosine);
      if (pass == 0 || pass == 1) {
        darkening = float(0.8f * delta / kPi);
      } else if (pass == 2) {
        // Darkening runs from 0.9 at distance 0 down to 0.8 at pi, where it meets the other
        // passes' 0.8.
        darkening = float(0.8f + (0.9f - 0.8f) * (1 - delta / kPi));
      }
      break;
    }
    case Flat: {
      const double dx = double(p[0]) - q[0], dy = double(p[1]) - q[1], dz = double(p[2]) - q[2];
      delta = std::sqrt(dx * dx + dy * dy + dz * dz);
      // Linear between 1.5 and 2: a distance of 1.75 gives 0.5.
      darkening = delta <= 1.5 ? 0.0f : delta >= 2 ? 1.0f : float((delta - 1.5) / 0.5);
      break;
    }
    case Hyperbolic: {
      // This product is the cosh of the distance.
      delta = HyperbolicArccosine(-double(p[0]) * q[0] - double(p[1]) * q[1] - double(p[2]) * q[2] +
                                  double(p[3]) * q[3]);
      darkening = delta <= 1 ? 0.0f : delta >= 2 ? 1.0f : float((delta - 1) / 1);
      break;
    }
    default:
      break;
  }
  if (distance) {
    // Folded only after the darkening is set, so brightness still uses the full distance.
    if (theGeometry == Spherical && delta > kHalfPi) delta = kPi - delta;
    *distance = float(delta);
  }
  return 1 - darkening;
}

}  // namespace orvex
