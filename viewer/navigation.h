// Where the viewer is and where it looks: the placement, the speed, the view
// parity and mouse steering, with forward motion, the return into the
// Dirichlet domain and renormalisation.
#pragma once

#include "geometry/matrix.h"

namespace orvex {

struct ScreenPoint {
  int x = 0, y = 0;
  bool operator==(const ScreenPoint&) const = default;
};

// OpenGL editions: world to eye, motions from the right.
// Direct3D editions: eye to world, motions from the left.
enum class PlacementForm { WorldToEye, EyeToWorld };
extern PlacementForm thePlacementForm;

extern Matrix44 thePlacement;
extern float theSpeed;
extern int theViewParity;
extern int theSteeringFlag;
extern ScreenPoint theSteeringCenter;

void SteerPlacement(float a, float b, float c);
void MovePlacement(double seconds);
void RenormalizePlacement();
// Carries the viewer back into theDirichletDomain and updates theViewParity.
void ReturnIntoDomain();

}  // namespace orvex
