// Where the viewer is and where it looks: the placement, the speed, the view
// parity and mouse steering, with forward motion, the return into the
// domain and renormalisation.  Owns thePlacement, theSpeed, theViewParity,
// theSteeringFlag, theSteeringCenter and theDomainStep, the viewer's one
// link to a fundamental domain, which the complete shells set.
//
// The placement has one of two forms, theEdition->placementForm:
//   WorldToEye (OpenGL editions): a world point v is at v*thePlacement in
//     eye coordinates; motions multiply from the right and the return into
//     the domain works on the inverse.
//   EyeToWorld (Direct3D editions): row 3 of thePlacement is the viewer's
//     position; motions multiply from the left and the return into the
//     domain works on thePlacement itself.
#pragma once

#include "geometry/edition.h"
#include "geometry/matrix.h"
#include "platform/platform.h"

namespace orvex {

struct ScreenPoint {
  int x = 0, y = 0;
  bool operator==(const ScreenPoint&) const = default;
};

extern Matrix44 thePlacement;
extern float theSpeed;     // intrinsic units per second; negative moves backwards
extern int theViewParity;  // 1 when thePlacement reverses orientation
extern int theSteeringFlag;
extern ScreenPoint theSteeringCenter;

// Turns the view by a pitch a, a yaw b and a roll c (radians).
void SteerPlacement(float a, float b, float c);
// Moves the viewer forward by theSpeed * seconds in theGeometry.
//
// In hyperbolic space the entries of the placement grow as the cosh of the
// viewer's distance from the world origin, and beyond about 8 units single
// precision no longer holds the hyperbolic relations between its rows:
// renormalisation would meet a "degenerate" placement and start over.
// Without a Dirichlet domain to carry it back nothing else bounds that
// distance, so a step that would take the viewer outward beyond
// kMaxHyperbolicDistance is not taken; turning and flying back work as
// ever.
inline constexpr double kMaxHyperbolicDistance = 6.0;
inline constexpr float kMaxHyperbolicCosh = 201.7156f;  // cosh(6)
void MovePlacement(double seconds);
// Restores thePlacement to an isometry of theGeometry by one Gram-Schmidt
// step.  A degenerate placement (a row whose self product is not positive,
// or not a number) cannot be repaired: the user is told in a
// "Renormalization Failure" box and the viewer is put back at the start of
// the current space (identity, parity 0) and stopped.
void RenormalizePlacement();
inline constexpr char kRenormalizationCaption[] = "Renormalization Failure";
inline constexpr char kRenormalizationText[] =
    "Your position could not be kept exact.  You are back at the start of the space, stopped.";

// The fundamental domain as the viewer sees it: whether the current space
// has one, and the step that carries a matrix whose last row is the
// viewer's position back into it across any face it lies beyond.  The
// complete shells fill it; the simple editions leave it empty.
struct DomainStep {
  bool (*present)() = nullptr;
  void (*keepInDomain)(Matrix44& position) = nullptr;
};
extern DomainStep theDomainStep;
// Carries the viewer back into the domain across any face it has crossed,
// then sets theViewParity from the determinant of thePlacement.  Does
// nothing without a domain.
void ReturnIntoDomain();

// Speed input, in single precision.
inline constexpr float kSpeedStep = 0.02f;
void IncreaseSpeed();                // up arrow
void DecreaseSpeed();                // down arrow
void ChangeSpeedByWheel(int delta);  // wheel delta, 120 per notch
void StopMotion();                   // space bar, middle button

// Steering arithmetic, with the window's outer screen rectangle passed in.
// StartSteering sets theSteeringCenter to the rectangle's centre (integer
// division) and theSteeringFlag, and returns the centre, where the caller
// puts the cursor.  SteerTowards turns the view by the cursor's offset from
// the centre as a fraction of the rectangle's width and height (a roll when
// ctrl is down); it returns true when the cursor must be moved back to
// theSteeringCenter, false when there was nothing to do (steering off, or
// the cursor already on the centre).
ScreenPoint StartSteering(const platform::Rect& outer);
bool SteerTowards(ScreenPoint cursor, const platform::Rect& outer, bool ctrl);
// The mouse capture is gone.
void StopSteering();

// The same for the window procedure, with the platform's mouse and cursor.
// Left button down: capture the mouse for the window, hide the cursor and
// pin it to the centre of the window's outer rectangle.
void StartMouseSteering(platform::WindowHandle window);
// Mouse move: read the cursor, turn by its offset and put it back on the
// centre (nothing while steering is off or the cursor is on the centre).
void SteerWithMouse(platform::WindowHandle window, bool ctrl);

// Back to the start-up state: identity, speed 0, parity 0, steering off, no
// domain step.  theEdition stays.
void ResetNavigation();

}  // namespace orvex
