#include "viewer/visibility.h"

#include <algorithm>
#include <cmath>

#include "viewer/options.h"
#include "viewer/projection.h"

namespace orvex {

bool theSkipUnseenTiles = true;

namespace {

// Relative rounding allowed for a clip coordinate: single precision leaves
// about 6e-8 per operation, and a vertex passes through a few dozen.
constexpr double kRounding = 1e-4;

// The clip planes as functions of clip coordinates (x, y, z, w).
constexpr double kMinusOneToOnePlanes[6][4] = {{1, 0, 0, 1},  {-1, 0, 0, 1}, {0, 1, 0, 1},
                                               {0, -1, 0, 1}, {0, 0, 1, 1},  {0, 0, -1, 1}};
constexpr double kZeroToOnePlanes[6][4] = {{1, 0, 0, 1},  {-1, 0, 0, 1}, {0, 1, 0, 1},
                                           {0, -1, 0, 1}, {0, 0, 1, 0},  {0, 0, -1, 1}};

double Length3(double x, double y, double z) { return std::sqrt(x * x + y * y + z * z); }

}  // namespace

ViewVolume::ViewVolume(const Matrix44& view, const Matrix44& projection, ClipDepth depth) {
  const auto& clip = depth == ClipDepth::MinusOneToOne ? kMinusOneToOnePlanes : kZeroToOnePlanes;
  for (int k = 0; k < 6; k++) {
    // projection times the plane, then view times that: the plane in eye and
    // then in world coordinates.  The bound takes every term by its size.
    double eye[4], eyeBound[4];
    for (int m = 0; m < 4; m++) {
      eye[m] = eyeBound[m] = 0;
      for (int l = 0; l < 4; l++) {
        eye[m] += double(projection[m][l]) * clip[k][l];
        eyeBound[m] += std::fabs(double(projection[m][l]) * clip[k][l]);
      }
    }
    double bound = 0;
    for (int j = 0; j < 4; j++) {
      double world = 0, worldBound = 0;
      for (int m = 0; m < 4; m++) {
        world += double(view[j][m]) * eye[m];
        worldBound += std::fabs(double(view[j][m])) * eyeBound[m];
      }
      plane_[k][j] = world;
      bound += worldBound * worldBound;
    }
    planeBound_[k] = std::sqrt(bound);
  }
}

bool ViewVolume::MayShow(const Matrix44& tile, double radius) const {
  double rowLength[4];
  for (int i = 0; i < 4; i++)
    rowLength[i] = std::sqrt(double(tile[i][0]) * tile[i][0] + double(tile[i][1]) * tile[i][1] +
                             double(tile[i][2]) * tile[i][2] + double(tile[i][3]) * tile[i][3]);
  // What rounding can move a clip coordinate of a corner, per unit of a
  // plane's bound: the corners are (x, y, z, 1) with |(x, y, z)| <= radius.
  const double scale = rowLength[3] + radius * Length3(rowLength[0], rowLength[1], rowLength[2]);
  for (int k = 0; k < 6; k++) {
    // The plane in the tile's coordinates: tile times the world plane.
    double n[4];
    for (int i = 0; i < 4; i++)
      n[i] = tile[i][0] * plane_[k][0] + tile[i][1] * plane_[k][1] + tile[i][2] * plane_[k][2] +
             tile[i][3] * plane_[k][3];
    // The largest value the plane takes on the ball of corners.
    const double largest = n[3] + radius * Length3(n[0], n[1], n[2]);
    // Written so that a NaN anywhere leaves the tile drawn.
    if (largest < -kRounding * planeBound_[k] * scale) return false;
  }
  return true;
}

double SceneryRadius(double earthRadius, double beamRadius) {
  // std::max would drop a NaN, and with it the beams it stands for.
  if (std::isnan(earthRadius) || std::isnan(beamRadius)) return NAN;
  return std::max(earthRadius, beamRadius);
}

bool HiddenByFog(double distance, double radius, int eye, int pass, int depthBits, FogForm form) {
  // The distance from which FogFactor gives 0, and the scenery radius as a
  // distance, in the space's own metric.
  constexpr double kFogReach = 2;
  double reach;
  if (!theFogFlag || pass != 0 || depthBits <= 0) return false;
  switch (theGeometry) {
    case Flat:
      reach = radius;
      break;
    case Hyperbolic:
      if (!(radius < 1)) return false;
      reach = std::atanh(radius);
      break;
    default:
      return false;
  }
  // The tiles' matrices are isometries only to within the files' digits and
  // the rounding of their products: allow 1% on the radius.
  reach *= 1.01;
  // Each stereo eye stands half the eye separation from the viewer.
  const double eyeOffset = eye == 0 ? 0 : std::fabs(double(theEyeSeparation) / theIntrinsicUnit / 2);
  // Depth resolution as a distance along the line of sight: a pass-0 depth
  // grows with the distance t at a rate of at least 0.005 / t^2 (flat) or
  // 0.005 / sinh^2 t (hyperbolic) of the depth range, and each of two
  // compared depths is off by at most half a step of the buffer and the
  // rounding of the interpolation (allowed for twice over).
  const double farthest = distance + reach + eyeOffset;
  const double spread = theGeometry == Flat ? farthest : std::sinh(farthest);
  const double depthError = std::ldexp(1.0, -depthBits) + 1e-6;
  const double depthReach = 2 * depthError * spread * spread / 0.005;
  const double covered = form == FogForm::PerTile ? 2 : 3;  // scenery radii between our origin and theirs
  // The fog is computed from single-precision positions.
  const double rounding = 1e-3 * (1 + distance);
  return distance >= kFogReach + covered * reach + 2 * eyeOffset + depthReach + rounding;
}

}  // namespace orvex
