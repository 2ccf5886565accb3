#include "viewer/navigation.h"

#include <cmath>

namespace orvex {

Matrix44 thePlacement = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
float theSpeed = 0.0f;
int theViewParity = 0;
int theSteeringFlag = 0;
ScreenPoint theSteeringCenter;
DomainStep theDomainStep;

namespace {

// Applies a motion given in the viewer's own frame.
void ApplyMotion(const Matrix44& motion) {
  if (theEdition->placementForm == PlacementForm::WorldToEye)
    MatrixProduct(thePlacement, thePlacement, motion);
  else
    MatrixProduct(thePlacement, motion, thePlacement);
}

void SetParityFromDeterminant() {
  // Not greater than 0 includes a determinant that is not a number.
  theViewParity = MatrixDeterminant(thePlacement) > 0.0 ? 0 : 1;
}

}  // namespace

void SteerPlacement(float a, float b, float c) {
  Matrix44 pitch, yaw, roll;
  MatrixRotation(pitch, 0, a);
  MatrixRotation(yaw, 1, b);
  MatrixRotation(roll, 2, c);
  if (theEdition->placementForm == PlacementForm::WorldToEye) {
    MatrixProduct(thePlacement, thePlacement, pitch);
    MatrixProduct(thePlacement, thePlacement, yaw);
    MatrixProduct(thePlacement, thePlacement, roll);
  } else {
    // Yaw, then pitch, then roll, as one rotation: roll * pitch * yaw.
    Matrix44 r;
    MatrixProduct(r, roll, pitch);
    MatrixProduct(r, r, yaw);
    MatrixProduct(thePlacement, r, thePlacement);
  }
}

void MovePlacement(double seconds) {
  Matrix44 t;
  MatrixTranslation(t, 2, theSpeed * seconds);
  const Matrix44 before = thePlacement;
  ApplyMotion(t);
  // Entry [3][3] is the cosh of the viewer's distance from the world origin
  // in either form; a step outward past the limit is not taken.
  if (theGeometry == Hyperbolic && thePlacement[3][3] > kMaxHyperbolicCosh &&
      thePlacement[3][3] > before[3][3])
    thePlacement = before;
}

void ReturnIntoDomain() {
  if (!theDomainStep.present || !theDomainStep.present()) return;
  if (theEdition->placementForm == PlacementForm::WorldToEye) {
    Matrix44 q;
    // A singular placement has no position; leave it to RenormalizePlacement.
    if (MatrixInverse(q, thePlacement)) {
      theDomainStep.keepInDomain(q);
      MatrixInverse(thePlacement, q);
    }
  } else {
    theDomainStep.keepInDomain(thePlacement);
  }
  SetParityFromDeterminant();
}

void RenormalizePlacement() {
  Matrix44 a = thePlacement, b;
  MatrixTranspose(b, a);
  switch (theGeometry) {
    case Flat:
      a[3][0] = a[3][1] = a[3][2] = 0.0f;
      b[0][3] = b[1][3] = b[2][3] = 0.0f;
      break;
    case Hyperbolic:
      b[0][3] = -b[0][3];
      b[1][3] = -b[1][3];
      b[2][3] = -b[2][3];
      b[3][0] = -b[3][0];
      b[3][1] = -b[3][1];
      b[3][2] = -b[3][2];
      break;
    default:
      break;
  }
  Matrix44 g;
  MatrixProduct(g, a, b);

  for (int i = 0; i < 4; i++) {
    if (!(g[i][i] > 0.0f)) {
      // Nothing to repair it from: start the space over rather than fly on
      // with a placement that is no isometry.
      MatrixIdentity(thePlacement);
      theViewParity = 0;
      StopMotion();
      platform::MessageBox(kRenormalizationText, kRenormalizationCaption);
      return;
    }
  }
  Matrix44& p = thePlacement;
  for (int i = 0; i < 4; i++) {
    const float factor = static_cast<float>(1.0 / std::sqrt(static_cast<double>(g[i][i])));
    for (int k = 0; k < 4; k++) p[i][k] *= factor;
  }
  for (int i = 3; i >= 1; i--)
    for (int j = i - 1; j >= 0; j--)
      for (int k = 0; k < 4; k++) p[j][k] -= g[j][i] * p[i][k];
}

void IncreaseSpeed() { theSpeed += kSpeedStep; }
void DecreaseSpeed() { theSpeed -= kSpeedStep; }

void ChangeSpeedByWheel(int delta) {
  const float change = static_cast<float>(delta) * kSpeedStep / 120.0f;
  theSpeed += change;
}

void StopMotion() { theSpeed = 0.0f; }

ScreenPoint StartSteering(const platform::Rect& outer) {
  theSteeringCenter = {(outer.left + outer.right) / 2, (outer.top + outer.bottom) / 2};
  theSteeringFlag = 1;
  return theSteeringCenter;
}

bool SteerTowards(ScreenPoint cursor, const platform::Rect& outer, bool ctrl) {
  if (!theSteeringFlag || cursor == theSteeringCenter) return false;
  const int width = outer.Width(), height = outer.Height();
  // A window without extent gives no fraction to turn by; only re-centre.
  if (width <= 0 || height <= 0) return true;
  const float dx = static_cast<float>(cursor.x - theSteeringCenter.x) / static_cast<float>(width);
  const float dy = static_cast<float>(cursor.y - theSteeringCenter.y) / static_cast<float>(height);
  if (ctrl)
    SteerPlacement(0.0f, 0.0f, dx);
  else
    SteerPlacement(-dy, dx, 0.0f);
  return true;
}

void StopSteering() { theSteeringFlag = 0; }

void StartMouseSteering(platform::WindowHandle window) {
  platform::SetCapture(window);
  platform::HideCursor();
  const ScreenPoint centre = StartSteering(platform::GetWindowRect(window));
  platform::SetCursorPos(centre.x, centre.y);
}

void SteerWithMouse(platform::WindowHandle window, bool ctrl) {
  if (!theSteeringFlag) return;
  platform::Point cursor;
  if (!platform::GetCursorPos(cursor)) return;
  if (SteerTowards({cursor.x, cursor.y}, platform::GetWindowRect(window), ctrl))
    platform::SetCursorPos(theSteeringCenter.x, theSteeringCenter.y);
}

void ResetNavigation() {
  MatrixIdentity(thePlacement);
  theSpeed = 0.0f;
  theViewParity = 0;
  theSteeringFlag = 0;
  theSteeringCenter = {};
  theDomainStep = {};
}

}  // namespace orvex
