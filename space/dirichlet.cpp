// The Dirichlet domain: a bounding cube cut once per group element by the
// bisector of the origin and its image, the faces paired with their mates,
// the beam corners computed, and the viewer carried back across faces.
#include "space/dirichlet.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "space/beams.h"
#include "space/parallel_chunks.h"

namespace orvex {
namespace {

// Single-precision elements: a vertex closer than this to the cutting
// plane lies on it, and two faces are mates when the product of their
// elements is this close to the identity.
constexpr double kOnPlane = 1e-5;
constexpr double kMateTolerance = 1e-5;

// Double precision: a vertex closer than kOnPlaneRounding times the
// elements' own rounding (how far they are from exact isometries: the
// largest of the cutting element's and those of the elements whose cuts
// made the polyhedron so far) to the cutting plane is tried again
// precisely; the bound stays between kOnPlaneLeast, far above the rounding
// of the cuts themselves, and kOnPlane.
constexpr double kOnPlaneRounding = 100;
constexpr double kOnPlaneLeast = 1e-10;
// The precise test places the vertex as the meeting point of three of its
// faces' planes in arithmetic of about 106 bits: there the vertex carries
// no rounding of its own, only that of its planes and of the cutting
// plane, each as far off as its element is from an isometry (and the
// rounding of a plane formed in double precision, kPlaneRounding).  How
// far that moves the vertex's side follows from the angles the planes
// meet at; the vertex lies on the cutting plane when its side is within
// kPlaneErrors times that, or within kPreciseOnPlaneLeast: elements given
// to 17 digits from a double-precision computation agree with the group
// they stand for to about 1e-13 of their size, and products of a few of
// them to a few times that, which their distance from isometries does
// not show.  A real cut shallower than that cannot be told from rounding.
constexpr double kPlaneErrors = 4;
constexpr double kPlaneRounding = 1e-15;
constexpr double kPreciseOnPlaneLeast = 1e-12;
// A new vertex is placed where its three planes meet when that is within
// kPlacementSlack (in the chart, relative to the edge's length and 1) of
// where the cut crosses its edge.
constexpr double kPlacementSlack = 1e-6;
// Double precision: two elements are inverses when every entry of their
// product is the identity's to within kMateErrors times the sum of their
// distances from isometries (each entry sums four products, each carrying
// the errors of both), and kMateLeast for what their distance from
// isometries does not show, relative to the size of the terms; never more
// than kMateTolerance, however far from isometries they are.
constexpr double kMateErrors = 16;
constexpr double kMateLeast = 1e-9;

// What a record of the polyhedron costs, at most, for the memory budget.
constexpr long long kRecordBytes =
    std::max({sizeof(DomainVertex), sizeof(DomainEdge), sizeof(DomainFace)}) + 16;
// Records visited between two calls of the progress.
constexpr long long kWorkPerProgress = 1 << 18;

constexpr char kDomainCaption[] = "Dirichlet Domain";
constexpr char kTooBigCaption[] = "Dirichlet Domain Too Big";
constexpr char kSimplyConnectedText[] =
    "This space is simply connected, so the Dirichlet domain is the whole space.";
constexpr char kProjectiveText[] =
    "The Dirichlet domain for projective space is a ball with a spherical boundary.\n"
    "The program cannot draw it because its single spherical face has no edges.";
constexpr char kTooBigText[] =
    "The Dirichlet domain is too big to display properly.  Either the space is infinite, or its "
    "translation distances are too long, or it is a lens space whose Dirichlet domain is a lens shaped "
    "solid with a single great circle for its edge.";
constexpr char kNotPolyhedronText[] =
    "The Dirichlet domain could not be built for this space.  Its faces do not close up into a convex "
    "polyhedron.";
constexpr char kTooManyFacesText[] =
    "The Dirichlet domain could not be built for this space.  It has too many faces to fit in memory.";

// ---- the lists ----

template <typename Record>
void InitList(Record& begin, Record& end) {
  begin.prev = nullptr;
  begin.next = &end;
  end.prev = &begin;
  end.next = nullptr;
}

// Links record in just ahead of successor.
template <typename Record>
void InsertBefore(Record* record, Record* successor) {
  record->prev = successor->prev;
  record->next = successor;
  successor->prev->next = record;
  successor->prev = record;
}

template <typename Record>
void Unlink(Record* record) {
  record->prev->next = record->next;
  record->next->prev = record->prev;
}

template <typename Record>
void FreeList(Record& begin, Record& end) {
  while (begin.next != &end) {
    Record* first = begin.next;
    Unlink(first);
    delete first;
  }
}

DomainPolyhedron* NewPolyhedron() {
  auto* polyhedron = new DomainPolyhedron{};
  InitList(polyhedron->vertexListBegin, polyhedron->vertexListEnd);
  InitList(polyhedron->edgeListBegin, polyhedron->edgeListEnd);
  InitList(polyhedron->faceListBegin, polyhedron->faceListEnd);
  return polyhedron;
}

void FreePolyhedron(DomainPolyhedron*& polyhedron) {
  if (!polyhedron) return;
  FreeList(polyhedron->vertexListBegin, polyhedron->vertexListEnd);
  FreeList(polyhedron->edgeListBegin, polyhedron->edgeListEnd);
  FreeList(polyhedron->faceListBegin, polyhedron->faceListEnd);
  delete polyhedron;
  polyhedron = nullptr;
}

// Owns a polyhedron while it is being built, so that an exception (out of
// memory) frees whatever was made.
struct PolyhedronDeleter {
  void operator()(DomainPolyhedron* polyhedron) const { FreePolyhedron(polyhedron); }
};
using PolyhedronOwner = std::unique_ptr<DomainPolyhedron, PolyhedronDeleter>;

// Iterates a list between its sentinels; the body may not free the
// current record.
#define FOR_EACH(type, record, begin, end) \
  for (type* record = (begin).next; record != &(end); record = record->next)
#define FOR_EACH_VERTEX(v, p) FOR_EACH(DomainVertex, v, (p).vertexListBegin, (p).vertexListEnd)
#define FOR_EACH_EDGE(e, p) FOR_EACH(DomainEdge, e, (p).edgeListBegin, (p).edgeListEnd)
#define FOR_EACH_FACE(f, p) FOR_EACH(DomainFace, f, (p).faceListBegin, (p).faceListEnd)

// ---- the bounding cube ----

// Per edge: v[tail], v[tip]; e[tail][left], e[tail][right], e[tip][left],
// e[tip][right]; f[left], f[right].
constexpr int kCubeEdgeVertices[12][2] = {{0, 4}, {2, 6}, {1, 5}, {3, 7}, {0, 2}, {1, 3},
                                          {4, 6}, {5, 7}, {0, 1}, {4, 5}, {2, 3}, {6, 7}};
constexpr int kCubeEdgeNeighbours[12][4] = {{8, 4, 9, 6},  {4, 10, 6, 11}, {5, 8, 7, 9},  {10, 5, 11, 7},
                                            {0, 8, 1, 10}, {8, 2, 10, 3},  {9, 0, 11, 1}, {2, 9, 3, 11},
                                            {4, 0, 5, 2},  {0, 6, 2, 7},   {1, 4, 3, 5},  {6, 1, 7, 3}};
constexpr int kCubeEdgeFaces[12][2] = {{2, 4}, {4, 3}, {5, 2}, {3, 5}, {4, 0}, {0, 5},
                                       {1, 4}, {5, 1}, {0, 2}, {2, 1}, {3, 0}, {1, 3}};
constexpr double kCubeFacePlanes[6][4] = {{-1, 0, 0, -4}, {+1, 0, 0, -4}, {0, -1, 0, -4},
                                          {0, +1, 0, -4}, {0, 0, -1, -4}, {0, 0, +1, -4}};
constexpr int kCubeFaceSomeEdge[6] = {4, 6, 0, 1, 0, 2};

void MakeBoundingCube(DomainPolyhedron& p) {
  DomainVertex* vertices[8];
  DomainEdge* edges[12];
  DomainFace* faces[6];
  for (int i = 0; i < 8; i++) {
    vertices[i] = new DomainVertex{};
    InsertBefore(vertices[i], &p.vertexListEnd);
    vertices[i]->position[0] = (i & 4) ? 4.0 : -4.0;
    vertices[i]->position[1] = (i & 2) ? 4.0 : -4.0;
    vertices[i]->position[2] = (i & 1) ? 4.0 : -4.0;
    vertices[i]->position[3] = 1.0;
  }
  for (int i = 0; i < 12; i++) {
    edges[i] = new DomainEdge{};
    InsertBefore(edges[i], &p.edgeListEnd);
  }
  for (int i = 0; i < 6; i++) {
    faces[i] = new DomainFace{};
    InsertBefore(faces[i], &p.faceListEnd);
    faces[i]->isBoundingFace = 1;
    for (int j = 0; j < 4; j++) faces[i]->plane[j] = kCubeFacePlanes[i][j];
    faces[i]->someEdge = edges[kCubeFaceSomeEdge[i]];
  }
  for (int i = 0; i < 12; i++) {
    DomainEdge* e = edges[i];
    e->v[tail] = vertices[kCubeEdgeVertices[i][0]];
    e->v[tip] = vertices[kCubeEdgeVertices[i][1]];
    e->e[tail][left] = edges[kCubeEdgeNeighbours[i][0]];
    e->e[tail][right] = edges[kCubeEdgeNeighbours[i][1]];
    e->e[tip][left] = edges[kCubeEdgeNeighbours[i][2]];
    e->e[tip][right] = edges[kCubeEdgeNeighbours[i][3]];
    e->f[left] = faces[kCubeEdgeFaces[i][0]];
    e->f[right] = faces[kCubeEdgeFaces[i][1]];
  }
}

// ---- a quick look for a vertex beyond a plane ----

// A compact copy of the polyhedron's vertices and of which are joined by an
// edge, made again after every cut that changes the polyhedron.  The
// largest value of a linear function over a convex polyhedron's vertices is
// reached by climbing from any vertex to a neighbour with a larger value
// until none has one; started from the vertex farthest along the nearest of
// a few fixed directions, the climb takes a few steps where a scan visits
// every vertex.
class VertexGraph {
 public:
  bool valid = false;

  void Rebuild(const DomainPolyhedron& p) {
    order_.clear();
    for (const DomainVertex* v = p.vertexListBegin.next; v != &p.vertexListEnd; v = v->next)
      order_.push_back(v);
    std::sort(order_.begin(), order_.end());
    const std::size_t count = order_.size();
    positions_.resize(count);
    for (std::size_t i = 0; i < count; i++)
      for (int k = 0; k < 4; k++) positions_[i][k] = order_[i]->position[k];
    degree_.assign(count + 1, 0);
    ends_.clear();
    for (const DomainEdge* e = p.edgeListBegin.next; e != &p.edgeListEnd; e = e->next) {
      const int a = Index(e->v[tail]), b = Index(e->v[tip]);
      ends_.push_back({a, b});
      degree_[a + 1]++;
      degree_[b + 1]++;
    }
    for (std::size_t i = 0; i < count; i++) degree_[i + 1] += degree_[i];
    neighbours_.resize(2 * ends_.size());
    std::vector<int> fill(degree_.begin(), degree_.end() - 1);
    for (const auto& [a, b] : ends_) {
      neighbours_[fill[a]++] = b;
      neighbours_[fill[b]++] = a;
    }
    for (int d = 0; d < kDirections; d++) {
      int best = 0;
      double bestValue = -std::numeric_limits<double>::infinity();
      for (std::size_t i = 0; i < count; i++) {
        const double value = Along(kDirection[d], positions_[i]);
        if (value > bestValue) bestValue = value, best = static_cast<int>(i);
      }
      seeds_[d] = best;
    }
    valid = true;
  }

  // The largest n . v the climb finds, and the vertices it visited.
  double ClimbedMaximum(const double n[4], long long& visited) const {
    if (positions_.empty()) return std::numeric_limits<double>::infinity();
    int seed = 0;
    double closest = -std::numeric_limits<double>::infinity();
    for (int d = 0; d < kDirections; d++) {
      const double cosine = n[0] * kDirection[d][0] + n[1] * kDirection[d][1] + n[2] * kDirection[d][2];
      if (cosine > closest) closest = cosine, seed = d;
    }
    int at = seeds_[seed];
    double value = Side(n, positions_[at]);
    for (std::size_t steps = 0; steps <= positions_.size(); steps++) {
      int next = at;
      for (int k = degree_[at]; k < degree_[at + 1]; k++) {
        const double side = Side(n, positions_[neighbours_[k]]);
        visited++;
        if (side > value) value = side, next = neighbours_[k];
      }
      if (next == at) break;
      at = next;
    }
    return value == value ? value : std::numeric_limits<double>::infinity();
  }

 private:
  static constexpr int kDirections = 26;
  // The cube's face, edge and corner directions (unnormalised: only the
  // nearest matters).
  static constexpr double kDirection[kDirections][3] = {
      {1, 0, 0},         {-1, 0, 0},        {0, 1, 0},        {0, -1, 0},        {0, 0, 1},
      {0, 0, -1},        {.7, .7, 0},       {.7, -.7, 0},     {-.7, .7, 0},      {-.7, -.7, 0},
      {.7, 0, .7},       {.7, 0, -.7},      {-.7, 0, .7},     {-.7, 0, -.7},     {0, .7, .7},
      {0, .7, -.7},      {0, -.7, .7},      {0, -.7, -.7},    {.58, .58, .58},   {.58, .58, -.58},
      {.58, -.58, .58},  {.58, -.58, -.58}, {-.58, .58, .58}, {-.58, .58, -.58}, {-.58, -.58, .58},
      {-.58, -.58, -.58}};

  static double Along(const double (&u)[3], const std::array<double, 4>& x) {
    return (u[0] * x[0] + u[1] * x[1] + u[2] * x[2]) / x[3];
  }
  static double Side(const double n[4], const std::array<double, 4>& x) {
    return x[0] * n[0] + x[1] * n[1] + x[2] * n[2] + x[3] * n[3];
  }
  int Index(const DomainVertex* v) const {
    return static_cast<int>(std::lower_bound(order_.begin(), order_.end(), v) - order_.begin());
  }

  std::vector<const DomainVertex*> order_;
  std::vector<std::array<double, 4>> positions_;
  std::vector<int> degree_;  // where each vertex's neighbours start in neighbours_
  std::vector<int> neighbours_;
  std::vector<std::pair<int, int>> ends_;
  int seeds_[kDirections] = {};
};

// How far inside a plane the climb's largest value must stay for the plane
// to be taken as cutting nothing without a scan of every vertex: far
// beyond the rounding of a convex polyhedron's vertices, which is all that
// could keep the climb from the true largest value.
constexpr double kClimbMargin = 1e-9;
// Bisectors that cut nothing, one after another, before the graph is made.
constexpr int kMissesForGraph = 8;
// The bisectors climbed across threads at a time: the first batch after a
// cut, and the most, which batches double to while nothing is cut.
constexpr int kFirstBatch = 256;
constexpr int kLastBatch = 1 << 16;
// The climbs worth a thread.
constexpr std::size_t kClimbsPerThread = 4096;

// ---- the construction's state ----

// A face's plane, as a key: its four numbers' bits.
using Plane = std::array<double, 4>;
struct PlaneHash {
  std::size_t operator()(const Plane& plane) const {
    std::uint64_t hash = 0x9e3779b97f4a7c15u;
    for (double c : plane) {
      std::uint64_t bits;
      std::memcpy(&bits, &c, sizeof bits);
      hash = (hash ^ bits) * 0xff51afd7ed558ccdu;
      hash ^= hash >> 32;
    }
    return static_cast<std::size_t>(hash);
  }
};

// How the elements were given: rounded to single precision (the tolerances
// are fixed) or in double precision (they follow the size of the numbers).
enum class Precision { Single, Double };

// Everything one construction keeps beside the polyhedron.  The counts are
// kept as records are made and freed; `broken` is set as soon as a cut
// finds records that do not fit together, after which nothing is cut and
// no record is freed until the whole polyhedron is.
struct Builder {
  Builder(DomainPolyhedron& polyhedron, Precision given) : p(polyhedron), precision(given) {}
  DomainPolyhedron& p;
  Precision precision;
  // Double precision: the element of every face a cut made and how far its
  // plane may be off (its element's distance from an isometry), found by
  // the plane.  A face split later keeps its plane, which finds them again;
  // the bounding cube's planes are exact and found by none.
  struct Cut {
    int element;
    double error;
  };
  std::unordered_map<Plane, Cut, PlaneHash> cuts;
  const Cut* CutOf(const double plane[4]) const {
    const auto found = cuts.find(Plane{plane[0], plane[1], plane[2], plane[3]});
    return found == cuts.end() ? nullptr : &found->second;
  }
  int vertices = 0, edges = 0, faces = 0;
  bool broken = false;
  long long work = 0;
  // The largest chart distance (|(x, y, z)| / w) of a vertex: a bisector
  // farther from the origin than this cuts nothing.
  double chartRadius = 0.0;
  // The on-plane tolerances of the cut in progress: that of the
  // double-precision test, and (double precision only) that of the precise
  // test of a vertex within it.
  double onPlane = kOnPlane;
  double cutError = 0.0;  // how far the cutting plane may be off
  // Scratch of a cut: the vertices within the on-plane bound, to be tried
  // again precisely, each with an edge at it (which finds its faces).
  std::vector<std::pair<DomainVertex*, DomainEdge*>> near;
  // Scratch of a cut: the edges that stay and have an end on the plane.
  std::vector<const DomainEdge*> touched;
  // Scratch of a cut: the vertices beyond the plane or within the on-plane
  // bound (`region`, each with an edge at it, found as `inRegion`), and the
  // edges and faces at them and those the cut makes: all that a cut
  // changes.  Everything else keeps its records as they are.
  std::vector<std::pair<DomainVertex*, DomainEdge*>> region;
  std::unordered_set<const DomainVertex*> inRegion;
  std::unordered_set<const void*> listed;  // the edges and faces gathered
  std::vector<DomainEdge*> cutEdges;
  std::vector<DomainFace*> cutFaces;
  // An edge of the polyhedron, where the next cut's climb starts: one of
  // the last cut's new face.
  DomainEdge* seed = nullptr;
  VertexGraph graph;
  int missesInARow = 0;  // scanned bisectors that cut nothing, since the last cut
};

// ---- the precise side of a vertex ----

// A number carried as the unevaluated sum hi + lo of two doubles, about 106
// bits: sums and products of a few doubles come out within a few units of
// 1e-32 of the size of their terms.
struct Wide {
  double hi = 0.0, lo = 0.0;
};
Wide QuickTwoSum(double a, double b) {  // |a| >= |b|
  const double s = a + b;
  return {s, b - (s - a)};
}
Wide TwoSum(double a, double b) {
  const double s = a + b, v = s - a;
  return {s, (a - (s - v)) + (b - v)};
}
// a as the sum of two halves of 26 bits or fewer, whose products are exact.
std::pair<double, double> Halves(double a) {
  constexpr double kSplitter = 134217729.0;  // 2^27 + 1
  const double t = kSplitter * a;
  const double high = t - (t - a);
  return {high, a - high};
}
Wide TwoProduct(double a, double b) {
  const double product = a * b;
  const auto [ah, al] = Halves(a);
  const auto [bh, bl] = Halves(b);
  return {product, ((ah * bh - product) + ah * bl + al * bh) + al * bl};
}
Wide operator+(Wide a, Wide b) {
  const Wide s = TwoSum(a.hi, b.hi);
  return QuickTwoSum(s.hi, s.lo + a.lo + b.lo);
}
Wide operator-(Wide a) { return {-a.hi, -a.lo}; }
Wide operator*(Wide a, double b) {
  const Wide p = TwoProduct(a.hi, b);
  return QuickTwoSum(p.hi, p.lo + a.lo * b);
}

// The determinant of the rows a, b, c taken at columns i, j, k.
Wide Minor(const double* a, const double* b, const double* c, int i, int j, int k) {
  return TwoProduct(a[i], b[j]) * c[k] + TwoProduct(a[j], b[k]) * c[i] + TwoProduct(a[k], b[i]) * c[j] +
         -(TwoProduct(a[k], b[j]) * c[i]) + -(TwoProduct(a[i], b[k]) * c[j]) +
         -(TwoProduct(a[j], b[i]) * c[k]);
}

// The side of plane q of the point where the planes a, b, c meet, with its
// last coordinate 1 (as the vertices' positions have it): NaN when they
// meet in no point of the chart.
double PreciseSide(const double* a, const double* b, const double* c, const double q[4]) {
  // The point x with a.x = b.x = c.x = 0: x[k] is (-1)^k times the
  // determinant of the rows without column k.
  const Wide x[4] = {Minor(a, b, c, 1, 2, 3), -Minor(a, b, c, 0, 2, 3), Minor(a, b, c, 0, 1, 3),
                     -Minor(a, b, c, 0, 1, 2)};
  const Wide side = x[0] * q[0] + x[1] * q[1] + x[2] * q[2] + x[3] * q[3];
  const double w = x[3].hi + x[3].lo;
  return w != 0.0 ? (side.hi + side.lo) / w : std::numeric_limits<double>::quiet_NaN();
}

// The length of the point where the planes a, b, c meet (as PreciseSide
// forms it, not divided by its last coordinate).
double MeetingLength(const double* a, const double* b, const double* c) {
  double sum = 0.0;
  for (const auto& [i, j, k] :
       {std::array{1, 2, 3}, std::array{0, 2, 3}, std::array{0, 1, 3}, std::array{0, 1, 2}}) {
    const Wide minor = Minor(a, b, c, i, j, k);
    sum += minor.hi * minor.hi;
  }
  return std::sqrt(sum);
}

// How far PreciseSide's answer may be off when the planes a, b, c and q
// are off by errors[0] ... errors[3] each (in length, the planes of unit
// length): to first order in the errors, a plane's error moves the side by
// its length times that of the meeting point of the other three, over the
// meeting point's last coordinate.  Planes that meet at a narrow angle give
// a large bound; NaN when they meet in no point of the chart.
double PreciseSideError(const double* a, const double* b, const double* c, const double q[4],
                        const double errors[4]) {
  const Wide w = Minor(a, b, c, 0, 1, 2);
  const double last = std::fabs(w.hi + w.lo);
  const double sum = errors[0] * MeetingLength(b, c, q) + errors[1] * MeetingLength(a, c, q) +
                     errors[2] * MeetingLength(a, b, q) + errors[3] * MeetingLength(a, b, c);
  return last != 0.0 ? sum / last : std::numeric_limits<double>::quiet_NaN();
}

// The next edge around f after e, walking f's boundary counterclockwise
// from outside.
const DomainEdge* NextAround(const DomainEdge* e, const DomainFace* f) {
  return e->f[left] == f ? e->e[tip][left] : e->e[tail][right];
}

// Calls visit(e) for every edge e at v, from `at` (an edge with v for an
// end) round v from neighbour to neighbour; false when the ring does not
// close within maxSteps (records that do not fit together).
template <typename Visit>
bool ForEachEdgeAt(const DomainVertex* v, DomainEdge* at, int maxSteps, Visit&& visit) {
  visit(at);
  DomainEdge* previous = at;
  DomainEdge* e = at->e[at->v[tail] == v ? tail : tip][left];
  for (int steps = 0; e != at; steps++) {
    if (!e || steps >= maxSteps) return false;
    const int end = e->v[tail] == v ? tail : e->v[tip] == v ? tip : -1;
    if (end < 0) return false;
    visit(e);
    DomainEdge* next = e->e[end][left] == previous ? e->e[end][right] : e->e[end][left];
    previous = e;
    e = next;
  }
  return true;
}

// Moves position, the point where the cutting plane n crosses edge e as
// found along the edge, to where the planes of e's faces and n meet as the
// precise arithmetic finds it: a new vertex then carries no rounding of the
// vertices it was found between, which the next cuts would otherwise add
// to.  A meeting point that is not near the first (planes that meet at too
// narrow an angle) leaves it where it was.
void PlaceOnPlanes(const DomainEdge* e, const double n[4], double position[4]) {
  const double *a = e->f[left]->plane, *c = e->f[right]->plane;
  const Wide x[4] = {Minor(a, c, n, 1, 2, 3), -Minor(a, c, n, 0, 2, 3), Minor(a, c, n, 0, 1, 3),
                     -Minor(a, c, n, 0, 1, 2)};
  const double w = x[3].hi + x[3].lo;
  if (!(w != 0.0)) return;
  double meeting[4];
  double moved = 0.0;
  const double scale = position[3];
  for (int k = 0; k < 4; k++) {
    meeting[k] = (x[k].hi + x[k].lo) / w * scale;
    moved = std::max(moved, std::fabs(meeting[k] - position[k]));
  }
  const double length = std::fabs(e->v[tail]->position[0] / e->v[tail]->position[3] -
                                  e->v[tip]->position[0] / e->v[tip]->position[3]) +
                        std::fabs(e->v[tail]->position[1] / e->v[tail]->position[3] -
                                  e->v[tip]->position[1] / e->v[tip]->position[3]) +
                        std::fabs(e->v[tail]->position[2] / e->v[tail]->position[3] -
                                  e->v[tip]->position[2] / e->v[tip]->position[3]);
  if (!(moved <= kPlacementSlack * std::fabs(scale) * (1.0 + length))) return;
  for (int k = 0; k < 4; k++) position[k] = meeting[k];
}

// ---- one cut ----

// New records of a cut, with the fields their maker does not set zero.
// (They are not cleared as a whole: that costs a cut as much as the rest
// of the record's making.)
std::unique_ptr<DomainVertex> NewVertex() {
  auto v = std::unique_ptr<DomainVertex>(new DomainVertex);
  for (double& c : v->normalized) c = 0.0;
  v->prev = v->next = nullptr;
  return v;
}
std::unique_ptr<DomainEdge> NewEdge() {
  auto e = std::unique_ptr<DomainEdge>(new DomainEdge);
  for (auto& corner : e->corner)
    for (float& c : corner) c = 0.0f;
  e->prev = e->next = nullptr;
  return e;
}
std::unique_ptr<DomainFace> NewFace() {
  auto f = std::unique_ptr<DomainFace>(new DomainFace);
  f->someEdge = nullptr;
  f->toBeRemoved = 0;
  f->prev = f->next = nullptr;
  return f;
}

// Splits edge at p (on the cutting plane): a new vertex at p and a new edge
// that takes over the tail part, both linked in ahead of the old records.
void SplitEdge(Builder& b, DomainEdge* edge, const double position[4]) {
  auto vertex = NewVertex();
  auto newEdge = NewEdge();
  DomainVertex* v = vertex.get();
  DomainEdge* e = newEdge.get();
  DomainVertex* t = edge->v[tail];

  for (int i = 0; i < 4; i++) v->position[i] = position[i];
  v->distance = 0.0;

  e->v[tail] = t;
  e->v[tip] = v;
  e->e[tail][left] = edge->e[tail][left];
  e->e[tail][right] = edge->e[tail][right];
  e->e[tip][left] = edge;
  e->e[tip][right] = edge;
  e->f[left] = edge->f[left];
  e->f[right] = edge->f[right];

  edge->v[tail] = v;
  edge->e[tail][left] = e;
  edge->e[tail][right] = e;

  DomainEdge* a = e->e[tail][left];
  if (a->v[tip] == t)
    a->e[tip][left] = e;
  else
    a->e[tail][right] = e;
  DomainEdge* c = e->e[tail][right];
  if (c->v[tip] == t)
    c->e[tip][right] = e;
  else
    c->e[tail][left] = e;

  InsertBefore(newEdge.release(), edge);
  InsertBefore(vertex.release(), edge->v[tip]);
  b.cutEdges.push_back(e);
  b.vertices++;
  b.edges++;
}

void ReverseEdge(DomainEdge* edge) {
  std::swap(edge->v[tail], edge->v[tip]);
  std::swap(edge->e[tail][left], edge->e[tip][right]);
  std::swap(edge->e[tail][right], edge->e[tip][left]);
  std::swap(edge->f[left], edge->f[right]);
}

// Splits face F (its boundary oriented, F on every edge's left) by a new
// edge from before0's tip to before1's tip.  The new face G takes the
// boundary from after0 to before1; F keeps the rest.
void SplitFace(Builder& b, DomainFace* F, DomainEdge* before0, DomainEdge* after0, DomainEdge* before1,
               DomainEdge* after1, int maxSteps) {
  auto newEdge = NewEdge();
  auto newFace = NewFace();
  DomainEdge* E = newEdge.get();
  DomainFace* G = newFace.get();

  E->v[tail] = before0->v[tip];
  E->v[tip] = before1->v[tip];
  E->e[tail][left] = before0;
  E->e[tail][right] = after0;
  E->e[tip][left] = after1;
  E->e[tip][right] = before1;
  E->f[left] = F;
  E->f[right] = G;

  before0->e[tip][left] = E;
  after0->e[tail][left] = E;
  before1->e[tip][left] = E;
  after1->e[tail][left] = E;

  int steps = 0;
  DomainEdge* e = after0;
  for (; e && e != E && steps < maxSteps; e = e->e[tip][left], steps++) e->f[left] = G;
  if (e != E) b.broken = true;

  F->someEdge = E;
  G->someEdge = E;
  G->g = F->g;
  G->isBoundingFace = F->isBoundingFace;
  for (int i = 0; i < 4; i++) G->plane[i] = F->plane[i];
  G->mate = nullptr;

  InsertBefore(newFace.release(), F);
  InsertBefore(newEdge.release(), before0);
  b.cutEdges.push_back(E);
  b.cutFaces.push_back(G);
  b.edges++;
  b.faces++;
}

// A face with more than two vertices on the plane and vertices on both
// sides of it (possible only through the rounding to the plane): every run
// of vertices beyond the plane is cut off into a face of its own, so that
// every face lies on one side afterwards.
void SplitOffBeyondRuns(Builder& b, DomainFace* F, int maxSteps) {
  for (int round = 0; round < maxSteps && !b.broken; round++) {
    DomainEdge* start = F->someEdge;
    DomainEdge* before0 = nullptr;
    DomainEdge* e = start;
    int steps = 0;
    do {
      DomainEdge* next = e->e[tip][left];
      if (e->v[tip]->distance == 0.0 && next->v[tip]->distance > 0.0) {
        before0 = e;
        break;
      }
      e = next;
    } while (e != start && ++steps < maxSteps);
    if (!before0) return;

    DomainEdge* after0 = before0->e[tip][left];
    DomainEdge* before1 = after0;
    for (steps = 0; before1->v[tip]->distance != 0.0 && steps < maxSteps; steps++)
      before1 = before1->e[tip][left];
    DomainEdge* after1 = before1->e[tip][left];
    if (before1->v[tip]->distance != 0.0 || after1 == before0) return;
    SplitFace(b, F, before0, after0, before1, after1, maxSteps);
  }
}

// Splits F along the cutting plane when the plane passes through two
// non-adjacent vertices of F.  Reorients F's boundary on the way; a
// boundary that does not close marks the polyhedron broken.
void CutFace(Builder& b, DomainFace* F, int maxSteps) {
  DomainEdge* start = F->someEdge;
  if (!start) {
    b.broken = true;
    return;
  }

  DomainEdge* e = start;
  int steps = 0;
  do {
    if (e->f[left] != F) ReverseEdge(e);
    e = e->e[tip][left];
  } while (e && e != start && ++steps < maxSteps);
  if (e != start) {
    b.broken = true;
    return;
  }

  DomainEdge* before[2] = {nullptr, nullptr};
  DomainEdge* after[2] = {nullptr, nullptr};
  int onPlane = 0;
  bool beyond = false, inside = false;
  e = start;
  do {
    const double d = e->v[tip]->distance;
    if (d == 0.0) {
      if (onPlane < 2) {
        before[onPlane] = e;
        after[onPlane] = e->e[tip][left];
      }
      onPlane++;
    } else if (d > 0.0) {
      beyond = true;
    } else if (d < 0.0) {
      inside = true;
    }
    e = e->e[tip][left];
  } while (e != start);

  if (onPlane < 2) return;
  if (onPlane > 2) {
    // On one side of the plane (the only case exact arithmetic allows) the
    // face stays whole.
    if (beyond && inside) SplitOffBeyondRuns(b, F, maxSteps);
    return;
  }
  if (before[0] == after[1] || before[1] == after[0]) return;
  SplitFace(b, F, before[0], after[0], before[1], after[1], maxSteps);
}

bool Beyond(const DomainVertex* v) { return v->distance > 0.0; }
double ChartDistance(const DomainVertex* v) {
  const double x = v->position[0], y = v->position[1], z = v->position[2];
  return std::sqrt(x * x + y * y + z * z) / v->position[3];
}
// Takes v into the chart radius; a NaN distance leaves it as it is.
void WidenChartRadius(Builder& b, const DomainVertex* v) {
  const double distance = ChartDistance(v);
  if (distance > b.chartRadius) b.chartRadius = distance;
}
bool OnPlane(const DomainVertex* v) { return v->distance == 0.0; }
bool Removed(const DomainEdge* e) { return Beyond(e->v[tail]) || Beyond(e->v[tip]); }

// The link from e at one end on one side reaches a neighbour that shares
// that end, borders the same face on the side that continues the walk
// around it, and links back to e.
bool LinkIsSound(const DomainEdge* e, int end, int side) {
  const DomainEdge* n = e->e[end][side];
  const DomainVertex* v = e->v[end];
  if (!n || n == e) return false;
  int nEnd;
  if (n->v[tail] == v)
    nEnd = tail;
  else if (n->v[tip] == v)
    nEnd = tip;
  else
    return false;
  // Around a face, e[tip][left] and e[tail][right] come next, e[tail][left]
  // and e[tip][right] come before.
  const bool next = (end == tip) == (side == left);
  const int nSide = next ? (nEnd == tail ? left : right) : (nEnd == tip ? left : right);
  return n->f[nSide] == e->f[side] && n->e[nEnd][nSide] == e;
}

// An edge with two distinct ends, two distinct faces and sound links.
bool EdgeIsSound(const DomainEdge* e) {
  if (!e->v[tail] || !e->v[tip] || e->v[tail] == e->v[tip]) return false;
  if (!e->f[left] || !e->f[right] || e->f[left] == e->f[right]) return false;
  for (int end : {tail, tip})
    for (int side : {left, right})
      if (!LinkIsSound(e, end, side)) return false;
  return true;
}

// After the relinking of a cut, before anything is freed: every edge that
// stays and has an end on the plane (`touched`) is sound and links only to
// edges and faces that stay, and every face of the cut (`faces`) that stays
// keeps an edge that stays.  The polyhedron was sound before the cut, and splitting edges and
// faces keeps it so; only the edges at vertices on the plane are relinked
// or given the new face.
bool SurvivorsAreSound(const std::vector<const DomainEdge*>& touched, const std::vector<DomainFace*>& faces,
                       const DomainFace* N) {
  for (const DomainEdge* e : touched) {
    for (int side : {left, right})
      if (!e->f[side] || (e->f[side] != N && e->f[side]->toBeRemoved)) return false;
    for (int end : {tail, tip})
      for (int side : {left, right})
        if (!e->e[end][side] || Removed(e->e[end][side])) return false;
    if (!EdgeIsSound(e)) return false;
  }
  for (const DomainFace* f : faces) {
    if (f->toBeRemoved) continue;
    const DomainEdge* e = f->someEdge;
    if (!e || Removed(e) || (e->f[left] != f && e->f[right] != f)) return false;
  }
  return N->someEdge != nullptr;
}

// Removes everything beyond the plane n (every face now lies on one side)
// and closes the hole with a new face carrying g.  Only the cut's own
// records (b.region, b.cutEdges, b.cutFaces) can border what goes.
// Nothing is freed unless what stays fits together; otherwise the
// polyhedron is marked broken and left whole, to be freed as a whole.
void DiscardBeyondPlane(Builder& b, const Matrix44& g, const double n[4], int element) {
  DomainPolyhedron& p = b.p;
  auto newFace = NewFace();
  DomainFace* N = newFace.get();
  N->g = g;
  N->isBoundingFace = 0;
  for (int i = 0; i < 4; i++) N->plane[i] = n[i];
  N->mate = nullptr;

  for (DomainFace* f : b.cutFaces) f->toBeRemoved = 0;
  for (DomainEdge* e : b.cutEdges)
    if (Removed(e)) e->f[left]->toBeRemoved = e->f[right]->toBeRemoved = 1;

  // One pass over the cut's edges.  An edge that stays takes N in place of
  // a face that goes; only an edge on the plane borders the removed part
  // when every face lies on one side, and one of them is N's someEdge.  At
  // every vertex on the plane that loses edges the boundary is closed,
  // each removed edge taken out of the ring of edges there in turn.
  std::vector<const DomainEdge*>& touched = b.touched;
  touched.clear();
  for (DomainEdge* e : b.cutEdges) {
    const bool tailBeyond = Beyond(e->v[tail]), tipBeyond = Beyond(e->v[tip]);
    if (!tailBeyond && !tipBeyond) {
      if (OnPlane(e->v[tail]) || OnPlane(e->v[tip])) touched.push_back(e);
      bool replaced = false;
      for (int side = 0; side < 2; side++) {
        if (e->f[side]->toBeRemoved) {
          e->f[side] = N;
          replaced = true;
        }
      }
      if (!replaced) continue;
      if (!OnPlane(e->v[tail]) || !OnPlane(e->v[tip])) b.broken = true;
      N->someEdge = e;
      continue;
    }
    if ((!tipBeyond && OnPlane(e->v[tip])) || (!tailBeyond && OnPlane(e->v[tail]))) {
      DomainVertex* V = tipBeyond ? e->v[tail] : e->v[tip];
      DomainEdge* a = V == e->v[tip] ? e->e[tip][left] : e->e[tail][right];
      DomainEdge* c = V == e->v[tip] ? e->e[tip][right] : e->e[tail][left];
      if (a->v[tip] == V)
        a->e[tip][right] = c;
      else
        a->e[tail][left] = c;
      if (c->v[tip] == V)
        c->e[tip][left] = a;
      else
        c->e[tail][right] = a;
    }
  }

  if (b.broken || !SurvivorsAreSound(touched, b.cutFaces, N)) {
    b.broken = true;
    return;
  }

  for (DomainFace* f : b.cutFaces)
    if (f->toBeRemoved) {
      Unlink(f);
      delete f;
      b.faces--;
    }
  for (DomainEdge* e : b.cutEdges)
    if (Removed(e)) {
      Unlink(e);
      delete e;
      b.edges--;
    }
  // The chart radius shrinks only when the farthest vertex goes.
  bool farthestGone = false;
  for (const auto& [v, at] : b.region)
    if (Beyond(v)) {
      if (!(ChartDistance(v) < b.chartRadius * (1 - 1e-12))) farthestGone = true;
      Unlink(v);
      delete v;
      b.vertices--;
    }
  b.region.clear();
  if (farthestGone) {
    b.chartRadius = 0.0;
    FOR_EACH_VERTEX(v, p) WidenChartRadius(b, v);
    b.work += b.vertices;
  }

  if (b.precision == Precision::Double)
    b.cuts.insert_or_assign(Plane{n[0], n[1], n[2], n[3]}, Builder::Cut{element, b.cutError});
  b.seed = N->someEdge;
  InsertBefore(newFace.release(), &p.faceListEnd);
  b.faces++;
}

// The planes of a vertex's faces among which three are chosen: a vertex
// on more (possible only in a degenerate list) is placed from these.
constexpr std::size_t kMostPlanesTried = 12;

// Decides again, precisely, the side of plane n of every vertex in b.near
// (each taken as on the plane so far) from the planes of its faces, found
// round it: the three of them that meet at the widest angles.  True when
// one lies beyond.
bool DecideNearPlane(Builder& b, const double n[4]) {
  const int maxSteps = 2 * b.edges + 8;
  bool anyBeyond = false;
  std::vector<const double*> planes;
  for (const auto& [v, at] : b.near) {
    planes.clear();
    const bool closed = ForEachEdgeAt(v, at, maxSteps, [&](const DomainEdge* e) {
      b.work++;
      for (const DomainFace* f : e->f) {
        const double* plane = f->plane;
        const bool seen = std::any_of(planes.begin(), planes.end(),
                                      [plane](const double* q) { return std::equal(q, q + 4, plane); });
        if (!seen && planes.size() < kMostPlanesTried) planes.push_back(plane);
      }
    });
    if (!closed) {
      b.broken = true;
      return true;
    }
    // The three planes whose normals span the largest volume.
    double widest = 0.0;
    const double* best[3] = {nullptr, nullptr, nullptr};
    for (std::size_t i = 0; i < planes.size(); i++)
      for (std::size_t j = i + 1; j < planes.size(); j++)
        for (std::size_t k = j + 1; k < planes.size(); k++) {
          const double *a = planes[i], *c = planes[j], *d = planes[k];
          const double volume =
              std::fabs(a[0] * (c[1] * d[2] - c[2] * d[1]) - a[1] * (c[0] * d[2] - c[2] * d[0]) +
                        a[2] * (c[0] * d[1] - c[1] * d[0]));
          if (volume > widest) widest = volume, best[0] = a, best[1] = c, best[2] = d;
        }
    if (!best[0]) continue;  // fewer than three planes: the double test stands
    const double side = PreciseSide(best[0], best[1], best[2], n);
    // A side the planes cannot give (they meet nowhere, or not near v)
    // leaves the double test's answer.
    if (!(std::fabs(side) < b.onPlane)) continue;
    double errors[4];
    for (int k = 0; k < 3; k++) {
      const Builder::Cut* cut = b.CutOf(best[k]);
      errors[k] = (cut ? cut->error : 0.0) + kPlaneRounding;
    }
    errors[3] = b.cutError + kPlaneRounding;
    const double bound = kPlaneErrors * PreciseSideError(best[0], best[1], best[2], n, errors);
    if (!(std::fabs(side) < kPreciseOnPlaneLeast) && !(std::fabs(side) < bound)) {
      v->distance = side;
      if (side > 0.0) anyBeyond = true;
    }
  }
  return anyBeyond;
}

// The bisector of the origin and g's image of it, as the unit normal n of
// its plane; false when it cuts nothing within the chart radius (g the
// identity, its image at the antipode, the bisector beyond every vertex).
bool BisectorPlane(const Matrix44d& g, double chartRadius, double n[4]) {
  bool identity = true;
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) identity = identity && g[i][j] == (i == j ? 1.0 : 0.0);
  if (identity) return false;
  if (g[3][3] < -0.99999) return false;

  const double m[4] = {g[3][0] / 2, g[3][1] / 2, g[3][2] / 2, (g[3][3] + 1) / 2};
  const double r = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
  // The bisector lies r / m[3] from the origin in the chart; beyond every
  // vertex it cuts nothing (and finds no vertex on it).
  if (m[3] > 0 && r / m[3] > chartRadius * (1 + 1e-9)) return false;
  n[0] = m[0] / r * m[3];
  n[1] = m[1] / r * m[3];
  n[2] = m[2] / r * m[3];
  n[3] = -r;
  const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2] + n[3] * n[3]);
  for (int c = 0; c < 4; c++) n[c] /= length;
  return true;
}

// Removes from the polyhedron everything beyond the bisector of the origin
// and g's image of the origin; false when nothing lies beyond it.  g is the
// element as given, rounded its single-precision form (null: g rounded,
// formed only for a cut that makes a face).
bool CutByElement(Builder& b, const Matrix44d& g, const Matrix44* rounded, int element) {
  b.work++;
  DomainPolyhedron& p = b.p;
  double n[4];
  if (!BisectorPlane(g, b.chartRadius, n)) return false;

  // Most bisectors within the chart radius still miss the polyhedron; once
  // a few in a row have, the graph is worth making.
  if (b.missesInARow >= kMissesForGraph) {
    if (!b.graph.valid) {
      b.graph.Rebuild(p);
      b.work += 4LL * b.vertices + b.edges;
    }
    if (b.graph.ClimbedMaximum(n, b.work) < -kClimbMargin) return false;
  }

  // The climb: from the last cut's new face along edges, to a vertex
  // farthest beyond the plane (over a convex polyhedron the largest value
  // of a linear function is reached so).
  const int maxSteps = 2 * b.edges + 8;
  const auto sideOf = [&n](const DomainVertex* v) {
    return v->position[0] * n[0] + v->position[1] * n[1] + v->position[2] * n[2] + v->position[3] * n[3];
  };
  const auto otherEnd = [](const DomainEdge* e, const DomainVertex* v) {
    return e->v[tail] == v ? e->v[tip] : e->v[tail];
  };
  DomainEdge* at = b.seed ? b.seed : p.edgeListBegin.next;
  DomainVertex* top = at->v[tail];
  double topSide = sideOf(top);
  for (int steps = 0; steps <= b.vertices; steps++) {
    DomainVertex* next = nullptr;
    DomainEdge* nextAt = nullptr;
    double nextSide = topSide;
    if (!ForEachEdgeAt(top, at, maxSteps, [&](DomainEdge* e) {
          DomainVertex* u = otherEnd(e, top);
          const double side = sideOf(u);
          b.work++;
          if (side > nextSide) nextSide = side, next = u, nextAt = e;
        })) {
      b.broken = true;
      return true;
    }
    if (!next) break;
    top = next, at = nextAt, topSide = nextSide;
  }
  if (!(topSide > -b.onPlane)) {
    b.missesInARow++;
    return false;
  }

  // The region: every vertex beyond the plane or within the on-plane
  // bound, reached from the top along edges (they are the corners of the
  // part of a convex polyhedron beyond a plane, which hang together), and
  // the edges at them.
  b.region.clear();
  b.inRegion.clear();
  b.near.clear();
  b.cutEdges.clear();
  b.cutFaces.clear();
  std::unordered_set<const void*>& listed = b.listed;
  listed.clear();
  b.region.push_back({top, at});
  b.inRegion.insert(top);
  bool anyBeyond = false;
  for (std::size_t k = 0; k < b.region.size(); k++) {
    DomainVertex* const v = b.region[k].first;
    DomainEdge* const edge = b.region[k].second;
    v->distance = sideOf(v);
    if (std::fabs(v->distance) < b.onPlane) {
      v->distance = 0.0;
      if (b.precision == Precision::Double) b.near.push_back({v, edge});
    }
    if (v->distance > 0.0) anyBeyond = true;
    if (!ForEachEdgeAt(v, edge, maxSteps, [&](DomainEdge* e) {
          b.work++;
          if (listed.insert(e).second) b.cutEdges.push_back(e);
          DomainVertex* u = otherEnd(e, v);
          if (!b.inRegion.count(u) && sideOf(u) > -b.onPlane) {
            b.inRegion.insert(u);
            b.region.push_back({u, e});
          }
        })) {
      b.broken = true;
      return true;
    }
  }
  if (!b.near.empty() && DecideNearPlane(b, n)) anyBeyond = true;
  if (b.broken) return true;
  if (!anyBeyond) {
    b.missesInARow++;
    return false;
  }

  b.graph.valid = false;
  b.missesInARow = 0;
  // The faces at the region, and the sides of their other corners.
  for (const DomainEdge* e : b.cutEdges)
    for (DomainFace* f : e->f)
      if (listed.insert(f).second) b.cutFaces.push_back(f);
  for (const DomainFace* f : b.cutFaces) {
    const DomainEdge* start = f->someEdge;
    const DomainEdge* e = start;
    int steps = 0;
    do {
      for (DomainVertex* v : e->v)
        if (!b.inRegion.count(v)) v->distance = sideOf(v);
      e = NextAround(e, f);
      b.work++;
    } while (e && e != start && ++steps < maxSteps);
    if (e != start) {
      b.broken = true;
      return true;
    }
  }

  for (std::size_t k = 0, edges = b.cutEdges.size(); k < edges; k++) {
    DomainEdge* e = b.cutEdges[k];
    const double d0 = e->v[tail]->distance, d1 = e->v[tip]->distance;
    if ((d0 > 0.0 && d1 < 0.0) || (d0 < 0.0 && d1 > 0.0)) {
      const double t = (0.0 - d0) / (d1 - d0);
      double position[4];
      for (int i = 0; i < 4; i++)
        position[i] = (1 - t) * e->v[tail]->position[i] + t * e->v[tip]->position[i];
      if (b.precision == Precision::Double) PlaceOnPlanes(e, n, position);
      SplitEdge(b, e, position);
    }
  }

  // No face walk is longer than the edge list; the bound keeps a damaged
  // boundary from looping.
  const int maxWalk = 2 * b.edges + 8;
  for (std::size_t k = 0, faces = b.cutFaces.size(); k < faces; k++) {
    CutFace(b, b.cutFaces[k], maxWalk);
    if (b.broken) return true;
  }

  DiscardBeyondPlane(b, rounded ? *rounded : RoundedMatrix(g), n, element);
  // A polyhedron with fewer than four faces has no inside left, and no
  // further cut can give it one.
  if (b.faces < 4 || b.vertices - b.edges + b.faces != 2) b.broken = true;
  return true;
}

// ---- the finished polyhedron ----

// Each face's boundary oriented in turn, in face-list order, but the last
// face (the last cut's, whose edges keep the orientation their other face
// gives them): every other edge ends with the later of its two faces on its
// left, as a cut that reoriented every face would leave it, though each cut
// reoriented only the faces it touched.  The beams' texturing follows it.
void OrientBoundaries(DomainPolyhedron& p) {
  for (DomainFace* f = p.faceListBegin.next; f->next != &p.faceListEnd; f = f->next) {
    DomainEdge* e = f->someEdge;
    do {
      if (e->f[left] != f) ReverseEdge(e);
      e = e->e[tip][left];
    } while (e != f->someEdge);
  }
}

// A closed convex polyhedron's records: at least four faces, every edge
// sound, every face's boundary a closed walk of at least three edges, the
// walks covering each side of each edge once, and V - E + F = 2.
bool IsClosedPolyhedron(const DomainPolyhedron& p) {
  long long vertices = 0, edges = 0, faces = 0;
  FOR_EACH_VERTEX(v, p) { (void)v, vertices++; }
  FOR_EACH_EDGE(e, p) {
    if (!EdgeIsSound(e)) return false;
    edges++;
  }
  long long walked = 0;
  FOR_EACH_FACE(f, p) {
    faces++;
    const DomainEdge* start = f->someEdge;
    if (!start || (start->f[left] != f && start->f[right] != f)) return false;
    const DomainEdge* e = start;
    long long steps = 0;
    do {
      e = NextAround(e, f);
      steps++;
    } while (e != start && steps <= edges);
    if (e != start || steps < 3) return false;
    walked += steps;
  }
  return faces >= 4 && walked == 2 * edges && vertices - edges + faces == 2;
}

bool HasBoundingFace(const DomainPolyhedron& p) {
  for (const DomainFace* f = p.faceListBegin.next; f != &p.faceListEnd; f = f->next)
    if (f->isBoundingFace) return true;
  return false;
}

// ---- mates ----

// Single precision: every entry of the product a*b (as MatrixProduct forms
// it) is a number within kMateTolerance of the identity's.  The last row
// comes first: it rules out all but the mate.
bool IsInverse(const Matrix44& a, const Matrix44& b) {
  for (int row : {3, 0, 1, 2}) {
    float product[4];
    MatrixProductRow(product, a, row, b);
    for (int j = 0; j < 4; j++)
      if (!(std::fabs(static_cast<double>(product[j]) - (row == j ? 1.0 : 0.0)) <= kMateTolerance))
        return false;
  }
  return true;
}

// The rounding g's numbers carry, relative to their size, as far as it
// shows in what g must preserve: a spherical or hyperbolic element's image
// of the origin g[3] lies on the unit sphere or the hyperboloid (the plane
// is made from it), a flat element turns by a rotation.  Exact numbers
// give 0, six-digit ones about 1e-7.
double IsometryDefect(const Matrix44d& g, GeometryKind geometry) {
  double defect = 0.0;
  switch (geometry) {
    case Spherical:
    case Hyperbolic: {
      const double w = geometry == Hyperbolic ? -1.0 : 1.0;
      const double xyz = g[3][0] * g[3][0] + g[3][1] * g[3][1] + g[3][2] * g[3][2], ww = g[3][3] * g[3][3];
      defect = std::fabs(xyz + w * ww - w) / (1 + xyz + ww);
      break;
    }
    case Flat:
      for (int i = 0; i < 3; i++)
        for (int j = 0; j <= i; j++) {  // R R^T is symmetric
          double sum = 0.0, size = 1.0;
          for (int k = 0; k < 3; k++) {
            const double term = g[i][k] * g[j][k];
            sum += term;
            size += std::fabs(term);
          }
          const double off = std::fabs(sum - (i == j ? 1.0 : 0.0));
          if (!(off <= defect * size)) defect = off / size;  // also a NaN
        }
      break;
    default:
      return 1.0;
  }
  return defect == defect ? defect : 1.0;
}

// Double precision: every entry of a*b is the identity's to within the
// errors a and b carry (`errors`, the sum of their distances from
// isometries, as kMateErrors and kMateLeast say), relative to the size of
// the terms that make it up (at least 1): entries of 10 or more carry
// rounding of their own, and two elements that far out whose product is
// merely close to the identity are not inverses.
bool IsInverse(const Matrix44d& a, const Matrix44d& b, double errors) {
  const double tolerance = std::min(kMateErrors * errors + kMateLeast, kMateTolerance);
  for (int i : {3, 0, 1, 2})
    for (int j = 0; j < 4; j++) {
      double sum = 0.0, size = 0.0;
      for (int k = 0; k < 4; k++) {
        sum += a[i][k] * b[k][j];
        size += std::fabs(a[i][k] * b[k][j]);
      }
      const double bound = tolerance * (size > 1.0 ? size : 1.0);  // 1 for a NaN size
      if (!(std::fabs(sum - (i == j ? 1.0 : 0.0)) <= bound)) return false;
    }
  return true;
}

// The image of the origin under g's inverse (the last row of g^-1, found
// by elimination with pivoting), x, y and z: false for a g that has none.
bool InverseImageOfOrigin(const Matrix44d& g, double image[3]) {
  // x g = (0, 0, 0, 1): the columns of g are the rows of the system.
  double m[4][5];
  for (int i = 0; i < 4; i++) {
    for (int j = 0; j < 4; j++) m[i][j] = g[j][i];
    m[i][4] = i == 3 ? 1.0 : 0.0;
  }
  for (int c = 0; c < 4; c++) {
    int pivot = c;
    for (int r = c + 1; r < 4; r++)
      if (std::fabs(m[r][c]) > std::fabs(m[pivot][c])) pivot = r;
    if (!(std::fabs(m[pivot][c]) > 0.0)) return false;
    std::swap(m[c], m[pivot]);
    for (int r = c + 1; r < 4; r++) {
      const double factor = m[r][c] / m[c][c];
      for (int k = c; k < 5; k++) m[r][k] -= factor * m[c][k];
    }
  }
  double x[4];
  for (int r = 3; r >= 0; r--) {
    double sum = m[r][4];
    for (int k = r + 1; k < 4; k++) sum -= m[r][k] * x[k];
    x[r] = sum / m[r][r];
  }
  for (int k = 0; k < 3; k++) image[k] = x[k];
  return std::isfinite(x[0]) && std::isfinite(x[1]) && std::isfinite(x[2]);
}

// Each face's mate is the last face in list order whose element is the
// inverse of its own (isInverse(i, j) for the faces' indices in list
// order).  A mate's image of the origin is that of the face's inverse, so
// the faces are filed by the grid cell of their images of the origin, the
// cells kMateCell of the farthest image wide, and only the faces in the
// cells around a face's inverse image are tried.
constexpr double kMateCell = 1e-3;
template <typename IsInverseOf>
void MateFaces(const std::vector<DomainFace*>& faces, const std::vector<Matrix44d>& elements,
               IsInverseOf&& isInverse) {
  using Cell = std::array<std::int64_t, 3>;
  struct CellHash {
    std::size_t operator()(const Cell& c) const {
      return static_cast<std::size_t>((c[0] * 0x9e3779b97f4a7c15 ^ c[1]) * 0xff51afd7ed558ccd ^ c[2]);
    }
  };
  double farthest = 1.0;
  for (const Matrix44d& g : elements)
    for (int k = 0; k < 3; k++)
      if (std::fabs(g[3][k]) > farthest) farthest = std::fabs(g[3][k]);  // NaN passes over
  const double width = kMateCell * farthest;
  const auto cellOf = [width](double x) {
    const double cell = std::floor(x / width);
    return static_cast<std::int64_t>(std::clamp(cell, -1e15, 1e15));  // a NaN gives the first
  };
  std::unordered_map<Cell, std::vector<int>, CellHash> filed;
  for (std::size_t i = 0; i < elements.size(); i++)
    filed[{cellOf(elements[i][3][0]), cellOf(elements[i][3][1]), cellOf(elements[i][3][2])}].push_back(
        static_cast<int>(i));
  for (std::size_t i = 0; i < faces.size(); i++) {
    double image[3];
    if (!InverseImageOfOrigin(elements[i], image)) continue;
    int mate = -1;
    const Cell at{cellOf(image[0]), cellOf(image[1]), cellOf(image[2])};
    for (std::int64_t dx = -1; dx <= 1; dx++)
      for (std::int64_t dy = -1; dy <= 1; dy++)
        for (std::int64_t dz = -1; dz <= 1; dz++) {
          const auto found = filed.find({at[0] + dx, at[1] + dy, at[2] + dz});
          if (found == filed.end()) continue;
          for (int j : found->second)
            if (j > mate && isInverse(static_cast<int>(i), j)) mate = j;
        }
    if (mate >= 0) faces[i]->mate = faces[mate];
  }
}

void FindMates(Builder& b, const Matrix44d* exact) {
  std::vector<DomainFace*> faces;
  std::vector<Matrix44d> elements;
  std::vector<double> errors;
  faces.reserve(b.faces);
  elements.reserve(b.faces);
  errors.reserve(b.faces);
  FOR_EACH_FACE(f, b.p) {
    if (b.precision == Precision::Single) {
      faces.push_back(f);
      elements.push_back(WidenedMatrix(f->g));
      continue;
    }
    const Builder::Cut* cut = b.CutOf(f->plane);
    if (!cut) continue;  // cannot happen: a face made by no cut
    faces.push_back(f);
    elements.push_back(exact[cut->element]);
    errors.push_back(cut->error);
  }
  if (b.precision == Precision::Single)
    MateFaces(faces, elements, [&](int i, int j) { return IsInverse(faces[i]->g, faces[j]->g); });
  else
    MateFaces(faces, elements,
              [&](int i, int j) { return IsInverse(elements[i], elements[j], errors[i] + errors[j]); });
}

// How far from the origin, in the chart, the bisector of the origin and
// g's image of it lies: tan, x or tanh of half g's distance, so that the
// elements in order of distance are in order of it.  Elements whose
// bisector cuts nothing (the identity, an image at the antipode, what is
// not a number) come last.
double BisectorDistance(const Matrix44d& g) {
  const double m3 = (g[3][3] + 1) / 2;
  const double r = std::sqrt(g[3][0] * g[3][0] + g[3][1] * g[3][1] + g[3][2] * g[3][2]) / 2;
  const double distance = r / m3;
  return g[3][3] < -0.99999 || !(distance >= 0.0) ? std::numeric_limits<double>::infinity() : distance;
}

// The elements' indices in order of BisectorDistance, ties in list order,
// with their distances.  Across threads: the distances, then buckets
// between splitters drawn from a sample, each filled in list order and
// sorted on its own, which gives what one stable sort of the whole gives.
template <typename Element, typename Report, typename Stopped>
std::vector<std::pair<double, int>> OrderOfDistance(int count, const Element& element, int workers,
                                                    Report&& report, Stopped stopped) {
  constexpr std::size_t kChunk = 1 << 14;
  const std::size_t size = static_cast<std::size_t>(count);
  workers = WorkersFor(workers, size, kChunk);
  std::vector<std::pair<double, int>> keyed(size);
  ForEachChunk(
      workers, (size + kChunk - 1) / kChunk,
      [&](std::size_t k) {
        for (std::size_t i = k * kChunk, last = std::min(size, i + kChunk); i < last; i++)
          keyed[i] = {BisectorDistance(element(static_cast<int>(i))), static_cast<int>(i)};
      },
      report, stopped);

  constexpr std::size_t kBuckets = 256, kSample = 16 * kBuckets;
  std::vector<double> splitters;
  if (size > 4 * kSample) {
    std::vector<double> sample;
    for (std::size_t s = 0; s < kSample; s++) sample.push_back(keyed[s * (size / kSample)].first);
    std::sort(sample.begin(), sample.end());
    for (std::size_t s = 1; s < kBuckets; s++) splitters.push_back(sample[s * (kSample / kBuckets)]);
    splitters.erase(std::unique(splitters.begin(), splitters.end()), splitters.end());
  }
  const auto bucketOf = [&](std::size_t i) {
    return static_cast<std::size_t>(std::upper_bound(splitters.begin(), splitters.end(), keyed[i].first) -
                                    splitters.begin());
  };
  std::vector<std::pair<double, int>> order(size);
  const std::vector<std::size_t> start = PartitionInOrder(
      workers, size, kChunk, splitters.size() + 1, bucketOf,
      [&](std::size_t i, std::size_t position) { order[position] = keyed[i]; }, report, stopped);
  if (!report()) throw stopped;
  const auto nearer = [](const auto& x, const auto& y) { return x.first < y.first; };
  ForEachChunk(
      workers, start.size() - 1,
      [&](std::size_t t) {
        std::stable_sort(order.begin() + start[t], order.begin() + start[t + 1], nearer);
      },
      report, stopped);
  return order;
}

struct Built {
  DomainOutcome outcome;
  DomainPolyhedron* polyhedron = nullptr;
};

// Construction for elements given in either precision.  The elements are
// cut in order of distance, so that the polyhedron shrinks early and the
// scan ends at the first element whose bisector lies beyond every vertex:
// every later one lies farther still.
Built Construct(int numMatrices, const Matrix44d* exact, const Matrix44* rounded, GeometryKind geometry,
                Precision precision, BeamPrecision beamPrecision, LoadProgress& progress,
                std::int64_t memoryBudget) {
  if (numMatrices == 1) return {DomainOutcome::SimplyConnected};
  if (numMatrices == 2) return {DomainOutcome::Projective};

  PolyhedronOwner polyhedron(NewPolyhedron());
  MakeBoundingCube(*polyhedron);
  Builder b(*polyhedron, precision);
  b.vertices = 8;
  b.edges = 12;
  b.faces = 6;
  FOR_EACH_VERTEX(v, *polyhedron) WidenChartRadius(b, v);
  const int cuts = exact || rounded ? numMatrices : 0;

  auto element = [&](int i) { return precision == Precision::Double ? exact[i] : WidenedMatrix(rounded[i]); };
  ProgressPacer pacer(progress, LoadPhase::Building, kWorkPerProgress);
  if (!pacer.Now(0)) return {DomainOutcome::Cancelled};
  const int workers = LoadThreads(0);
  struct Stopped {};
  std::vector<std::pair<double, int>> order;
  try {
    order = OrderOfDistance(
        cuts, element, workers, [&] { return pacer.Tick(kWorkPerProgress, 0); }, Stopped{});
  } catch (Stopped) {
    return {DomainOutcome::Cancelled};
  }

  double cutDefect = 0.0;  // the largest of the elements that have cut
  const long long maxRecords = memoryBudget / kRecordBytes;
  // Once bisectors miss one after another, those ahead are climbed across
  // threads on the graph of the polyhedron as it then is, in batches that
  // grow while nothing is cut.  One whose climb stays clearly inside misses
  // every later polyhedron too, all of which lie within this one: the cuts
  // are those of a scan that tries every bisector in turn.
  std::vector<std::uint8_t> misses;
  int batchBegin = 0, batchEnd = 0, batch = kFirstBatch;
  for (int k = 0; k < cuts && !b.broken; k++) {
    const auto [distance, i] = order[k];
    if (distance > b.chartRadius * (1 + 1e-9)) break;
    const long long before = b.work;
    if (k >= batchEnd ||
        (!b.graph.valid && b.missesInARow >= kMissesForGraph && misses[k - batchBegin] == 0)) {
      batch = k >= batchEnd ? std::min(2 * batch, kLastBatch) : kFirstBatch;
      batchBegin = k;
      batchEnd = std::min(cuts, k + batch);
      misses.assign(batchEnd - batchBegin, 0);
      if (b.missesInARow >= kMissesForGraph && batchEnd - batchBegin >= kFirstBatch) {
        if (!b.graph.valid) {
          b.graph.Rebuild(*polyhedron);
          b.work += 4LL * b.vertices + b.edges;
        }
        const double chartRadius = b.chartRadius;
        const std::size_t chunks = (misses.size() + kFirstBatch - 1) / kFirstBatch;
        std::atomic<long long> visited{0};
        ForEachChunk(WorkersFor(workers, misses.size(), kClimbsPerThread), chunks, [&](std::size_t c) {
          long long own = 0;
          double n[4];
          for (std::size_t a = c * kFirstBatch, last = std::min(misses.size(), a + kFirstBatch); a < last;
               a++)
            if (BisectorPlane(element(order[batchBegin + a].second), chartRadius, n))
              misses[a] = b.graph.ClimbedMaximum(n, own) < -kClimbMargin;
          visited += own;
        });
        b.work += visited + static_cast<long long>(misses.size());
      }
    }
    if (misses[k - batchBegin]) {
      b.missesInARow++;
      if (!pacer.Tick(1, k)) return {DomainOutcome::Cancelled};
      continue;
    }
    if (precision == Precision::Double) {
      // A vertex carries the rounding of the elements whose cuts made it,
      // the cut that tests it that of its own element.
      const double own = IsometryDefect(exact[i], geometry);
      const double rounding = kOnPlaneRounding * std::max(cutDefect, own);
      b.onPlane = std::clamp(rounding, kOnPlaneLeast, kOnPlane);
      b.cutError = own;
      if (CutByElement(b, exact[i], nullptr, i)) cutDefect = std::max(cutDefect, own);
    } else {
      CutByElement(b, element(i), &rounded[i], i);
    }
    if (!pacer.Tick(b.work - before, k)) return {DomainOutcome::Cancelled};
    if (b.vertices + b.edges + b.faces > maxRecords) return {DomainOutcome::TooManyFaces};
  }

  if (!b.broken && HasBoundingFace(*polyhedron)) return {DomainOutcome::TooBig};  // the owner frees it
  if (b.broken || !IsClosedPolyhedron(*polyhedron)) return {DomainOutcome::NotPolyhedron};
  OrientBoundaries(*polyhedron);
  if (!pacer.Now(cuts)) return {DomainOutcome::Cancelled};

  FindMates(b, exact);
  ComputeBeamCorners(*polyhedron, geometry, beamPrecision);
  return {DomainOutcome::Polyhedron, polyhedron.release()};
}

}  // namespace

std::optional<LoadBox> DomainBox(DomainOutcome outcome) {
  switch (outcome) {
    case DomainOutcome::Polyhedron:
    case DomainOutcome::Cancelled:
      break;
    case DomainOutcome::SimplyConnected:
      return LoadBox{kSimplyConnectedText, kDomainCaption};
    case DomainOutcome::Projective:
      return LoadBox{kProjectiveText, kDomainCaption};
    case DomainOutcome::TooBig:
      return LoadBox{kTooBigText, kTooBigCaption};
    case DomainOutcome::NotPolyhedron:
      return LoadBox{kNotPolyhedronText, kDomainCaption};
    case DomainOutcome::TooManyFaces:
      return LoadBox{kTooManyFacesText, kDomainCaption};
  }
  return std::nullopt;
}

DirichletDomain::DirichletDomain(int numMatrices, const Matrix44* matrices, GeometryKind geometry,
                                 BeamPrecision precision) {
  NoLoadProgress progress;
  const Built built = Construct(numMatrices, nullptr, matrices, geometry, Precision::Single, precision,
                                progress, kDomainMemoryBudget);
  outcome_ = built.outcome;
  polyhedron_ = built.polyhedron;
  ShowBox();
}

DirichletDomain::DirichletDomain(int numMatrices, const Matrix44d* matrices, GeometryKind geometry,
                                 BeamPrecision precision) {
  NoLoadProgress progress;
  const Built built = Construct(numMatrices, matrices, nullptr, geometry, Precision::Double, precision,
                                progress, kDomainMemoryBudget);
  outcome_ = built.outcome;
  polyhedron_ = built.polyhedron;
  ShowBox();
}

DirichletDomain::DirichletDomain(int numMatrices, const Matrix44d* matrices, GeometryKind geometry,
                                 BeamPrecision precision, LoadProgress& progress, std::int64_t memoryBudget) {
  const Built built = Construct(numMatrices, matrices, nullptr, geometry, Precision::Double, precision,
                                progress, memoryBudget);
  outcome_ = built.outcome;
  polyhedron_ = built.polyhedron;
}

void DirichletDomain::ShowBox() const {
  if (const std::optional<LoadBox> box = DomainBox(outcome_))
    platform::MessageBox(box->text.c_str(), box->caption.c_str());
}

DirichletDomain::~DirichletDomain() { FreePolyhedron(polyhedron_); }

void DirichletDomain::KeepInDomain(Matrix44& m) {
  if (!polyhedron_) return;
  FOR_EACH_FACE(f, *polyhedron_) {
    const double side =
        m[3][0] * f->plane[0] + m[3][1] * f->plane[1] + m[3][2] * f->plane[2] + m[3][3] * f->plane[3];
    // A face without a mate (an element list not closed under inverses)
    // cannot carry the viewer anywhere.
    if (side > 0.0 && f->mate) MatrixProduct(m, m, f->mate->g);
  }
}

DomainSummary DirichletDomain::Summary() const {
  DomainSummary summary;
  summary.outcome = outcome_;
  if (!polyhedron_) return summary;
  FOR_EACH_VERTEX(v, *polyhedron_) { (void)v, summary.vertices++; }
  FOR_EACH_EDGE(e, *polyhedron_) { (void)e, summary.edges++; }
  FOR_EACH_FACE(f, *polyhedron_) {
    summary.faces++;
    if (!f->mate) summary.unmatedFaces++;
  }
  return summary;
}

}  // namespace orvex
