// The Dirichlet domain: a bounding cube cut once per group element by the
// bisector of the origin and its image, the faces paired with their mates,
// the beam corners computed, and the viewer carried back across faces.
#include "space/dirichlet.h"

#include <cmath>
#include <memory>
#include <utility>

#include "platform/platform.h"
#include "space/beams.h"

namespace orvex {
namespace {

// A vertex closer than this to the cutting plane lies on it.
constexpr double kOnPlane = 1e-5;
constexpr double kMateTolerance = 1e-5;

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

int CountEdges(const DomainPolyhedron& p) {
  int count = 0;
  for (const DomainEdge* e = p.edgeListBegin.next; e != &p.edgeListEnd; e = e->next) count++;
  return count;
}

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

// ---- one cut ----

// Splits edge at p (on the cutting plane): a new vertex at p and a new edge
// that takes over the tail part, both linked in ahead of the old records.
void SplitEdge(DomainEdge* edge, const double position[4]) {
  auto vertex = std::make_unique<DomainVertex>();
  auto newEdge = std::make_unique<DomainEdge>();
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
  DomainEdge* b = e->e[tail][right];
  if (b->v[tip] == t)
    b->e[tip][right] = e;
  else
    b->e[tail][left] = e;

  InsertBefore(newEdge.release(), edge);
  InsertBefore(vertex.release(), edge->v[tip]);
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
void SplitFace(DomainFace* F, DomainEdge* before0, DomainEdge* after0, DomainEdge* before1,
               DomainEdge* after1, int maxSteps) {
  auto newEdge = std::make_unique<DomainEdge>();
  auto newFace = std::make_unique<DomainFace>();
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
  for (DomainEdge* e = after0; e && e != E && steps < maxSteps; e = e->e[tip][left], steps++) e->f[left] = G;

  F->someEdge = E;
  G->someEdge = E;
  G->g = F->g;
  G->isBoundingFace = F->isBoundingFace;
  for (int i = 0; i < 4; i++) G->plane[i] = F->plane[i];
  G->mate = nullptr;

  InsertBefore(newFace.release(), F);
  InsertBefore(newEdge.release(), before0);
}

// A face with more than two vertices on the plane and vertices on both
// sides of it (possible only through the rounding to the plane): every run
// of vertices beyond the plane is cut off into a face of its own, so that
// every face lies on one side afterwards.
void SplitOffBeyondRuns(DomainFace* F, int maxSteps) {
  for (int round = 0; round < maxSteps; round++) {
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
    SplitFace(F, before0, after0, before1, after1, maxSteps);
  }
}

// Splits F along the cutting plane when the plane passes through two
// non-adjacent vertices of F.  Reorients F's boundary on the way.
void CutFace(DomainFace* F, int maxSteps) {
  DomainEdge* start = F->someEdge;
  if (!start) return;

  DomainEdge* e = start;
  int steps = 0;
  do {
    if (e->f[left] != F) ReverseEdge(e);
    e = e->e[tip][left];
  } while (e != start && ++steps < maxSteps);
  if (e != start) return;  // a boundary that does not close is left alone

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
    if (beyond && inside) SplitOffBeyondRuns(F, maxSteps);
    return;
  }
  if (before[0] == after[1] || before[1] == after[0]) return;
  SplitFace(F, before[0], after[0], before[1], after[1], maxSteps);
}

bool Beyond(const DomainVertex* v) { return v->distance > 0.0; }
bool OnPlane(const DomainVertex* v) { return v->distance == 0.0; }

// Removes everything beyond the plane n (every face now lies on one side)
// and closes the hole with a new face carrying g.
void DiscardBeyondPlane(DomainPolyhedron& p, const Matrix44& g, const double n[4]) {
  auto newFace = std::make_unique<DomainFace>();
  DomainFace* N = newFace.get();
  N->g = g;
  N->isBoundingFace = 0;
  for (int i = 0; i < 4; i++) N->plane[i] = n[i];
  N->mate = nullptr;

  FOR_EACH_FACE(f, p) f->toBeRemoved = 0;
  FOR_EACH_EDGE(e, p) {
    if (Beyond(e->v[tail]) || Beyond(e->v[tip])) e->f[left]->toBeRemoved = e->f[right]->toBeRemoved = 1;
  }

  FOR_EACH_EDGE(e, p) {
    if (Beyond(e->v[tail]) || Beyond(e->v[tip])) continue;
    bool replaced = false;
    for (int side = 0; side < 2; side++) {
      if (e->f[side]->toBeRemoved) {
        e->f[side] = N;
        replaced = true;
      }
    }
    // Only an edge on the plane borders the removed part when every face
    // lies on one side; any other surviving edge is kept pointing at a
    // live face all the same.
    if (replaced && ((OnPlane(e->v[tail]) && OnPlane(e->v[tip])) || !N->someEdge)) N->someEdge = e;
  }

  for (DomainFace* f = p.faceListBegin.next; f != &p.faceListEnd;) {
    DomainFace* next = f->next;
    if (f->toBeRemoved) {
      Unlink(f);
      delete f;
    }
    f = next;
  }

  for (DomainEdge* e = p.edgeListBegin.next; e != &p.edgeListEnd;) {
    DomainEdge* next = e->next;
    const bool tailBeyond = Beyond(e->v[tail]), tipBeyond = Beyond(e->v[tip]);
    if (tailBeyond || tipBeyond) {
      if ((!tipBeyond && OnPlane(e->v[tip])) || (!tailBeyond && OnPlane(e->v[tail]))) {
        DomainVertex* V = tipBeyond ? e->v[tail] : e->v[tip];
        DomainEdge* a = V == e->v[tip] ? e->e[tip][left] : e->e[tail][right];
        DomainEdge* b = V == e->v[tip] ? e->e[tip][right] : e->e[tail][left];
        if (a->v[tip] == V)
          a->e[tip][right] = b;
        else
          a->e[tail][left] = b;
        if (b->v[tip] == V)
          b->e[tip][left] = a;
        else
          b->e[tail][right] = a;
      }
      Unlink(e);
      delete e;
    }
    e = next;
  }

  for (DomainVertex* v = p.vertexListBegin.next; v != &p.vertexListEnd;) {
    DomainVertex* next = v->next;
    if (Beyond(v)) {
      Unlink(v);
      delete v;
    }
    v = next;
  }

  if (N->someEdge) InsertBefore(newFace.release(), &p.faceListEnd);
}

// Removes from the polyhedron everything beyond the bisector of the origin
// and g's image of the origin.
void CutByElement(DomainPolyhedron& p, const Matrix44& g) {
  if (MatrixIsIdentity(g)) return;
  if (g[3][3] < -0.99999) return;

  const double m[4] = {static_cast<double>(g[3][0]) / 2, static_cast<double>(g[3][1]) / 2,
                       static_cast<double>(g[3][2]) / 2, (static_cast<double>(g[3][3]) + 1) / 2};
  const double r = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
  double n[4] = {m[0] / r * m[3], m[1] / r * m[3], m[2] / r * m[3], -r};
  const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2] + n[3] * n[3]);
  for (double& c : n) c /= length;

  bool anyBeyond = false;
  FOR_EACH_VERTEX(v, p) {
    v->distance =
        v->position[0] * n[0] + v->position[1] * n[1] + v->position[2] * n[2] + v->position[3] * n[3];
    if (std::fabs(v->distance) < kOnPlane) v->distance = 0.0;
    if (v->distance > 0.0) anyBeyond = true;
  }
  if (!anyBeyond) return;

  FOR_EACH_EDGE(e, p) {
    const double d0 = e->v[tail]->distance, d1 = e->v[tip]->distance;
    if ((d0 > 0.0 && d1 < 0.0) || (d0 < 0.0 && d1 > 0.0)) {
      const double t = (0.0 - d0) / (d1 - d0);
      double position[4];
      for (int i = 0; i < 4; i++)
        position[i] = (1 - t) * e->v[tail]->position[i] + t * e->v[tip]->position[i];
      SplitEdge(e, position);
    }
  }

  // No face walk is longer than the edge list; the bound keeps a damaged
  // boundary from looping.
  const int maxSteps = 2 * CountEdges(p) + 8;
  FOR_EACH_FACE(f, p) CutFace(f, maxSteps);

  DiscardBeyondPlane(p, g, n);
}

// Every product entry is a number and within tolerance of the identity's.
bool IsInverse(const Matrix44& a, const Matrix44& b) {
  Matrix44 product;
  MatrixProduct(product, a, b);
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++)
      if (std::isnan(product[i][j])) return false;
  return MatrixIsNearIdentity(product, kMateTolerance) != 0;
}

void FindMates(DomainPolyhedron& p) {
  FOR_EACH_FACE(f, p) {
    FOR_EACH_FACE(h, p) {
      if (IsInverse(f->g, h->g)) f->mate = h;
    }
  }
}

bool HasBoundingFace(const DomainPolyhedron& p) {
  for (const DomainFace* f = p.faceListBegin.next; f != &p.faceListEnd; f = f->next)
    if (f->isBoundingFace) return true;
  return false;
}

}  // namespace

DirichletDomain::DirichletDomain(int numMatrices, const Matrix44* matrices, GeometryKind geometry,
                                 BeamPrecision precision) {
  if (numMatrices == 1) {
    platform::MessageBox(kSimplyConnectedText, kDomainCaption);
    outcome_ = DomainOutcome::SimplyConnected;
    return;
  }
  if (numMatrices == 2) {
    platform::MessageBox(kProjectiveText, kDomainCaption);
    outcome_ = DomainOutcome::Projective;
    return;
  }

  PolyhedronOwner polyhedron(NewPolyhedron());
  MakeBoundingCube(*polyhedron);
  if (matrices)
    for (int i = 0; i < numMatrices; i++) CutByElement(*polyhedron, matrices[i]);

  if (HasBoundingFace(*polyhedron)) {
    platform::MessageBox(kTooBigText, kTooBigCaption);
    outcome_ = DomainOutcome::TooBig;
    return;  // the owner frees the polyhedron
  }

  FindMates(*polyhedron);
  ComputeBeamCorners(*polyhedron, geometry, precision);
  polyhedron_ = polyhedron.release();
  outcome_ = DomainOutcome::Polyhedron;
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
