#include "viewer/visibility.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <utility>

#include "viewer/fog.h"
#include "viewer/options.h"
#include "viewer/projection.h"

namespace orvex {

bool theSkipUnseenTiles = true;
bool theSkipUnseenBeams = true;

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

// The distance from which FogFactor gives 0.
constexpr double kFogReach = 2;

// Each stereo eye stands half the eye separation from the viewer.
double EyeOffset(int eye) {
  return eye == 0 ? 0 : std::fabs(double(theEyeSeparation) / theIntrinsicUnit / 2);
}

// A pass-0 depth is 0.5 - 0.005 s / cos a, where a is the angle off the
// line of sight and s = 1 / t (flat) or coth t (hyperbolic) for the
// distance t from the eye.  Each of two compared depths is off by at most
// half a step of the buffer and the rounding of the interpolation (allowed
// for twice over), so a point a piece covers has an s at most this above
// the piece's own, whatever the angle.
double DepthStep(int depthBits) { return 2 * (std::ldexp(1.0, -depthBits) + 1e-6) / 0.005; }

// The nearest distance covered by a piece whose nearest point lies nearest
// from the eye.
double Covered(double nearest, double step) {
  return theGeometry == Flat ? 1 / (1 / nearest + step) : std::atanh(1 / (1 / std::tanh(nearest) + step));
}

// The least nearest point from the eye for which Covered reaches covered;
// infinite where it never does.
double NearestCovering(double covered, double step) {
  if (!(covered > 0)) return 0;
  if (theGeometry == Flat) {
    const double inverse = 1 / covered - step;
    return inverse > 0 ? 1 / inverse : HUGE_VAL;
  }
  const double coth = 1 / std::tanh(covered) - step;
  return coth > 1 ? std::atanh(1 / coth) : HUGE_VAL;
}

// A distance computed from single-precision positions: the true one is at
// least Least and at most Most of it.
double Least(double distance) { return (distance - 1e-3) / (1 + 1e-3); }
double Most(double distance) { return distance * (1 + 1e-3) + 1e-3; }

// The tiles' matrices are isometries only to within the files' digits and
// the rounding of their products: 1% is allowed on every radius.
constexpr double kRadiusAllowance = 1.01;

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

bool ViewVolume::MayShowPieces(const Matrix44& tile, double radius, const std::vector<double>& pieces,
                               std::vector<int>& shown) const {
  double rowLength[4];
  for (int i = 0; i < 4; i++)
    rowLength[i] = std::sqrt(double(tile[i][0]) * tile[i][0] + double(tile[i][1]) * tile[i][1] +
                             double(tile[i][2]) * tile[i][2] + double(tile[i][3]) * tile[i][3]);
  const double rows = Length3(rowLength[0], rowLength[1], rowLength[2]);
  const double scale = rowLength[3] + radius * rows;
  double n[6][4], length[6], allowed[6];
  int cut[6], cuts = 0;  // the planes the tile's scenery is not all inside of
  for (int k = 0; k < 6; k++) {
    for (int i = 0; i < 4; i++)
      n[k][i] = tile[i][0] * plane_[k][0] + tile[i][1] * plane_[k][1] + tile[i][2] * plane_[k][2] +
                tile[i][3] * plane_[k][3];
    length[k] = Length3(n[k][0], n[k][1], n[k][2]);
    // As in MayShow, with the rounding of the whole scenery's corners, which
    // bounds that of each piece's.
    allowed[k] = -kRounding * planeBound_[k] * scale;
    const double smallest = n[k][3] - radius * length[k];
    // Inside with room for rounding, and written so that a NaN draws all.
    if (!(smallest > -allowed[k])) cut[cuts++] = k;
  }
  if (cuts == 0 || std::isnan(scale)) return false;
  shown.clear();
  for (std::size_t p = 0; p + 3 < pieces.size(); p += 4) {
    const double* b = &pieces[p];
    bool show = true;
    for (int c = 0; c < cuts && show; c++) {
      const int k = cut[c];
      if (n[k][0] * b[0] + n[k][1] * b[1] + n[k][2] * b[2] + n[k][3] + b[3] * length[k] < allowed[k])
        show = false;
    }
    if (show) shown.push_back(int(p / 4));
  }
  return true;
}

double SceneryRadius(double earthRadius, double beamRadius) {
  // std::max would drop a NaN, and with it the beams it stands for.
  if (std::isnan(earthRadius) || std::isnan(beamRadius)) return NAN;
  return std::max(earthRadius, beamRadius);
}

bool HiddenByFog(double distance, double radius, int eye, int pass, int depthBits, FogForm form) {
  // The scenery radius as a distance, in the space's own metric.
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
  reach *= kRadiusAllowance;
  const double eyeOffset = EyeOffset(eye);
  // The nearest point of the tile's scenery, seen from the eye.
  const double nearest = Least(distance) - reach - eyeOffset;
  if (!(nearest > 0)) return false;
  const double covered = Covered(nearest, DepthStep(depthBits));
  // The tile of that point has its origin within reach of it, and its fog
  // is seen from the viewer: per tile its origin must be past the fog's
  // reach, per vertex its vertices too.
  const double needed = kFogReach + (form == FogForm::PerVertex ? reach : 0);
  return covered - reach - eyeOffset >= needed;
}

double FogStopDistance(double radius, int eye, int pass, int depthBits, FogForm form) {
  // HiddenByFog grows with the distance: find where it starts by bisection.
  double low = 0, high = 1;
  while (!HiddenByFog(high, radius, eye, pass, depthBits, form)) {
    high *= 2;
    if (high > 1e6) return HUGE_VAL;
  }
  for (int i = 0; i < 60 && high - low > 1e-9 * high; i++) {
    const double middle = (low + high) / 2;
    (HiddenByFog(middle, radius, eye, pass, depthBits, form) ? high : low) = middle;
  }
  return high;
}

void BeamSieve::SetBeams(const std::vector<double>& points, int count) {
  std::vector<SceneryBall> balls;
  pieces_.clear();
  corners_.clear();
  const auto* p = reinterpret_cast<const double(*)[3]>(points.data());
  for (std::size_t first = 0; count > 0 && first + count <= points.size() / 3; first += count) {
    balls.push_back(BallAround(p + first, count, theGeometry));
    // Each triangle's plane, n . x = offset with n = (c1 - c0) x (c2 - c0),
    // and how far its corner c0 lies from the origin.
    if (count >= 4)
      for (const std::array<int, 3>& t : {std::array<int, 3>{0, 1, 2}, std::array<int, 3>{0, 2, 3}}) {
        const double *a = p[first + t[0]], *b = p[first + t[1]], *c = p[first + t[2]];
        const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]},
                     v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        corners_.insert(corners_.end(), {n[0], n[1], n[2], n[0] * a[0] + n[1] * a[1] + n[2] * a[2],
                                         Length3(n[0], n[1], n[2]), Length3(a[0], a[1], a[2])});
      }
    // The same in the chart, for the view volume.
    double mean[3] = {0, 0, 0}, reach = 0;
    for (int k = 0; k < count; k++)
      for (int j = 0; j < 3; j++) mean[j] += p[first + k][j] / count;
    for (int k = 0; k < count; k++) {
      const double* q = p[first + k];
      const double d = Length3(q[0] - mean[0], q[1] - mean[1], q[2] - mean[2]);
      reach = d > reach || std::isnan(d) ? d : reach;
    }
    pieces_.insert(pieces_.end(), {mean[0], mean[1], mean[2], reach * (1 + 1e-6)});
  }
  fog_.SetBalls(std::move(balls));
}

void BeamSieve::SetFacing(const double viewer[4], int facing) {
  facing_ =
      (theGeometry == Flat || theGeometry == Hyperbolic) && corners_.size() == 12 * Beams() ? facing : 0;
  std::copy(viewer, viewer + 4, viewer_);
}

bool BeamSieve::Keep(const Matrix44& tile, double distance, bool tileFogged, std::vector<int>& kept) {
  bool some = fog_.Keep(tile, distance, tileFogged, kept);
  if (facing_ != 0 && volume_) {
    double e[4];
    ThroughInverseIsometry(tile, viewer_, e, theGeometry);
    if (e[3] > 0) {
      const double eye[3] = {e[0] / e[3], e[1] / e[3], e[2] / e[3]};
      if (!some) {
        kept.resize(Beams());
        for (std::size_t k = 0; k < kept.size(); k++) kept[k] = int(k);
        some = true;
      }
      // A triangle turns its culled side to the eye by a clear margin when
      // its triple product (c1 - c0) x (c2 - c0) . (eye - c0) has the other
      // sign and a size above 1% of |n| |eye - c0|, well away from edge-on,
      // where single-precision transforms might turn it the other way;
      // |eye| + |c0| bounds |eye - c0|.
      const double eyeLength = Length3(eye[0], eye[1], eye[2]);
      const auto away = [&](const double* t) {
        return facing_ * (t[0] * eye[0] + t[1] * eye[1] + t[2] * eye[2] - t[3]) <
               -1e-2 * t[4] * (eyeLength + t[5]);
      };
      std::size_t n = 0;
      for (int k : kept) {
        const double* t = &corners_[12 * std::size_t(k)];
        if (!(away(t) && away(t + 6))) kept[n++] = k;
      }
      kept.resize(n);
    }
  }
  if (volume_ && volume_->MayShowPieces(tile, radius_, pieces_, shown_)) {
    if (some) {
      both_.clear();
      std::set_intersection(kept.begin(), kept.end(), shown_.begin(), shown_.end(),
                            std::back_inserter(both_));
      kept.swap(both_);
    } else {
      kept.swap(shown_);
    }
    some = true;
  }
  return some;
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
  std::stable_sort(byDistance.begin(), byDistance.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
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

SceneryBall BallAround(const double (*points)[3], int count, int geometry) {
  SceneryBall ball{{0, 0, 0, 1}, 0};
  if (count <= 0) return ball;
  double mean[3] = {0, 0, 0};
  for (int k = 0; k < count; k++)
    for (int j = 0; j < 3; j++) mean[j] += points[k][j] / count;
  // The centre on the hyperboloid: (x, y, z, 1) over its Lorentz length.
  const double squared = mean[0] * mean[0] + mean[1] * mean[1] + mean[2] * mean[2];
  const double w = geometry == Hyperbolic ? 1 / std::sqrt(1 - squared) : 1;
  for (int j = 0; j < 3; j++) ball.centre[j] = mean[j] * w;
  ball.centre[3] = w;
  for (int k = 0; k < count; k++) {
    const double* p = points[k];
    double d;
    if (geometry == Hyperbolic) {
      const double pw = 1 / std::sqrt(1 - (p[0] * p[0] + p[1] * p[1] + p[2] * p[2]));
      d = HyperbolicArccosine(pw * (w - mean[0] * w * p[0] - mean[1] * w * p[1] - mean[2] * w * p[2]));
    } else {
      d = Length3(p[0] - mean[0], p[1] - mean[1], p[2] - mean[2]);
    }
    // Written so that a NaN stays.
    ball.radius = d > ball.radius || std::isnan(d) ? d : ball.radius;
    if (std::isnan(d)) break;
  }
  if (std::isnan(w)) ball.radius = NAN;
  return ball;
}

void BeamFog::SetBalls(std::vector<SceneryBall> balls) {
  balls_ = std::move(balls);
  geometry_ = theGeometry;
  ballsReach_ = 0;
  static constexpr double kOrigin[4] = {0, 0, 0, 1};
  for (const SceneryBall& ball : balls_) {
    const double reach = Distance(kOrigin, ball) + ball.radius;
    ballsReach_ = reach > ballsReach_ || std::isnan(reach) ? reach : ballsReach_;
  }
  active_ = false;
}

double BeamFog::Distance(const double e[4], const SceneryBall& ball) const {
  const double* c = ball.centre;
  if (geometry_ == Flat)
    return Length3(e[0] / e[3] - c[0] / c[3], e[1] / e[3] - c[1] / c[3], e[2] / e[3] - c[2] / c[3]);
  return HyperbolicArccosine(e[3] * c[3] - e[0] * c[0] - e[1] * c[1] - e[2] * c[2]);
}

void BeamFog::Begin(const double viewer[4], double radius, double earthRadius, int eye, int pass,
                    int depthBits, FogForm form) {
  // Where HiddenByFog can hide nothing, neither can this; nor with a ball
  // or a scenery radius not a number.
  active_ = theSkipUnseenTiles && theSkipUnseenBeams && theFogFlag && pass == 0 && depthBits > 0 &&
            (theGeometry == Flat || (theGeometry == Hyperbolic && radius < 1)) && !balls_.empty() &&
            !std::isnan(ballsReach_) && ballsReach_ < HUGE_VAL && !std::isnan(radius);
  settled_ = false;
  farthest_ = 0;
  form_ = form;
  geometry_ = theGeometry;
  earthReach_ = (theGeometry == Hyperbolic ? std::atanh(earthRadius) : earthRadius) * kRadiusAllowance;
  eyeOffset_ = EyeOffset(eye);
  step_ = DepthStep(depthBits);
  double length = 1;
  if (theGeometry == Hyperbolic) {
    const double q =
        viewer[3] * viewer[3] - viewer[0] * viewer[0] - viewer[1] * viewer[1] - viewer[2] * viewer[2];
    length = q > 0 ? std::sqrt(q) : NAN;
  } else {
    length = viewer[3];
  }
  for (int j = 0; j < 4; j++) viewer_[j] = viewer[j] / length;
  if (!(std::isfinite(viewer_[0]) && std::isfinite(viewer_[1]) && std::isfinite(viewer_[2]) &&
        std::isfinite(viewer_[3])))
    active_ = false;
}

void ThroughInverseIsometry(const Matrix44& isometry, const double p[4], double out[4], int geometry) {
  if (geometry == Hyperbolic) {
    constexpr double sign[4] = {1, 1, 1, -1};
    for (int j = 0; j < 4; j++) {
      double sum = 0;
      for (int i = 0; i < 4; i++) sum += sign[i] * p[i] * double(isometry[j][i]);
      out[j] = sign[j] * sum;
    }
  } else {
    double d[3];
    for (int i = 0; i < 3; i++) d[i] = p[i] / p[3] - double(isometry[3][i]);
    for (int j = 0; j < 3; j++)
      out[j] = d[0] * isometry[j][0] + d[1] * isometry[j][1] + d[2] * isometry[j][2];
    out[3] = 1;
  }
}

void BeamFog::Consider(const Matrix44& tile, double distance, bool tileFogged) {
  if (!active_) return;
  // Per vertex the Earth may take the fog of its own points.
  if (!tileFogged || (form_ == FogForm::PerVertex && Least(distance) - earthReach_ < kFogReach)) {
    const double earth = Most(distance) + earthReach_;
    farthest_ = earth > farthest_ || std::isnan(earth) ? earth : farthest_;
  }
  // Per tile a fogged tile is the fog's colour throughout; per vertex a
  // beam is where its ends are, which lie within a ball past the fog's reach.
  if (form_ == FogForm::PerTile ? tileFogged : Least(distance) - ballsReach_ * kRadiusAllowance >= kFogReach)
    return;
  double e[4];
  ThroughInverseIsometry(tile, viewer_, e, geometry_);
  for (const SceneryBall& ball : balls_) {
    const double d = Distance(e, ball);
    const double r = ball.radius * kRadiusAllowance;
    if (form_ == FogForm::PerVertex && Least(d) - r >= kFogReach) continue;
    const double far = Most(d) + r;
    farthest_ = far > farthest_ || std::isnan(far) ? far : farthest_;
  }
}

void BeamFog::Settle() {
  settled_ = true;
  // Whatever a hidden beam covers lies at least this far from the eye;
  // every unfogged piece lies nearer.
  const double nearest = NearestCovering(Most(farthest_) + eyeOffset_, step_);
  hiddenFrom_.resize(balls_.size());
  hiddenFromLeast_ = HUGE_VAL;
  for (std::size_t k = 0; k < balls_.size(); k++) {
    const double r = balls_[k].radius * kRadiusAllowance;
    // The ball's nearest point from the eye past that, and per vertex its
    // own ends past the fog's reach.
    double from = nearest + eyeOffset_ + r;
    if (form_ == FogForm::PerVertex) from = std::max(from, kFogReach + r);
    from = from < HUGE_VAL ? Most(std::max(from, r + eyeOffset_ + 1e-9)) : HUGE_VAL;
    hiddenFrom_[k] = from;
    hiddenFromLeast_ = std::min(hiddenFromLeast_, from);
  }
  if (std::isnan(farthest_) || !(hiddenFromLeast_ < HUGE_VAL)) active_ = false;
}

bool BeamFog::Keep(const Matrix44& tile, double distance, bool tileFogged, std::vector<int>& kept) {
  if (!active_ || (form_ == FogForm::PerTile && !tileFogged)) return false;
  if (!settled_) Settle();
  if (!active_) return false;
  // Every ball of the tile is nearer than any is hidden from.
  if (Most(distance) + ballsReach_ < hiddenFromLeast_) return false;
  double e[4];
  ThroughInverseIsometry(tile, viewer_, e, geometry_);
  kept.clear();
  for (std::size_t k = 0; k < balls_.size(); k++) {
    const double d = Distance(e, balls_[k]);
    // Written so that a NaN keeps the beam.
    if (!(d >= hiddenFrom_[k])) kept.push_back(int(k));
  }
  return true;
}

}  // namespace orvex
