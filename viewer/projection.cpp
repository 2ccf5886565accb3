/*
 * Turns four lengths in cm and the window's shape into projection matrices for each eye and pass.
 * The dialog's texts are checked by RefusedViewingDistance, then stored by ConfirmViewingDistances
 * through the pointers in theViewingDistanceFields, after which BuildProjections runs once. It
 * works on a local array and copies out only finite matrices, so theEdition must be set before it
 * is called.
 */
#include "viewer/projection.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/platform.h"

namespace orvex {

float theWindowWidth = 200.0f;
float theViewerDistance = 100.0f;
float theEyeSeparation = 5.0f;
float theIntrinsicUnit = 400.0f;

Matrix44 theProjections[3][3];
// The order matters: the dialog's texts are matched to these entries by index.
const std::array<ViewingDistanceField, 4> theViewingDistanceFields{{
    {1000, "Width of window", &theWindowWidth, "%.0f"},
    {1001, "Distance from viewer to window", &theViewerDistance, "%.0f"},
    {1002, "Distance between viewer's eyes", &theEyeSeparation, "%.1f"},
    {1003, "Length of one intrinsic unit", &theIntrinsicUnit, "%.0f"},
}};

void BuildProjections() {
  const ProjectionValues& v = theEdition->projection;
  const float w = theWindowWidth, d = theViewerDistance, s = theEyeSeparation, u = theIntrinsicUnit;

  float h = w;
  if (platform::theMainWindow) {
    const platform::Rect client = platform::GetClientRect(platform::theMainWindow);
    // A minimised window has no width; keep what was there.
    if (client.Width() <= 0) return;
    // The window's height in cm, from the client's proportions: 800 by 600 pixels at a width of
    // 200 gives 150.
    h = static_cast<float>(client.Height()) * w / static_cast<float>(client.Width());
  }

  Matrix44 built[3][3];
  for (int eye = 0; eye < 3; eye++)
    for (int pass = 0; pass < 3; pass++) {
      Matrix44& m = built[eye][pass];
      MatrixIdentity(m);
      // With the defaults this is 2 * 100 / 200 = 1, so a point as far sideways as it is deep
      // lands on the window's edge.
      m[0][0] = 2.0f * d / w;
      m[1][1] = 2.0f * d / h;
      m[2][2] = v.m22;
      m[2][3] = v.m23;
      m[3][2] = v.m32;
      // Points are row vectors, so with 0 here w depends on z alone and the divide by w is a
      // divide by depth.
      m[3][3] = 0.0f;
    }
  for (int eye = 0; eye < 3; eye++) {
    built[eye][1][2][2] = v.front22;
    built[eye][1][3][2] = v.front32;
    built[eye][2][2][2] = v.back22;
    built[eye][2][3][2] = v.back32;
  }
  for (int pass = 0; pass < 3; pass++) {
    built[1][pass][2][0] = v.eye1Skew * (s / w);
    built[2][pass][2][0] = -v.eye1Skew * (s / w);
  }
  // Negating all entries leaves x/w, y/w and z/w unchanged but flips the sign of w, which decides
  // the points that clipping keeps.
  for (int eye = 0; eye < 3; eye++)
    for (int i = 0; i < 4; i++)
      for (int j = 0; j < 4; j++) built[eye][2][i][j] = -built[eye][2][i][j];
  Matrix44 left, right;
  // Half the eye separation in intrinsic units: 5 / 400 / 2 = 0.00625. Multiplied from the left,
  // the shift applies before the projection.
  const float offset = s / u / 2.0f;
  MatrixTranslation(left, 0, offset);
  MatrixTranslation(right, 0, -offset);
  for (int pass = 0; pass < 3; pass++) {
    MatrixProduct(built[1][pass], left, built[1][pass]);
    MatrixProduct(built[2][pass], right, built[2][pass]);
  }

  // Each matrix that can be built is: a unit of 0 leaves the two eyes'
  // matrices as they were, not the mono view, which must follow the window.
  for (int eye = 0; eye < 3; eye++)
    for (int pass = 0; pass < 3; pass++)
      if (MatrixIsFinite(built[eye][pass])) theProjections[eye][pass] = built[eye][pass];
}

std::optional<std::string> RefusedViewingDistance(const std::array<std::string, 4>& texts) {
  for (std::size_t i = 0; i < texts.size(); i++) {
    const ViewingDistanceField& field = theViewingDistanceFields[i];
    // The field as the dialog reads it; NaN when it holds no number.
    const float value = ParseViewingDistance(texts[i], std::numeric_limits<float>::quiet_NaN());
    if (!std::isfinite(value)) {
      // Cut to the 31 characters that ParseViewingDistance reads, so the message quotes what was
      // judged.
      const std::string shown = texts[i].substr(0, 31);
      const bool blank = shown.find_first_not_of(" \t") == std::string::npos;
      return std::string(field.label) + " must be a number of cm" + (blank ? "" : ", not \"" + shown + "\"") +
             ".";
    }
    if (field.value == &theEyeSeparation) continue;  // 0 is one picture for both eyes, below 0 swaps them
    if (!(value > 0.0f)) return std::string(field.label) + " must be more than 0 cm.";
  }
  return std::nullopt;
}

std::string FormatViewingDistance(const ViewingDistanceField& field) {
  // The largest float takes 39 digits before the point.
  char text[64];
  std::snprintf(text, sizeof text, field.format, static_cast<double>(*field.value));
  return text;
}

// The view need not end in a null, which sscanf needs, hence the copy. Text after a leading number
// is ignored: "12 cm" gives 12.
float ParseViewingDistance(std::string_view text, float previous) {
  char field[32];
  const std::size_t n = text.size() < 31 ? text.size() : 31;
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
  float value;
  if (std::sscanf(field, "%f", &value) != 1 || !std::isfinite(value)) return previous;
  return value;
}

void ConfirmViewingDistances(const std::array<std::string, 4>& texts) {
  for (std::size_t i = 0; i < texts.size(); i++) {
    float& value = *theViewingDistanceFields[i].value;
    // Only unreadable text falls back to the old value; a readable 0 is stored, as the range check
    // is in RefusedViewingDistance.
    value = ParseViewingDistance(texts[i], value);
  }
  BuildProjections();
}

void ResetProjections() {
  theWindowWidth = 200.0f;
  theViewerDistance = 100.0f;
  theEyeSeparation = 5.0f;
  theIntrinsicUnit = 400.0f;
  // Cleared first, so that a matrix that cannot be built now is zero and not one left from earlier
  // distances.
  std::memset(theProjections, 0, sizeof theProjections);
  BuildProjections();
}

}  // namespace orvex
