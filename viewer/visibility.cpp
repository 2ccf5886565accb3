#include "viewer/visibility.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "viewer/fog.h"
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

namespace {

// The distance from which FogFactor gives 0.
constexpr double kFogReach = 2;

// Whether fog may hide anything in this pass: fog on, pass 0, a depth
// buffer, flat or hyperbolic space.
bool FogMayHide(int pass, int depthBits) {
  return theFogFlag && pass == 0 && depthBits > 0 && (theGeometry == Flat || theGeometry == Hyperbolic);
}

// The scenery radius as a distance in the space's own metric, with 1% for
// the tiles' matrices, which are isometries only to within the files'
// digits and the rounding of their products; false where fog hides
// nothing.
bool FogReachOf(double radius, int pass, int depthBits, double& reach) {
  if (!FogMayHide(pass, depthBits)) return false;
  if (theGeometry == Hyperbolic && !(radius < 1)) return false;
  reach = (theGeometry == Flat ? radius : std::atanh(radius)) * 1.01;
  return true;
}

// Each stereo eye stands half the eye separation from the viewer.
double EyeOffset(int eye) {
  return eye == 0 ? 0 : std::fabs(double(theEyeSeparation) / theIntrinsicUnit / 2);
}

// The least distance from the eye of a point that scenery whose nearest
// point lies nearest from the eye may cover.  A pass-0 depth is
// 0.5 - 0.005 s / cos a, where a is the angle off the line of sight and
// s = 1 / t (flat) or coth t (hyperbolic) for the distance t from the eye.
// Each of two compared depths is off by at most half a step of the buffer
// and the rounding of the interpolation (allowed for twice over), so a
// covered point has an s at most 4 (2^-bits + 1e-6) / 0.005 above the
// scenery's own, whatever the angle.
double CoveredFrom(double nearest, int depthBits) {
  const double step = 2 * (std::ldexp(1.0, -depthBits) + 1e-6) / 0.005;
  return theGeometry == Flat ? 1 / (1 / nearest + step) : std::atanh(1 / (1 / std::tanh(nearest) + step));
}

// The least distance where a growing test first holds, by bisection;
// infinite where it never does.
template <typename Test>
double FirstHolding(Test&& holds) {
  double low = 0, high = 1;
  while (!holds(high)) {
    high *= 2;
    if (high > 1e6) return HUGE_VAL;
  }
  for (int i = 0; i < 60 && high - low > 1e-9 * high; i++) {
    const double middle = (low + high) / 2;
    (holds(middle) ? high : low) = middle;
  }
  return high;
}

}  // namespace

bool HiddenByFog(double distance, double radius, int eye, int pass, int depthBits, FogForm form) {
  double reach;
  if (!FogReachOf(radius, pass, depthBits, reach)) return false;
  const double eyeOffset = EyeOffset(eye);
  // The distance is computed from single-precision positions: the true one
  // is at least this.
  const double least = (distance - 1e-3) / (1 + 1e-3);
  // The nearest point of the tile's scenery, seen from the eye.
  const double nearest = least - reach - eyeOffset;
  if (!(nearest > 0)) return false;
  // The tile of a point it covers has its origin within reach of it, and
  // its fog is seen from the viewer: per tile its origin must be past the
  // fog's reach, per vertex its vertices too.
  const double needed = kFogReach + (form == FogForm::PerVertex ? reach : 0);
  return CoveredFrom(nearest, depthBits) - reach - eyeOffset >= needed;
}

double FogHorizon(double reach, int eye, int pass, int depthBits) {
  if (!FogMayHide(pass, depthBits) || !(reach >= 0)) return HUGE_VAL;
  const double eyeOffset = EyeOffset(eye);
  return FirstHolding([&](double distance) {
    const double nearest = distance - eyeOffset;
    if (!(nearest > 0)) return false;
    // What a piece covers lies past it, and its fog comes from vertices
    // within reach; so do the piece's own.
    return CoveredFrom(nearest, depthBits) - reach - eyeOffset >= kFogReach;
  });
}

double FogStopDistance(double radius, int eye, int pass, int depthBits, FogForm form) {
  // HiddenByFog grows with the distance.
  return FirstHolding(
      [&](double distance) { return HiddenByFog(distance, radius, eye, pass, depthBits, form); });
}

void TileOrder::Prepare(const std::vector<Matrix44>& tiles, int count) {
  const Matrix44* data = count > 0 ? tiles.data() : nullptr;
  std::array<std::array<float, 4>, kSamples> samples{};
  for (int s = 0; s < kSamples && count > 0; s++) {
    const float* row = tiles[std::size_t(count - 1) * s / (kSamples - 1)][3];
    std::copy(row, row + 4, samples[s].begin());
  }
  if (data == data_ && count == count_ && theGeometry == geometry_ && samples == samples_) return;
  serial_++;
  data_ = data;
  count_ = count;
  geometry_ = theGeometry;
  samples_ = samples;
  std::vector<std::pair<float, int>> byDistance(count);
  static constexpr float kOrigin[4] = {0, 0, 0, 1};
  for (int i = 0; i < count; i++) {
    float distance = 0;
    FogFactor(tiles[i][3], kOrigin, 0, &distance);
    // Not a number goes first, where no stop leaves it out.
    byDistance[i] = {std::isnan(distance) ? -1.0f : distance, i};
  }
  // A space's elements come listed nearest first already, most often.
  const auto nearer = [](const auto& a, const auto& b) { return a.first < b.first; };
  if (!std::is_sorted(byDistance.begin(), byDistance.end(), nearer))
    std::stable_sort(byDistance.begin(), byDistance.end(), nearer);
  order_.resize(count);
  distances_.resize(count);
  for (int k = 0; k < count; k++) {
    order_[k] = byDistance[k].second;
    distances_[k] = byDistance[k].first;
  }
}

int TileOrder::FogStop(double viewerDistance, double stopDistance) const {
  if (!(stopDistance < HUGE_VAL) || !(viewerDistance >= 0)) return count_;
  // A tile lies at least its origin's distance less the viewer's from the
  // viewer.  Both distances come from single-precision positions, each off
  // by at most 1e-3 (1 + itself), as HiddenByFog allows too.
  const double from = (stopDistance + viewerDistance + 1e-3 * (2 + viewerDistance)) / (1 - 1e-3);
  const auto at = std::lower_bound(distances_.begin(), distances_.end(), float(from * (1 + 1e-6)));
  return int(at - distances_.begin());
}

}  // namespace orvex
