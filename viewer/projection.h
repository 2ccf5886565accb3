// The viewing distances of the physical set-up and the nine projection
// matrices built from them, the window's shape and the geometry.  Owns the
// four distances and theProjections, and the reading and showing of the
// distances in the "Viewing Distances" dialog.  The constants of the
// graphics library's depth range are theEdition->projection.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "geometry/edition.h"
#include "geometry/matrix.h"

namespace orvex {

extern float theWindowWidth;     // cm, default 200
extern float theViewerDistance;  // cm, default 100
extern float theEyeSeparation;   // cm, default 5
extern float theIntrinsicUnit;   // cm, default 400

// [eye][pass]: eye 0 mono, 1 left, 2 right; pass 0 whole view, 1 front and
// 2 back hemisphere of a spherical space.
extern Matrix44 theProjections[3][3];

// Recomputes theProjections from the distances, the client rectangle of
// platform::theMainWindow (a square when there is none) and theGeometry.
// Each matrix whose result would not be finite keeps its previous value: all
// nine for a window of no width or height or a width of 0, the two eyes'
// for a unit of 0.
void BuildProjections();

// The four fields of the "Viewing Distances" dialog, in order.
struct ViewingDistanceField {
  int id;  // edit control
  const char* label;
  float* value;
  const char* format;  // how the value is shown
};
extern const std::array<ViewingDistanceField, 4> theViewingDistanceFields;

// The text a field shows on opening.
std::string FormatViewingDistance(const ViewingDistanceField& field);
// A field's text on OK: its first 31 characters scanned as one float;
// anything that does not yield a finite number keeps the previous value.
float ParseViewingDistance(std::string_view text, float previous);
// The dialog's check on OK: a field that holds no number (nothing, a word,
// infinity), or a width of the window, a distance to it or an intrinsic
// unit of 0 or less, is refused with this message; nothing for distances
// that can be stored.
std::optional<std::string> RefusedViewingDistance(const std::array<std::string, 4>& texts);
// OK: every field read in order, then BuildProjections.
void ConfirmViewingDistances(const std::array<std::string, 4>& texts);

// Defaults for the distances; rebuilds the matrices with theEdition's values.
void ResetProjections();

}  // namespace orvex
