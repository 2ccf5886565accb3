// What both editions' tests of the skipping of unseen tiles share: scenes of
// real sample spaces with the Earth, the beams and the shipped textures, seen
// from inside the domain, from beside a tile's Earth and from beside a corner
// of the domain, with fog, wide stereo and the back hemisphere; what the view
// volume leaves out in each eye and pass a frame draws; and the check that
// the skipping changes no pixel of a frame, read back from the current GL
// context.
#pragma once

#include <functional>
#include <ostream>
#include <vector>

#include "geometry/matrix.h"
#include "viewer/visibility.h"

namespace orvex::testing {

// Where the viewer stands; turn is the angle between the line of sight and
// the direction to what the viewer stands beside.
enum class Stand {
  Inside,      // 0.15 from the domain's centre, turned by turn
  NearEarth,   // 0.056 from the Earth at the origin (radius 0.05), which the near plane cuts
  NearCorner,  // 0.98 of the way from the centre to a vertex of the domain, where beams meet
};

struct SkipScene {
  const char* name;
  const char* file;  // under data/spaces
  Stand stand;
  double turn;
  int fog, stereo, backHemisphere;
  float eyeSeparation;  // cm; 0 keeps the default
};
std::ostream& operator<<(std::ostream& out, const SkipScene& scene);

// Every geometry, the single view, the back hemisphere's two passes, wide
// stereo, fog on and off and each stand.
extern const std::vector<SkipScene> kSkipScenes;

// Loads the scene's space through the readers in theEdition's form, sets
// the options and the viewing distances, builds the projections for the
// main window and places the viewer in theEdition's placement form.
// Fails the calling test when the space has no polyhedron.
void SetUpSkipScene(const SkipScene& scene);

// Makes the first corner of the domain's first beam not a number, as a
// domain gone wrong could: BeamRadius is then not a number either.
void SpoilFirstBeamCorner();

struct EyePass {
  int eye, pass;
};
// The eyes and passes DrawFrame draws with the current options, in order.
std::vector<EyePass> DrawnPasses();

// The tiles (indices of theMatrices) that the view volume of one eye and
// pass leaves out, for the scenery drawn now: the Earth of radius 0.05 and
// the beams, whose corners lie within BeamRadius.
std::vector<int> SkippedTiles(const Matrix44& view, EyePass at, ClipDepth depth);

// An edition's side of the check: its DrawFrame, the view matrix it gives
// the graphics library (world to eye) and its clip depth convention.
struct SkipEdition {
  std::function<void()> drawFrame;
  std::function<Matrix44()> view;
  ClipDepth depth;
};

// Draws the current scene with theSkipUnseenTiles off and on and expects
// the same colour and, unless fog hides tiles, depth, byte for byte.  (A
// tile fog hides leaves its depth behind when it is drawn: the picture is
// the same, the depth buffer is not.)
enum class Compare { ColourAndDepth, Colour };
// The same as the frame draws it by default, choosing what can reach a
// pixel (and, with per-vertex fog in hyperbolic space, leaving out beams
// past the fog horizon), against the frame with nothing skipped.
void ExpectSameChosenFrameWithAndWithoutSkipping(const SkipEdition& edition, Compare compare);
void ExpectSameFrameWithAndWithoutSkipping(const SkipEdition& edition,
                                           Compare compare = Compare::ColourAndDepth);

// The long view with fog on: scenes of the sample with 20,000 tiles, whose
// far tiles fog hides (flat space, single view and wide stereo, from
// inside, beside an Earth and beside a corner).
extern const std::vector<SkipScene> kFogScenes;

// Replaces the tiles by translations on a cubic lattice of the given
// spacing out to reach from the origin, parity 0: with a spacing below the
// domain's width the tiles overlap, so a fogged-out tile stands in front of
// nearer tiles that fog has not blacked out, where a cell of a real tiling
// seldom does.
void UseOverlappingTiles(double spacing, double reach);

// The tiles (indices of theMatrices) that fog hides in one eye's pass, as a
// renderer with the given fog form and depth buffer judges them, for the
// scenery drawn now.
std::vector<int> FogHiddenTiles(const Matrix44& view, EyePass at, FogForm form, int depthBits);

// ExpectSameFrameWithAndWithoutSkipping, and more.  Expects each eye and pass to
// leave some tile out and the picture to hold more than the background;
// then, with every eye and pass drawn through one eye and pass's
// projection at a time and fog off, expects the tiles that projection's
// volume leaves out, drawn on their own, to leave the background as it
// was.  Records the number of tiles and of tiles skipped in each eye and
// pass as test properties.
void CheckSkippingChangesNoPixel(const SkipEdition& edition);

}  // namespace orvex::testing
