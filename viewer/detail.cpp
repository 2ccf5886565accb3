#include "viewer/detail.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <numeric>
#include <thread>
#include <utility>

#include "space/parallel_chunks.h"

namespace orvex {

bool theFullDetail = false;

namespace {

// Relative rounding allowed for a clip coordinate (single precision leaves
// about 6e-8 an operation), and for the world coordinates a renderer hands
// the graphics library, each rounded to single precision.
constexpr double kClipRounding = 1e-5;
constexpr double kWorldRounding = 2e-7;
// The chart coordinates of scenery the error bounds hold for: beam corners
// and the Earth lie well within this of a tile's origin.
constexpr double kChartReach = 4;
// What the single-precision coordinates a renderer sends can move a point
// of the eye's own chart, in hyperbolic space: far more than enough.
constexpr double kChartSlack = 1e-4;
// How near a pixel centre, in pixels, may lie outside a triangle's edge and
// still count as covered.
constexpr double kEdgeSlack = 2e-3;
// A triangle whose reach holds more pixel centres than this is taken as
// covering some without looking.
constexpr long kCentresLooked = 256;

// The clip columns: x, y, w, the near plane and the far plane.
enum Column { kX, kY, kW, kNear, kFar, kColumns };

// The pixel centres i + 0.5 with lo <= i + 0.5 <= hi and 0 <= i < size.
bool CentresWithin(double lo, double hi, int size, long& first, long& last) {
  if (!(lo <= hi)) {
    // Not a number: all of them; else none.
    first = 0;
    last = size - 1;
    return (std::isnan(lo) || std::isnan(hi)) && size > 0;
  }
  // i runs from ceil(lo - 0.5) to floor(hi - 0.5): clamped to the viewport
  // and shifted by one, the bounds are positive where it matters, and the
  // conversion to an integer rounds them down.
  lo = std::min(std::max(lo, 0.0), double(size)) + 0.5;
  hi = std::max(std::min(hi, double(size)), -1.0) + 0.5;
  first = long(lo);
  if (double(first) < lo) first++;
  first -= 1;
  last = long(hi) - 1;
  last = std::min(last, long(size) - 1);
  return first <= last;
}

}  // namespace

// ---- The tree ------------------------------------------------------------------------

void BeamTree::Build(const float* corners, std::size_t beams, GeometryKind geometry) {
  nodes_.clear();
  corners_.assign(corners, corners + 12 * beams);
  balls_ = false;
  if (beams == 0) return;
  std::vector<int> order(beams);
  std::iota(order.begin(), order.end(), 0);
  nodes_.reserve(2 * beams);
  BuildNodes(order, 0, beams);
  planes_.resize(10 * beams);
  for (std::size_t b = 0; b < beams; b++)
    for (int t = 0; t < 2; t++) {
      // Corners 0 1 2 or 0 2 3: the plane (-n, n . a), n = (b - a) x (c - a).
      const float* c = &corners_[12 * b];
      const float *a = c, *p = c + 3 * (t + 1), *q = c + 3 * (t + 2);
      const double u[3] = {double(p[0]) - a[0], double(p[1]) - a[1], double(p[2]) - a[2]};
      const double v[3] = {double(q[0]) - a[0], double(q[1]) - a[1], double(q[2]) - a[2]};
      const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
      double* plane = &planes_[10 * b + 5 * std::size_t(t)];
      plane[0] = -n[0];
      plane[1] = -n[1];
      plane[2] = -n[2];
      plane[3] = n[0] * a[0] + n[1] * a[1] + n[2] * a[2];
      plane[4] =
          std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2] + plane[3] * plane[3]);
    }
  if (geometry == Hyperbolic) BuildBalls();
}

void BeamTree::BuildBalls() {
  // A corner on the hyperboloid: (x, y, z, 1) scaled to Minkowski norm -1.
  auto lift = [](const float* c, double p[4]) {
    const double r2 = double(c[0]) * c[0] + double(c[1]) * c[1] + double(c[2]) * c[2];
    if (!(r2 < 1)) return false;
    const double s = 1 / std::sqrt(1 - r2);
    p[0] = c[0] * s;
    p[1] = c[1] * s;
    p[2] = c[2] * s;
    p[3] = s;
    return true;
  };
  // Each node's ball: centred on the normalized sum of its corners, as far
  // as its farthest corner.  Leaves come after their ancestors, so a
  // node's corners are those of the leaves up to its skip.
  for (std::size_t i = 0; i < nodes_.size(); i++) {
    Node& node = nodes_[i];
    double sum[4] = {0, 0, 0, 0};
    bool inside = true;
    for (std::size_t j = i; j < std::size_t(node.skip) && inside; j++) {
      if (nodes_[j].beam < 0) continue;
      for (int k = 0; k < 4 && inside; k++) {
        double p[4] = {0, 0, 0, 0};
        inside = lift(&corners_[12 * std::size_t(nodes_[j].beam) + 3 * k], p);
        for (int m = 0; m < 4; m++) sum[m] += p[m];
      }
    }
    const double norm = sum[3] * sum[3] - sum[0] * sum[0] - sum[1] * sum[1] - sum[2] * sum[2];
    if (!inside || !(norm > 0)) return;  // not a hyperbolic domain: boxes alone
    const double scale = 1 / std::sqrt(norm);
    for (int m = 0; m < 4; m++) node.ball[m] = sum[m] * scale;
    double farthest = 1;  // the largest cosh of a corner's distance
    for (std::size_t j = i; j < std::size_t(node.skip); j++) {
      if (nodes_[j].beam < 0) continue;
      for (int k = 0; k < 4; k++) {
        double p[4] = {0, 0, 0, 0};
        lift(&corners_[12 * std::size_t(nodes_[j].beam) + 3 * k], p);
        const double c =
            node.ball[3] * p[3] - node.ball[0] * p[0] - node.ball[1] * p[1] - node.ball[2] * p[2];
        farthest = std::max(farthest, c);
      }
    }
    // A little more, for the rounding of the corners and of this sum.
    const double radius = std::acosh(farthest) * (1 + 1e-6) + 1e-9;
    node.radius = radius;
    node.coshRadius = std::cosh(radius);
    node.sinhRadius = std::sinh(radius);
  }
  balls_ = true;
}

int BeamTree::BuildNodes(std::vector<int>& beams, std::size_t first, std::size_t last) {
  float lo[3] = {HUGE_VALF, HUGE_VALF, HUGE_VALF}, hi[3] = {-HUGE_VALF, -HUGE_VALF, -HUGE_VALF};
  float mid[3][2] = {{HUGE_VALF, -HUGE_VALF}, {HUGE_VALF, -HUGE_VALF}, {HUGE_VALF, -HUGE_VALF}};
  auto centroid = [&](int beam, int j) {
    const float* c = &corners_[12 * std::size_t(beam)];
    return (c[j] + c[3 + j] + c[6 + j] + c[9 + j]) / 4;
  };
  for (std::size_t b = first; b < last; b++) {
    const float* c = &corners_[12 * std::size_t(beams[b])];
    for (int k = 0; k < 4; k++)
      for (int j = 0; j < 3; j++) {
        lo[j] = std::min(lo[j], c[3 * k + j]);
        hi[j] = std::max(hi[j], c[3 * k + j]);
      }
    for (int j = 0; j < 3; j++) {
      mid[j][0] = std::min(mid[j][0], centroid(beams[b], j));
      mid[j][1] = std::max(mid[j][1], centroid(beams[b], j));
    }
  }
  const int at = int(nodes_.size());
  Node node{};
  for (int j = 0; j < 3; j++) {
    // A corner that is not a number makes the box so too: never culled.
    node.centre[j] = (lo[j] + hi[j]) / 2;
    node.half[j] = (hi[j] - lo[j]) / 2;
    if (!(node.half[j] >= 0)) node.centre[j] = node.half[j] = NAN;
  }
  node.beam = last - first == 1 ? beams[first] : -1;
  nodes_.push_back(node);
  if (last - first > 1) {
    // Halves by the median along the longest spread of the beams' centres.
    int axis = 0;
    for (int j = 1; j < 3; j++)
      if (mid[j][1] - mid[j][0] > mid[axis][1] - mid[axis][0]) axis = j;
    const std::size_t middle = (first + last) / 2;
    std::nth_element(beams.begin() + long(first), beams.begin() + long(middle), beams.begin() + long(last),
                     [&](int a, int b) { return centroid(a, axis) < centroid(b, axis); });
    BuildNodes(beams, first, middle);
    BuildNodes(beams, middle, last);
  }
  nodes_[at].skip = int(nodes_.size());
  return at;
}

// ---- The pixel centres ----------------------------------------------------------------

PixelTest::PixelTest(const Matrix44& view, const Matrix44& projection, ClipDepth depth, int width, int height)
    : depth_(depth),
      width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      halfWidth_(width_ / 2.0),
      halfHeight_(height_ / 2.0) {
  for (int i = 0; i < 4; i++)
    for (int k = 0; k < 4; k++) {
      double sum = 0;
      for (int m = 0; m < 4; m++) sum += double(view[i][m]) * double(projection[m][k]);
      toClip_[i][k] = sum;
      view_[i][k] = view[i][k];
    }
  for (int i = 0; i < 4; i++) {
    const float* p = projection[i];
    projection_[i][kX] = p[0];
    projection_[i][kY] = p[1];
    projection_[i][kW] = p[3];
    projection_[i][kNear] = depth == ClipDepth::MinusOneToOne ? double(p[2]) + p[3] : p[2];
    projection_[i][kFar] = double(p[3]) - p[2];
  }
  for (int k = 0; k < kColumns; k++)
    projectionSpan_[k] =
        std::fabs(projection_[0][k]) + std::fabs(projection_[1][k]) + std::fabs(projection_[2][k]);
}

void PixelTest::SetTile(const Matrix44& tile, int keepSign) {
  keepSign_ = keepSign >= 0 ? 1 : -1;
  double m[4][4];
  for (int i = 0; i < 4; i++)
    for (int k = 0; k < 4; k++) {
      double sum = 0;
      for (int j = 0; j < 4; j++) sum += double(tile[i][j]) * toClip_[j][k];
      m[i][k] = sum;
    }
  for (int i = 0; i < 4; i++) {
    clip_[i][kX] = m[i][0];
    clip_[i][kY] = m[i][1];
    clip_[i][kW] = m[i][3];
    clip_[i][kNear] = depth_ == ClipDepth::MinusOneToOne ? m[i][2] + m[i][3] : m[i][2];
    clip_[i][kFar] = m[i][3] - m[i][2];
  }
  for (int i = 0; i < 4; i++)
    for (int k = 0; k < kColumns; k++) absClip_[i][k] = std::fabs(clip_[i][k]);
  // What rounding can move a clip coordinate, for any point of the chart
  // within kChartReach of the origin: the single-precision pipeline's share
  // of the terms, and the world coordinates the renderer sends, each
  // rounded to single precision.
  double world[4];
  for (int j = 0; j < 4; j++)
    world[j] = kChartReach * (std::fabs(double(tile[0][j])) + std::fabs(double(tile[1][j])) +
                              std::fabs(double(tile[2][j]))) +
               std::fabs(double(tile[3][j]));
  for (int k = 0; k < kColumns; k++) {
    double terms = absClip_[3][k] + kChartReach * (absClip_[0][k] + absClip_[1][k] + absClip_[2][k]);
    double sent = 0;
    for (int j = 0; j < 4; j++) {
      const double x = std::fabs(toClip_[j][0]), y = std::fabs(toClip_[j][1]), z = std::fabs(toClip_[j][2]),
                   w = std::fabs(toClip_[j][3]);
      const double column[kColumns] = {x, y, w, depth_ == ClipDepth::MinusOneToOne ? z + w : z, z + w};
      sent += world[j] * column[k];
    }
    err_[k] = kClipRounding * terms + kWorldRounding * sent;
  }
  for (int i = 0; i < 4; i++)
    for (int k = 0; k < 4; k++)
      toEye_[i][k] = double(tile[i][0]) * view_[0][k] + double(tile[i][1]) * view_[1][k] +
                     double(tile[i][2]) * view_[2][k] + double(tile[i][3]) * view_[3][k];
  // e_j: the cofactors of the row v in det(clip x, clip y, clip w, v).
  double e2 = 0;
  for (int j = 0; j < 4; j++) {
    int r[3], n = 0;
    for (int i = 0; i < 4; i++)
      if (i != j) r[n++] = i;
    // The minor of the chart rows r and the clip columns x, y and w.
    const auto at = [&](int row, int column) { return m[r[row]][column]; };
    const double minor = at(0, 0) * (at(1, 1) * at(2, 3) - at(1, 3) * at(2, 1)) -
                         at(0, 1) * (at(1, 0) * at(2, 3) - at(1, 3) * at(2, 0)) +
                         at(0, 3) * (at(1, 0) * at(2, 1) - at(1, 1) * at(2, 0));
    eye_[j] = (j % 2 == 0 ? -1 : 1) * minor;
    e2 += eye_[j] * eye_[j];
  }
  eyeLength_ = std::sqrt(e2);
  tile_ = &tile;
}

void PixelTest::SetFogHorizon(double distance) {
  // The distances here come from single-precision tiles: a little more.
  const double far = distance * (1 + 1e-3) + 1e-3;
  coshHorizon_ = far < 700 ? std::cosh(far) : HUGE_VAL;
  sinhHorizon_ = far < 700 ? std::sinh(far) : HUGE_VAL;
}

PixelTest::Box PixelTest::TestBall(const BeamTree::Node& node) const {
  // The ball's centre seen from the eye, at distance d with cosh d = e[3].
  double e[4];
  for (int k = 0; k < 4; k++)
    e[k] = node.ball[0] * toEye_[0][k] + node.ball[1] * toEye_[1][k] + node.ball[2] * toEye_[2][k] +
           node.ball[3] * toEye_[3][k];
  // Wholly beyond the fog horizon, d - r >= it: cosh d >= cosh(horizon + r).
  if (e[3] >= coshHorizon_ * node.coshRadius + sinhHorizon_ * node.sinhRadius) return Box::None;
  // Nearer than its radius, the ball holds the eye.
  if (!(e[3] > node.coshRadius)) return Box::Unbounded;
  // In the eye's chart a point at distance t moves by at most 1 / cosh t
  // for a unit of distance, and every point of the ball lies at d - r at
  // least: the ball lies within r / cosh(d - r) of its centre's image.
  const double coshNearest = e[3] * node.coshRadius - std::sqrt(e[3] * e[3] - 1) * node.sinhRadius;
  const double toChart = 1 / e[3];
  const double centre[3] = {e[0] * toChart, e[1] * toChart, e[2] * toChart};
  return TestEyeBox(centre, node.radius / coshNearest + kChartSlack);
}

PixelTest::Box PixelTest::TestEyeBox(const double centre[3], double half) const {
  double lo[kColumns], hi[kColumns];
  for (int k = 0; k < kColumns; k++) {
    const double mid = centre[0] * projection_[0][k] + centre[1] * projection_[1][k] +
                       centre[2] * projection_[2][k] + projection_[3][k];
    const double rad = half * projectionSpan_[k];
    lo[k] = mid - rad;
    hi[k] = mid + rad;
  }
  return ScreenBox(lo, hi);
}

PixelTest::Box PixelTest::TestBox(const float centre[3], const float half[3]) const {
  double lo[kColumns], hi[kColumns];
  for (int k = 0; k < kColumns; k++) {
    const double mid =
        centre[0] * clip_[0][k] + centre[1] * clip_[1][k] + centre[2] * clip_[2][k] + clip_[3][k];
    const double rad =
        half[0] * absClip_[0][k] + half[1] * absClip_[1][k] + half[2] * absClip_[2][k] + err_[k];
    lo[k] = mid - rad;
    hi[k] = mid + rad;
  }
  return ScreenBox(lo, hi);
}

PixelTest::Box PixelTest::ScreenBox(const double lo[], const double hi[]) const {
  // Written so that a NaN anywhere leaves the box drawn.
  if (hi[kNear] < 0 || hi[kFar] < 0) return Box::None;
  if (!(lo[kW] > 0)) return Box::Unbounded;
  // 1 / lo and 1 / hi of w, by one division.
  const double both = 1 / (lo[kW] * hi[kW]), nearW = hi[kW] * both, farW = lo[kW] * both;
  long left, right, bottom, top;
  const double x0 = lo[kX] * (lo[kX] < 0 ? nearW : farW), x1 = hi[kX] * (hi[kX] < 0 ? farW : nearW);
  const double y0 = lo[kY] * (lo[kY] < 0 ? nearW : farW), y1 = hi[kY] * (hi[kY] < 0 ? farW : nearW);
  // Less than a pixel each way: one centre at most, wherever it lies.
  if ((x1 - x0) * halfWidth_ < 1 && (y1 - y0) * halfHeight_ < 1) return Box::One;
  if (!CentresWithin((x0 + 1) * halfWidth_, (x1 + 1) * halfWidth_, width_, left, right)) return Box::None;
  if (!CentresWithin((y0 + 1) * halfHeight_, (y1 + 1) * halfHeight_, height_, bottom, top)) return Box::None;
  return left == right && bottom == top ? Box::One : Box::Some;
}

bool PixelTest::MayCoverOriginBox(double half) const {
  const float centre[3] = {0, 0, 0}, halves[3] = {float(half), float(half), float(half)};
  return TestBox(centre, halves) != Box::None;
}

namespace {

// A window coordinate as the graphics library rasterizes it: on a grid of
// 1/256 of a pixel.  A triangle whose snapped corners enclose no area draws
// nothing, however long it is.
double Snapped(double x) {
  // Rounded to the nearest integer by adding and taking away 1.5 * 2^52,
  // as the default rounding does (std::nearbyint is a call of its own);
  // so far off the screen, snapping changes nothing.
  constexpr double kRound = 6755399441055744.0;
  const double t = x * 256;
  return std::fabs(t) < 1e15 ? ((t + kRound) - kRound) / 256 : x;
}

// The triangles 0 1 2 and 0 2 3, as both renderers draw a beam.
constexpr std::array<std::uint8_t, 3> kBeamTriangles[2] = {{0, 1, 2}, {0, 2, 3}};

// The centres i + 0.5, x0 <= i <= x1, on the inner side of the edge whose
// function at (px, py) is s * (dx * (py - ay) - dy * (px - ax)), within
// slack: narrows [x0, x1] to them.  The edge function is linear in px.
void NarrowToEdge(double s, double dx, double dy, double ax, double ay, double py, double slack, long& x0,
                  long& x1) {
  // s * (dx * (py - ay) + dy * ax) - s * dy * px >= -slack
  const double a = s * (dx * (py - ay) + dy * ax) + slack, b = s * dy;
  if (b == 0) {
    if (!(a >= 0)) x1 = x0 - 1;
    return;
  }
  // b * px <= a: px <= a / b for b > 0, px >= a / b for b < 0; px = i + 0.5.
  const double bound = a / b - 0.5;
  if (b > 0) {
    if (bound < double(x1)) x1 = bound < double(x0) ? x0 - 1 : long(std::floor(bound));
  } else if (bound > double(x0)) {
    x0 = bound > double(x1) ? x1 + 1 : long(std::ceil(bound));
  }
}

}  // namespace

PixelTest::Cover PixelTest::CoverPiece(const float* corners, int cornerCount,
                                       const std::array<std::uint8_t, 3>* triangles, int triangleCount,
                                       int piece, std::vector<CentrePoint>* points) const {
  if (cornerCount > kMeshCorners) return Cover::Whole;
  // The corners in clip space through the tile; what the renderer's
  // rounding can move them is err_.
  double sx[kMeshCorners], sy[kMeshCorners], sw[kMeshCorners];
  bool nearAll = true, farAll = true;
  double xl = HUGE_VAL, xh = -HUGE_VAL, yl = HUGE_VAL, yh = -HUGE_VAL;
  for (int c = 0; c < cornerCount; c++) {
    const double x = corners[3 * c], y = corners[3 * c + 1], z = corners[3 * c + 2];
    double clip[kColumns];
    for (int k = 0; k < kColumns; k++)
      clip[k] = x * clip_[0][k] + y * clip_[1][k] + z * clip_[2][k] + clip_[3][k];
    nearAll = nearAll && clip[kNear] < -err_[kNear];
    farAll = farAll && clip[kFar] < -err_[kFar];
    // A corner at or behind the eye's plane: the clipped picture is not
    // the corners' own, so the piece is drawn.
    if (!(clip[kW] > err_[kW])) return Cover::Whole;
    const double w = 1 / clip[kW];
    sw[c] = clip[kW];
    sx[c] = Snapped((clip[kX] * w + 1) * halfWidth_);
    sy[c] = Snapped((clip[kY] * w + 1) * halfHeight_);
    xl = std::min(xl, sx[c]);
    xh = std::max(xh, sx[c]);
    yl = std::min(yl, sy[c]);
    yh = std::max(yh, sy[c]);
  }
  if (nearAll || farAll) return Cover::None;
  long qx0, qx1, qy0, qy1;
  if (!CentresWithin(xl - kEdgeSlack, xh + kEdgeSlack, width_, qx0, qx1) ||
      !CentresWithin(yl - kEdgeSlack, yh + kEdgeSlack, height_, qy0, qy1))
    return Cover::None;
  // Beyond this many the piece is drawn: so without points, at the first.
  const int most = points ? kPointsAtMost : 0;
  const std::size_t before = points ? points->size() : 0;
  int found = 0;
  const auto whole = [&] {
    if (points) points->resize(before);
    return Cover::Whole;
  };
  for (int n = 0; n < triangleCount; n++) {
    const auto& t = triangles[n];
    const double ax = sx[t[0]], ay = sy[t[0]], bx = sx[t[1]], by = sy[t[1]], cx = sx[t[2]], cy = sy[t[2]];
    const double area = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
    // Bounds on the edges' lengths, which scale the edge functions.
    const double la = std::fabs(bx - ax) + std::fabs(by - ay), lb = std::fabs(cx - bx) + std::fabs(cy - by),
                 lc = std::fabs(ax - cx) + std::fabs(ay - cy);
    const double areaSlack = kEdgeSlack * (la + lb + lc) * std::max({la, lb, lc});
    if (area == 0) continue;  // no area on the grid: nothing drawn
    if (!(keepSign_ * area > -areaSlack)) {
      if (std::isnan(area)) return whole();
      continue;  // culled as the renderer culls it
    }
    long x0, x1, y0, y1;
    if (!CentresWithin(std::min({ax, bx, cx}) - kEdgeSlack, std::max({ax, bx, cx}) + kEdgeSlack, width_, x0,
                       x1) ||
        !CentresWithin(std::min({ay, by, cy}) - kEdgeSlack, std::max({ay, by, cy}) + kEdgeSlack, height_, y0,
                       y1))
      continue;
    if ((x1 - x0 + 1) * (y1 - y0 + 1) > kCentresLooked) return whole();
    // A centre covered: a point, or the piece drawn whole once there are
    // more than `most`.
    // A centre that may be covered: counted; a point where it is covered
    // without the slack (which is there for deciding, and would make a
    // sliver far thinner than a pixel cover far more centres than it
    // does), on a triangle the renderer keeps.
    const auto cover = [&](double px, double py) {
      if (++found > most) return false;
      // The centre's barycentric weights on the screen, then in the chart:
      // each divided by its corner's clip w.
      double l[3] = {(cx - bx) * (py - by) - (cy - by) * (px - bx),
                     (ax - cx) * (py - cy) - (ay - cy) * (px - cx),
                     (bx - ax) * (py - ay) - (by - ay) * (px - ax)};
      if (!(keepSign_ * area > 0)) return true;
      double sum = 0;
      for (int k = 0; k < 3; k++) {
        l[k] = area > 0 ? l[k] : -l[k];
        if (l[k] < 0) return true;
        l[k] /= sw[t[k]];
        sum += l[k];
      }
      CentrePoint point{piece, {t[0], t[1], t[2]}, {1, 0, 0}};
      if (sum > 0)
        for (int k = 0; k < 3; k++) point.weight[k] = float(l[k] / sum);
      points->push_back(point);
      return true;
    };
    if (std::fabs(area) <= areaSlack) {
      // A triangle too thin to have a side is taken either way.
      for (long j = y0; j <= y1; j++)
        for (long i = x0; i <= x1; i++) {
          const double px = i + 0.5, py = j + 0.5;
          const double e0 = (bx - ax) * (py - ay) - (by - ay) * (px - ax);
          const double e1 = (cx - bx) * (py - by) - (cy - by) * (px - bx);
          const double e2 = (ax - cx) * (py - cy) - (ay - cy) * (px - cx);
          const bool positive = e0 >= -kEdgeSlack * la && e1 >= -kEdgeSlack * lb && e2 >= -kEdgeSlack * lc;
          const bool negative = e0 <= kEdgeSlack * la && e1 <= kEdgeSlack * lb && e2 <= kEdgeSlack * lc;
          if ((positive || negative) && !cover(px, py)) return whole();
        }
      continue;
    }
    // Inside when on the inner side of every edge, within the slack: a run
    // of centres in each row.
    const double s = area > 0 ? 1 : -1;
    for (long j = y0; j <= y1; j++) {
      const double py = j + 0.5;
      long i0 = x0, i1 = x1;
      NarrowToEdge(s, bx - ax, by - ay, ax, ay, py, kEdgeSlack * la, i0, i1);
      NarrowToEdge(s, cx - bx, cy - by, bx, by, py, kEdgeSlack * lb, i0, i1);
      NarrowToEdge(s, ax - cx, ay - cy, cx, cy, py, kEdgeSlack * lc, i0, i1);
      for (long i = i0; i <= i1; i++)
        if (!cover(i + 0.5, py)) return whole();
    }
  }
  return points && points->size() > before ? Cover::Points : Cover::None;
}

PixelTest::Cover PixelTest::CoverEarth(const SmallMesh& mesh, double half,
                                       std::vector<CentrePoint>* points) const {
  if (!MayCoverOriginBox(half)) return Cover::None;
  return CoverPiece(mesh.corners.data(), int(mesh.corners.size() / 3), mesh.triangles.data(),
                    int(mesh.triangles.size()), -1, points);
}

bool PixelTest::FacesAway(const BeamTree& tree, int beam) const {
  // Both triangles turned the way the renderer culls, by a margin far above
  // what rounding in the renderer's single precision can change.  Only for
  // a beam wholly in front of the eye.
  constexpr double kMargin = 1e-4;
  for (int t = 0; t < 2; t++) {
    const double* p = &tree.planes_[10 * std::size_t(beam) + 5 * std::size_t(t)];
    const double turn = p[0] * eye_[0] + p[1] * eye_[1] + p[2] * eye_[2] + p[3] * eye_[3];
    if (!(keepSign_ * turn < -kMargin * p[4] * eyeLength_)) return false;
  }
  return true;
}

void PixelTest::SelectBeams(const BeamTree& tree, std::vector<int>& out,
                            std::vector<CentrePoint>* points) const {
  const int count = int(tree.nodes_.size());
  for (int i = 0; i < count;) {
    const BeamTree::Node& node = tree.nodes_[i];
    const Box box = tree.balls_ ? TestBall(node) : TestBox(node.centre, node.half);
    // What can reach one pixel centre at most changes one pixel: left out.
    if (box == Box::None || box == Box::One) {
      i = node.skip;
      continue;
    }
    if (node.beam >= 0 && box == Box::Some && FacesAway(tree, node.beam)) {
      i++;
      continue;
    }
    if (node.beam >= 0 && CoverPiece(&tree.corners_[12 * std::size_t(node.beam)], 4, kBeamTriangles, 2,
                                     node.beam, points) == Cover::Whole)
      out.push_back(node.beam);
    i++;
  }
}

}  // namespace orvex

namespace orvex {

int FrameThreads() {
  static const int threads = std::max(LoadThreads(0), 1);
  return threads;
}

namespace {

// The frame's threads, started at the first frame that needs them and kept
// until the program ends.
class FrameWorkers {
 public:
  explicit FrameWorkers(int workers) {
    for (int w = 1; w < workers; w++) threads_.emplace_back([this, w] { Serve(w); });
  }
  ~FrameWorkers() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }
  FrameWorkers(const FrameWorkers&) = delete;
  FrameWorkers& operator=(const FrameWorkers&) = delete;

  void Run(std::size_t count, const std::function<void(int, std::size_t)>& work,
           const std::function<void(std::size_t)>* consume) {
    if (threads_.empty() || count < 2) {
      for (std::size_t k = 0; k < count; k++) {
        work(0, k);
        if (consume) (*consume)(k);
      }
      return;
    }
    {
      std::lock_guard<std::mutex> hold(lock_);
      work_ = &work;
      count_ = count;
      next_ = 0;
      failure_ = nullptr;
      failed_ = false;
      if (done_pieces_.size() < count) done_pieces_ = std::vector<std::atomic<char>>(count);
      for (std::size_t k = 0; k < count; k++) done_pieces_[k].store(0, std::memory_order_relaxed);
      busy_ = int(threads_.size());
      round_++;
    }
    wake_.notify_all();
    if (consume) {
      // Each piece handed on in order once it is done; while the next is
      // not, the caller takes pieces of its own.
      for (std::size_t c = 0; c < count && !failed_; c++) {
        while (!done_pieces_[c].load(std::memory_order_acquire)) {
          if (!TakeOne(0)) done_pieces_[c].wait(0, std::memory_order_acquire);
        }
        if (!failed_) (*consume)(c);
      }
    }
    while (TakeOne(0)) {
    }
    std::unique_lock<std::mutex> hold(lock_);
    done_.wait(hold, [this] { return busy_ == 0; });
    work_ = nullptr;
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
  }

 private:
  void Serve(int worker) {
    unsigned seen = 0;
    for (;;) {
      {
        std::unique_lock<std::mutex> hold(lock_);
        wake_.wait(hold, [&] { return stop_ || round_ != seen; });
        if (stop_) return;
        seen = round_;
      }
      while (TakeOne(worker)) {
      }
      std::lock_guard<std::mutex> hold(lock_);
      if (--busy_ == 0) done_.notify_one();
    }
  }
  // Does the next piece not yet taken, if any; false when none is left.  A
  // failure ends the round: every piece counts as done, none is handed on.
  bool TakeOne(int worker) {
    const std::size_t k = next_++;
    if (k >= count_) return false;
    try {
      (*work_)(worker, k);
    } catch (...) {
      {
        std::lock_guard<std::mutex> hold(lock_);
        if (!failure_) failure_ = std::current_exception();
        next_ = count_;
        failed_ = true;
      }
      for (std::size_t j = 0; j < count_; j++) {
        done_pieces_[j].store(1, std::memory_order_release);
        done_pieces_[j].notify_all();
      }
      return false;
    }
    done_pieces_[k].store(1, std::memory_order_release);
    done_pieces_[k].notify_all();
    return true;
  }

  std::vector<std::thread> threads_;
  std::mutex lock_;
  std::condition_variable wake_, done_;
  const std::function<void(int, std::size_t)>* work_ = nullptr;
  std::size_t count_ = 0;
  std::atomic<std::size_t> next_{0};
  std::exception_ptr failure_;
  std::atomic<bool> failed_{false};
  std::vector<std::atomic<char>> done_pieces_;
  int busy_ = 0;
  unsigned round_ = 0;
  bool stop_ = false;
};

FrameWorkers& TheFrameWorkers() {
  static FrameWorkers workers(FrameThreads());
  return workers;
}

}  // namespace

void RunFrameWork(std::size_t count, const std::function<void(int, std::size_t)>& work) {
  TheFrameWorkers().Run(count, work, nullptr);
}

void RunFrameWorkInOrder(std::size_t count, const std::function<void(int, std::size_t)>& work,
                         const std::function<void(std::size_t)>& consume) {
  TheFrameWorkers().Run(count, work, &consume);
}

}  // namespace orvex
