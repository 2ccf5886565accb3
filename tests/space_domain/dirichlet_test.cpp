// The Dirichlet domain built from element lists: the cases that yield no
// polyhedron, the domains of known spaces, the rounding of vertices to the
// cutting plane, carrying the viewer back, and hostile element lists.
#include "space/dirichlet.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "platform/recording_backend.h"
#include "space/readers.h"
#include "space/space.h"
#include "tests/space_domain/domain_check.h"
#include "tests/space_domain/groups.h"

namespace orvex::testing {
namespace {

using platform::RecordedBox;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr char kSimplyConnected[] =
    "This space is simply connected, so the Dirichlet domain is the whole space.";
constexpr char kProjective[] =
    "The Dirichlet domain for projective space is a ball with a spherical boundary.\n"
    "The program cannot draw it because its single spherical face has no edges.";
constexpr char kTooBig[] =
    "The Dirichlet domain is too big to display properly.  Either the space is infinite, or its translation "
    "distances are too long, or it is a lens space whose Dirichlet domain is a lens shaped solid with a "
    "single "
    "great circle for its edge.";
constexpr char kNotPolyhedron[] =
    "The Dirichlet domain could not be built for this space.  Its faces do not close up into a convex "
    "polyhedron.";
constexpr char kTooManyFaces[] =
    "The Dirichlet domain could not be built for this space.  It has too many faces to fit in memory.";

Matrix44 Scaled(float s) {
  Matrix44 m = IdentityMatrix();
  for (int i = 0; i < 4; i++) m[i][i] = s;
  return m;
}

std::vector<Matrix44> Concat(std::vector<Matrix44> a, const std::vector<Matrix44>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<Matrix44> TranslationsAlongX() {
  std::vector<Matrix44> list{IdentityMatrix()};
  for (int k = 1; k <= 3; k++) {
    list.push_back(FlatTranslation(2 * k, 0, 0));
    list.push_back(FlatTranslation(-2 * k, 0, 0));
  }
  return list;
}

// ---- no polyhedron ----

struct NoPolyhedronCase {
  const char* name;
  std::vector<Matrix44> elements;
  GeometryKind geometry;
  DomainOutcome outcome;
  RecordedBox box;
};

TEST(DirichletDomainMessages, CasesWithoutPolyhedronShowTheirBoxAndDoNothingLater) {
  const RecordedBox simplyConnected{"Dirichlet Domain", kSimplyConnected};
  const RecordedBox projective{"Dirichlet Domain", kProjective};
  const RecordedBox tooBig{"Dirichlet Domain Too Big", kTooBig};
  const NoPolyhedronCase cases[] = {
      {"one element, flat", {IdentityMatrix()}, Flat, DomainOutcome::SimplyConnected, simplyConnected},
      {"one element, spherical",
       {IdentityMatrix()},
       Spherical,
       DomainOutcome::SimplyConnected,
       simplyConnected},
      {"one non-identity element",
       {FlatTranslation(1, 0, 0)},
       Flat,
       DomainOutcome::SimplyConnected,
       simplyConnected},
      {"projective space", {IdentityMatrix(), Scaled(-1)}, Spherical, DomainOutcome::Projective, projective},
      {"two elements, flat",
       {IdentityMatrix(), FlatTranslation(2, 0, 0)},
       Flat,
       DomainOutcome::Projective,
       projective},
      {"two elements, hyperbolic",
       {IdentityMatrix(), IdentityMatrix()},
       Hyperbolic,
       DomainOutcome::Projective,
       projective},
      {"an empty list", {}, Flat, DomainOutcome::TooBig, tooBig},
      {"translations along x alone", TranslationsAlongX(), Flat, DomainOutcome::TooBig, tooBig},
      {"translations too long to cut the cube", CubeTorus(9, 9), Flat, DomainOutcome::TooBig, tooBig},
  };
  for (const NoPolyhedronCase& c : cases) {
    SCOPED_TRACE(c.name);
    BuiltDomain built = BuildDomain(c.elements, c.geometry);
    EXPECT_THAT(built.boxes, ElementsAre(c.box));
    EXPECT_EQ(built.domain->Outcome(), c.outcome);
    EXPECT_EQ(built.domain->Polyhedron(), nullptr);

    Matrix44 m = FlatTranslation(5, 0, 0), before = m;
    built.domain->KeepInDomain(m);
    EXPECT_EQ(std::memcmp(&m, &before, sizeof m), 0);
  }
}

// ---- domains of known spaces ----

void ExpectCounts(const BuiltDomain& built, int vertices, int edges, int faces) {
  EXPECT_THAT(built.boxes, IsEmpty());
  EXPECT_EQ(built.summary.outcome, DomainOutcome::Polyhedron);
  EXPECT_EQ(built.summary.vertices, vertices);
  EXPECT_EQ(built.summary.edges, edges);
  EXPECT_EQ(built.summary.faces, faces);
  EXPECT_EQ(built.summary.unmatedFaces, 0);
}

// The chart coordinates of every vertex are +-1.
void ExpectUnitCube(const BuiltDomain& built) {
  for (const DomainVertex* v : Vertices(built.Polyhedron())) {
    const Vec3 c = Chart(*v);
    for (double x : {c.x, c.y, c.z}) EXPECT_NEAR(std::fabs(x), 1.0, 1e-6);
  }
}

TEST(DirichletDomainSpaces, CubeTorusGivesTheCubeWithOppositeFacesMated) {
  // Longer translations, the identity and -identity (antipode test) cut nothing more.
  const std::vector<Matrix44> lists[] = {
      CubeTorus(2, 2), CubeTorus(2, 6),
      Concat({Scaled(-1), IdentityMatrix()}, CubeTorus(2, 2 * std::sqrt(3.0)))};
  for (const std::vector<Matrix44>& elements : lists) {
    SCOPED_TRACE(elements.size());
    BuiltDomain built = BuildDomain(elements, Flat);
    ExpectCounts(built, 8, 12, 6);
    ExpectUnitCube(built);
    for (const DomainFace* f : Faces(built.Polyhedron())) {
      ASSERT_NE(f->mate, nullptr);
      for (int i = 0; i < 3; i++) EXPECT_NEAR(f->mate->plane[i], -f->plane[i], 1e-9);
      for (int i = 0; i < 3; i++) EXPECT_NEAR(f->g[3][i] + f->mate->g[3][i], 0.0, 1e-6);
    }
  }
}

TEST(DirichletDomainSpaces, QuaternionGroupGivesACube) {
  const std::vector<Matrix44> group = QuaternionGroup();
  ASSERT_EQ(group.size(), 8u);
  ExpectCounts(BuildDomain(group, Spherical), 8, 12, 6);
  ExpectUnitCube(BuildDomain(group, Spherical));
}

TEST(DirichletDomainSpaces, BinaryIcosahedralGroupGivesTheRegularDodecahedron) {
  const std::vector<Matrix44> group = BinaryIcosahedralGroup();
  ASSERT_EQ(group.size(), 120u);
  BuiltDomain built = BuildDomain(group, Spherical);
  ExpectCounts(built, 20, 30, 12);
  // Regular: pentagons whose planes lie 36/2 degrees from the centre, and
  // all corners at one distance from it.
  for (const DomainFace* f : Faces(built.Polyhedron())) {
    EXPECT_EQ(FaceVertices(f).size(), 5u);
    EXPECT_NEAR(-f->plane[3] / Length({f->plane[0], f->plane[1], f->plane[2]}), std::tan(M_PI / 10), 1e-5);
  }
  const double radius = Length(Chart(*Vertices(built.Polyhedron())[0]));
  for (const DomainVertex* v : Vertices(built.Polyhedron())) EXPECT_NEAR(Length(Chart(*v)), radius, 1e-5);
}

TEST(DirichletDomainSpaces, RightAngledDodecahedronReflectionsGiveItWithSelfMatedFaces) {
  const std::vector<Matrix44> group = RightAngledDodecahedronGroup(2.5);
  ASSERT_GT(group.size(), 13u);
  BuiltDomain built = BuildDomain(group, Hyperbolic);
  ExpectCounts(built, 20, 30, 12);
  const double planeDistance = std::tanh(RightAngledDodecahedronInradius());
  for (const DomainFace* f : Faces(built.Polyhedron())) {
    EXPECT_EQ(f->mate, f);
    EXPECT_EQ(FaceVertices(f).size(), 5u);
    EXPECT_NEAR(-f->plane[3] / Length({f->plane[0], f->plane[1], f->plane[2]}), planeDistance, 1e-6);
  }
}

// ---- the cuts ----

// The plane x + y + z = 1 + delta through the three neighbours of (1, 1, 1)
// (and its opposite), off by a distance of about delta / 2 < 1e-5: the
// vertices count as on the plane, no sliver edge is made next to them, and
// the cube becomes the octahedron as with the exact plane.
TEST(DirichletDomainCuts, VerticesWithinTheRoundingOfThePlaneBecomeCornersOfTheNewFace) {
  for (double delta : {0.0, 1.2e-5, -1.2e-5}) {
    SCOPED_TRACE(delta);
    const double s = 2 * (1 + delta) / 3;
    BuiltDomain built =
        BuildDomain(Concat(CubeTorus(2, 2), {FlatTranslation(s, s, s), FlatTranslation(-s, -s, -s)}), Flat);
    ExpectCounts(built, 6, 12, 8);
    for (const DomainFace* f : Faces(built.Polyhedron())) EXPECT_EQ(FaceVertices(f).size(), 3u);
  }
}

// Elements in double precision: the bisector x + y + z = 3 - delta of the
// translation by s (1, 1, 1), s = 2 - 2 delta / 3, lies about delta / 3.5
// from the corner (1, 1, 1) (and its opposite from (-1, -1, -1)), within
// the double-precision test's on-plane bound for every delta here.  The
// corner's side is decided again from the planes of its faces.  With exact
// elements, 3e-10 beyond is a corner cut off into a small triangle, on the
// plane, 3e-14 off (the planes' own rounding) or inside is no cut.  With
// elements whose turns are off an isometry by `off` (about 2 off in their
// distance from one), a cut shallower than a hundred times that but deeper
// than what the elements' errors can move the corner, through the angles
// its planes meet at, is made; one within them is not.
TEST(DirichletDomainCuts, ACornerWithinTheOnPlaneBoundIsDecidedFromThePlanesOfItsFaces) {
  struct Case {
    double off, delta;
    int vertices, edges, faces;
  };
  for (const Case& c :
       {Case{0.0, 3e-10, 12, 18, 8}, Case{0.0, 0.0, 8, 12, 6}, Case{0.0, 3e-14, 8, 12, 6},
        Case{0.0, -3e-14, 8, 12, 6}, Case{0.0, -3e-10, 8, 12, 6}, Case{1e-10, 3e-8, 12, 18, 8},
        Case{1e-9, 3e-7, 12, 18, 8}, Case{1e-10, 3e-10, 8, 12, 6}, Case{1e-10, -3e-8, 8, 12, 6}}) {
    SCOPED_TRACE(::testing::Message() << c.off << " " << c.delta);
    std::vector<Matrix44d> elements;
    for (const Matrix44& m : CubeTorus(2, 2)) elements.push_back(WidenedMatrix(m));
    const double s = 2 - 2 * c.delta / 3;
    for (double sign : {1.0, -1.0}) {
      Matrix44d diagonal = WidenedMatrix(IdentityMatrix());
      for (int i = 0; i < 3; i++) diagonal[3][i] = sign * s;
      elements.push_back(diagonal);
    }
    for (std::size_t e = 1; e < elements.size(); e++) elements[e][0][1] = elements[e][1][0] = c.off;
    BuiltDomain built = BuildDomain(elements, Flat, Mates::Paired, Checks::Topology);
    ExpectCounts(built, c.vertices, c.edges, c.faces);
  }
}

// The bisector 3x - y = 2 of the translation (1.2, -0.4, 0) passes through
// the edge from (1, 1, -1) to (1, 1, 1): the face y = 1 holding that edge
// keeps its four corners and no second edge joins them.
TEST(DirichletDomainCuts, APlaneThroughTwoAdjacentVerticesLeavesTheFaceWhole) {
  BuiltDomain built = BuildDomain(
      Concat(CubeTorus(2, 2), {FlatTranslation(1.2, -0.4, 0), FlatTranslation(-1.2, 0.4, 0)}), Flat);
  ExpectCounts(built, 8, 12, 6);
  int joining = 0;
  for (const DomainEdge* e : Edges(built.Polyhedron())) {
    const Vec3 a = Chart(*e->v[tail]), b = Chart(*e->v[tip]);
    if (std::fabs(a.x - 1) < 1e-6 && std::fabs(a.y - 1) < 1e-6 && std::fabs(b.x - 1) < 1e-6 &&
        std::fabs(b.y - 1) < 1e-6)
      joining++;
  }
  EXPECT_EQ(joining, 1);
  int wholeSquares = 0;
  for (const DomainFace* f : Faces(built.Polyhedron()))
    if (std::fabs(f->plane[1] - std::sqrt(0.5)) < 1e-6 && FaceVertices(f).size() == 4) wholeSquares++;
  EXPECT_EQ(wholeSquares, 1);
}

// Faces x = +-1 made octagons by chopping the four edges along x, then a
// plane tilted by 2e-5 against x = 1: four corners of the octagon fall
// within the rounding of the plane, two lie beyond it and two inside.  The
// part beyond is cut off and the polyhedron stays sound.
TEST(DirichletDomainCuts, AFaceWithMoreThanTwoCornersOnThePlaneAndCornersOnBothSides) {
  std::vector<Matrix44> elements = CubeTorus(2, 2);
  for (double y : {-1.5, 1.5})
    for (double z : {-1.5, 1.5}) elements.push_back(FlatTranslation(0, y, z));
  elements.push_back(FlatTranslation(2, 4.24e-5, 0));
  elements.push_back(FlatTranslation(-2, -4.24e-5, 0));
  BuiltDomain built = BuildDomain(elements, Flat);
  EXPECT_EQ(built.summary.outcome, DomainOutcome::Polyhedron);
  EXPECT_EQ(built.summary.unmatedFaces, 0);
  // The face x = 1 keeps its part inside the tilted plane.
  int kept = 0;
  for (const DomainFace* f : Faces(built.Polyhedron()))
    if (f->g[3][0] == 2 && f->g[3][1] == 0) {
      kept++;
      EXPECT_GE(FaceVertices(f).size(), 6u);
    }
  EXPECT_EQ(kept, 1);
}

// ---- list orders and orientations ----

bool Same(const Vec3& a, const Vec3& b) { return Length(a - b) < 1e-6; }

// One more cut after the cube: the plane x + y + z = 2.5 (the bisector of
// the translation by 5/3 (1, 1, 1)) cuts off the corner (1, 1, 1) across
// its three edges.  What the cut does to the cube's lists can be worked
// out from the cube's own lists:
// - each split edge's new vertex goes in just ahead of the edge's tip (in
//   edge-list order), and the corner goes;
// - each split edge keeps its place in the edge list, shortened (the new
//   edge that takes over the tail part goes in just ahead of it), and the
//   three edges of the new triangle join the list;
// - the new face is appended, and its someEdge is the last of its edges in
//   the edge list;
// - every face is oriented in face-list order at the end, so an edge ends
//   with the later of its two faces on its left, except the new face's
//   edges.
TEST(DirichletDomainLists, ACutFollowsTheCubesListOrders) {
  const std::vector<Matrix44> torus = CubeTorus(2, 2);
  BuiltDomain cube = BuildDomain(torus, Flat);
  BuiltDomain cut =
      BuildDomain(Concat(torus, {FlatTranslation(5.0 / 3, 5.0 / 3, 5.0 / 3)}), Flat, Mates::Optional);
  ExpectCounts(cube, 8, 12, 6);
  ASSERT_EQ(cut.summary.vertices, 10);
  ASSERT_EQ(cut.summary.edges, 15);
  ASSERT_EQ(cut.summary.faces, 7);
  const Vec3 corner{1, 1, 1};

  // Vertices.
  std::vector<Vec3> expected;
  for (const DomainVertex* v : Vertices(cube.Polyhedron())) expected.push_back(Chart(*v));
  std::vector<std::pair<Vec3, Vec3>> shortened;  // a cube edge at the corner: its other end, its new end
  for (const DomainEdge* e : Edges(cube.Polyhedron())) {
    const Vec3 t = Chart(*e->v[tail]), h = Chart(*e->v[tip]);
    if (!Same(t, corner) && !Same(h, corner)) continue;
    const Vec3 other = Same(t, corner) ? h : t;
    Vec3 at = other;  // the coordinate that runs from -1 to 1 meets the plane at 0.5
    if (other.x < 0) at.x = 0.5;
    if (other.y < 0) at.y = 0.5;
    if (other.z < 0) at.z = 0.5;
    shortened.push_back({other, at});
    for (std::size_t i = 0; i < expected.size(); i++)
      if (Same(expected[i], h)) {
        expected.insert(expected.begin() + i, at);
        break;
      }
  }
  ASSERT_EQ(shortened.size(), 3u);
  std::erase_if(expected, [&](const Vec3& v) { return Same(v, corner); });
  const auto vertices = Vertices(cut.Polyhedron());
  for (std::size_t i = 0; i < expected.size(); i++) EXPECT_TRUE(Same(Chart(*vertices[i]), expected[i])) << i;

  // Edges: the cube's in their order, the split ones shortened; the others
  // are the triangle's.
  auto ends = [](const DomainEdge* e) { return std::pair{Chart(*e->v[tail]), Chart(*e->v[tip])}; };
  auto joins = [](const std::pair<Vec3, Vec3>& e, const Vec3& a, const Vec3& b) {
    return (Same(e.first, a) && Same(e.second, b)) || (Same(e.first, b) && Same(e.second, a));
  };
  std::vector<std::pair<Vec3, Vec3>> cubeEdges;
  for (const DomainEdge* e : Edges(cube.Polyhedron())) {
    auto end = ends(e);
    for (const auto& [other, at] : shortened)
      if (joins(end, corner, other)) end = {other, at};
    cubeEdges.push_back(end);
  }
  const DomainFace* triangle = Faces(cut.Polyhedron()).back();
  std::size_t next = 0;
  const DomainEdge* lastOfTriangle = nullptr;
  for (const DomainEdge* e : Edges(cut.Polyhedron())) {
    if (next < cubeEdges.size() && joins(cubeEdges[next], ends(e).first, ends(e).second)) {
      next++;
      continue;
    }
    EXPECT_TRUE(e->f[left] == triangle || e->f[right] == triangle);
    lastOfTriangle = e;
  }
  EXPECT_EQ(next, cubeEdges.size());
  EXPECT_EQ(triangle->someEdge, lastOfTriangle);

  // Faces: the cube's in their order, the triangle last.
  const auto faces = Faces(cut.Polyhedron()), cubeFaces = Faces(cube.Polyhedron());
  EXPECT_EQ(FaceVertices(triangle).size(), 3u);
  for (std::size_t i = 0; i < cubeFaces.size(); i++)
    EXPECT_EQ(std::memcmp(&faces[i]->g, &cubeFaces[i]->g, sizeof(Matrix44)), 0) << i;

  // Orientation.
  auto position = [&faces](const DomainFace* f) {
    return std::find(faces.begin(), faces.end(), f) - faces.begin();
  };
  for (const DomainEdge* e : Edges(cut.Polyhedron()))
    if (e->f[left] != triangle && e->f[right] != triangle) {
      EXPECT_GT(position(e->f[left]), position(e->f[right]));
    }
}

// The same order in the cube torus itself: one face for each element that
// cuts, in list order, and every edge not on the last face with the later
// face on its left.
TEST(DirichletDomainLists, FacesComeInTheOrderOfTheirElements) {
  const std::vector<Matrix44> torus = CubeTorus(2, 2);
  BuiltDomain built = BuildDomain(torus, Flat);
  const auto faces = Faces(built.Polyhedron());
  ASSERT_EQ(faces.size(), 6u);
  for (std::size_t i = 0; i < faces.size(); i++)
    EXPECT_EQ(std::memcmp(&faces[i]->g, &torus[i + 1], sizeof(Matrix44)), 0) << i;
  auto position = [&faces](const DomainFace* f) {
    return std::find(faces.begin(), faces.end(), f) - faces.begin();
  };
  for (const DomainEdge* e : Edges(built.Polyhedron()))
    if (e->f[left] != faces.back() && e->f[right] != faces.back()) {
      EXPECT_GT(position(e->f[left]), position(e->f[right]));
    }
}

// A translation by 2 along x tilted by a little, beside the translations by
// 2 and -2: its plane the exact elements resolve into a sliver face of its
// own, appended after the others; its element is no inverse of the
// translation by -2, however close the product comes to the identity, so
// it has no mate, and the translations by 2 and -2 take each other.
TEST(DirichletDomainLists, ANearInverseIsNoMate) {
  for (double tilt : {1e-6, 1e-8}) {
    SCOPED_TRACE(tilt);
    std::vector<Matrix44d> elements;
    for (const Matrix44& m : CubeTorus(2, 2)) elements.push_back(WidenedMatrix(m));
    Matrix44d tilted = elements[6];
    ASSERT_EQ(tilted[3][0], 2.0);
    tilted[3][1] = tilt;
    elements.push_back(tilted);
    BuiltDomain built = BuildDomain(elements, Flat, Mates::Optional, Checks::Topology);
    ASSERT_EQ(built.summary.faces, 7);
    const auto faces = Faces(built.Polyhedron());
    EXPECT_EQ(faces[0]->g[3][0], -2.0f);
    EXPECT_EQ(faces[5]->g[3][0], 2.0f);
    EXPECT_EQ(faces[6]->g[3][1], static_cast<float>(tilt));
    EXPECT_EQ(faces[0]->mate, faces[5]);
    EXPECT_EQ(faces[5]->mate, faces[0]);
    EXPECT_EQ(faces[6]->mate, nullptr);
  }
}

// ---- carrying the viewer back ----

TEST(DirichletDomainKeepInDomain, AViewerBeyondAFaceComesBackThroughItsMateInOneCall) {
  BuiltDomain built = BuildDomain(CubeTorus(2, 2), Flat);
  const Vec3 inside{0.3, -0.2, 0.1};
  for (int axis = 0; axis < 3; axis++)
    for (double sign : {-1.0, 1.0}) {
      double p[3] = {inside.x, inside.y, inside.z};
      p[axis] = 1.1 * sign;
      Matrix44 m = FlatTranslation(p[0], p[1], p[2]);
      built.domain->KeepInDomain(m);
      p[axis] -= 2 * sign;
      for (int i = 0; i < 3; i++) EXPECT_NEAR(m[3][i], p[i], 1e-6) << axis << " " << sign;
    }

  Matrix44 m = FlatTranslation(inside.x, inside.y, inside.z), before = m;
  built.domain->KeepInDomain(m);
  EXPECT_EQ(std::memcmp(&m, &before, sizeof m), 0);
}

// The faces are tested once each, in list order (for the cube torus the
// translations by -2x, -2y, -2z, 2z, 2y, 2x), each with the position as the
// faces before it have left it: a viewer beyond x = 1 and y = -1 is back
// after one call; one beyond y = 1 by more than the domain is wide needs a
// second call, since the face y = 1 comes after y = -1.
TEST(DirichletDomainKeepInDomain, FacesAreTestedOnceEachInListOrder) {
  BuiltDomain built = BuildDomain(CubeTorus(2, 2), Flat);
  const struct {
    Vec3 from, once, twice;
  } cases[] = {
      {{1.5, -1.2, 0.25}, {-0.5, 0.8, 0.25}, {-0.5, 0.8, 0.25}},
      {{1.5, 1.5, -1.5}, {-0.5, -0.5, 0.5}, {-0.5, -0.5, 0.5}},
      {{0.5, 3.5, 0}, {0.5, 1.5, 0}, {0.5, -0.5, 0}},
  };
  for (const auto& c : cases) {
    Matrix44 m = FlatTranslation(c.from.x, c.from.y, c.from.z);
    built.domain->KeepInDomain(m);
    EXPECT_TRUE(Same({m[3][0], m[3][1], m[3][2]}, c.once)) << m[3][0] << " " << m[3][1] << " " << m[3][2];
    built.domain->KeepInDomain(m);
    EXPECT_TRUE(Same({m[3][0], m[3][1], m[3][2]}, c.twice)) << m[3][0] << " " << m[3][1] << " " << m[3][2];
  }
}

// A list not closed under inverses leaves a face without a mate; a viewer
// beyond it stays where it is, the other faces still carry it.
TEST(DirichletDomainKeepInDomain, AFaceWithoutMateIsPassedOver) {
  const float s = 2.0f / 3;  // cuts off the corner (1, 1, 1) alone
  BuiltDomain built = BuildDomain(Concat(CubeTorus(2, 2), {FlatTranslation(s, s, s)}), Flat, Mates::Optional);
  EXPECT_EQ(built.summary.unmatedFaces, 1);

  Matrix44 m = FlatTranslation(0.5, 0.5, 0.5), before = m;
  built.domain->KeepInDomain(m);
  EXPECT_EQ(std::memcmp(&m, &before, sizeof m), 0);

  m = FlatTranslation(-1.5, 0, 0);
  built.domain->KeepInDomain(m);
  EXPECT_NEAR(m[3][0], 0.5, 1e-6);
}

// ---- hostile element lists ----

Matrix44 Filled(float value) {
  Matrix44 m;
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) m[i][j] = value;
  return m;
}

Matrix44 WithEntry(Matrix44 m, int row, int column, float value) {
  m[row][column] = value;
  return m;
}

std::vector<Matrix44> Perturbed(const std::vector<Matrix44>& list, double size, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> noise(-size, size);
  std::vector<Matrix44> out;
  for (const Matrix44& g : list) {
    Matrix44 p = g;
    for (int j = 0; j < 3; j++) p[3][j] = static_cast<float>(p[3][j] + noise(random));
    out.push_back(g);
    out.push_back(p);
  }
  return out;
}

struct HostileCase {
  const char* name;
  std::vector<Matrix44> elements;
  GeometryKind geometry;
};

// Whatever the list, construction finishes, the records stay sound, and the
// viewer is not carried anywhere undefined.
TEST(DirichletDomainHostile, OddElementListsNeitherCrashNorLoopNorBreakTheRecords) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const float huge = std::numeric_limits<float>::max();
  const std::vector<Matrix44> torus = CubeTorus(2, 2);
  std::vector<Matrix44> random;
  {
    std::mt19937 generator(7);
    std::uniform_real_distribution<float> entry(-3, 3);
    for (int k = 0; k < 40; k++) {
      Matrix44 m;
      for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) m[i][j] = entry(generator);
      random.push_back(m);
    }
  }
  const HostileCase cases[] = {
      {"all entries not a number", Concat(torus, {Filled(nan), Filled(nan)}), Flat},
      {"origin image not a number", Concat(torus, {WithEntry(IdentityMatrix(), 3, 3, nan)}), Spherical},
      {"NaN outside the last row", Concat(torus, {WithEntry(FlatTranslation(0.5, 0, 0), 0, 1, nan)}), Flat},
      {"infinite translation", Concat(torus, {FlatTranslation(inf, 0, 0), FlatTranslation(-inf, inf, 0)}),
       Flat},
      {"largest float", Concat(torus, {FlatTranslation(huge, huge, huge), FlatTranslation(1e30, 0, 0)}),
       Flat},
      {"all zeros", Concat(torus, {Filled(0), Filled(0)}), Hyperbolic},
      {"origin kept in place", Concat(torus, {WithEntry(Scaled(2), 3, 3, 1)}), Flat},
      {"tiny translation", Concat(torus, {FlatTranslation(1e-7, 0, 0), FlatTranslation(-1e-7, 0, 0)}), Flat},
      {"duplicates", Concat(torus, torus), Flat},
      {"near duplicates 1e-6", Perturbed(torus, 1e-6, 1), Flat},
      {"near duplicates 2e-5", Perturbed(torus, 2e-5, 2), Flat},
      {"near duplicates 1e-4", Perturbed(torus, 1e-4, 3), Flat},
      {"near duplicates of a dodecahedral space", Perturbed(BinaryIcosahedralGroup(), 2e-5, 4), Spherical},
      {"near antipode", Concat(QuaternionGroup(), {WithEntry(IdentityMatrix(), 3, 3, -0.99998f)}), Spherical},
      // Slabs about as thick as the rounding to the plane, straight and
      // tilted: a cut can find the whole polyhedron on its plane.
      {"slab 1e-5 thick", Concat(torus, {FlatTranslation(0, 0, 1e-5), FlatTranslation(0, 0, -1e-5)}), Flat},
      {"slab 2e-5 thick, cut again inside",
       Concat(torus, {FlatTranslation(0, 0, 2e-5), FlatTranslation(0, 0, -2e-5), FlatTranslation(0, 0, 1e-6),
                      FlatTranslation(0, 1e-6, 3e-6)}),
       Flat},
      {"tilted slab",
       Concat(torus, {FlatTranslation(0, 1e-6, 1.5e-5), FlatTranslation(0, -1e-6, -1.5e-5),
                      FlatTranslation(1e-6, 0, 4e-6), FlatTranslation(-3e-6, 0, -6e-6)}),
       Flat},
      {"random matrices, flat", random, Flat},
      {"random matrices, spherical", random, Spherical},
      {"random matrices, hyperbolic", random, Hyperbolic},
      {"a wrong geometry", torus, static_cast<GeometryKind>(7)},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.name);
    BuiltDomain built = BuildDomain(c.elements, c.geometry, Mates::Optional, Checks::Topology);
    EXPECT_EQ(built.boxes.size(), built.domain->Polyhedron() ? 0u : 1u);
    Matrix44 m = FlatTranslation(0.9, 0.9, 0.9);
    for (int frame = 0; frame < 3; frame++) built.domain->KeepInDomain(m);
  }
}

// Many random lists of translations with their inverses, some of them
// doubled with small perturbations.
TEST(DirichletDomainHostile, RandomTranslationListsKeepTheRecordsSound) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> coordinate(-2.5, 2.5);
  std::uniform_real_distribution<double> noise(-3e-5, 3e-5);
  for (int trial = 0; trial < 150; trial++) {
    SCOPED_TRACE(trial);
    std::vector<Matrix44> elements{IdentityMatrix()};
    for (int k = 0; k < 12; k++) {
      const double x = coordinate(random), y = coordinate(random), z = coordinate(random);
      elements.push_back(FlatTranslation(x, y, z));
      elements.push_back(FlatTranslation(-x, -y, -z));
      if (k % 3 == 0)
        elements.push_back(FlatTranslation(x + noise(random), y + noise(random), z + noise(random)));
    }
    BuildDomain(elements, Flat, Mates::Optional, Checks::Topology);
  }
}

// ---- hostile files ----

std::string HostileFile(const char* name) {
  return std::string(ORVEX_SOURCE_DIR) + "/tests/space_domain/hostile/" + name;
}

SpaceData ReadHostile(const char* name) {
  platform::ScopedRecordingBackend backend;
  std::optional<SpaceData> space = ReadSpaceFile(HostileFile(name).c_str());
  EXPECT_TRUE(space.has_value()) << name;
  EXPECT_THAT(backend->boxes, IsEmpty());
  return space ? std::move(*space) : SpaceData{};
}

// Files that once corrupted the domain (a cut collapsing it and freeing
// edges still linked), or made it take minutes: each now ends in a box, no
// polyhedron and sound records.
TEST(DirichletDomainHostileFiles, EachEndsInItsBoxWithoutAPolyhedron) {
  const struct {
    const char* file;
    DomainOutcome outcome;
    const char* text;
  } cases[] = {
      {"domain_uaf_min.mat", DomainOutcome::NotPolyhedron, kNotPolyhedron},
      {"screw_and_offset_rotation.gen", DomainOutcome::NotPolyhedron, kNotPolyhedron},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const SpaceData space = ReadHostile(c.file);
    BuiltDomain built = BuildDomain(space.elements, space.geometry, Mates::Optional, Checks::Topology);
    EXPECT_EQ(built.summary.outcome, c.outcome);
    EXPECT_EQ(built.domain->Polyhedron(), nullptr);
    EXPECT_THAT(built.boxes, ElementsAre(RecordedBox{"Dirichlet Domain", c.text}));
    Matrix44 m = FlatTranslation(0.4, 0.3, 0.2), before = m;
    built.domain->KeepInDomain(m);
    EXPECT_EQ(std::memcmp(&m, &before, sizeof m), 0);
  }
}

// From the exact elements the cuts are resolved far more finely, as the
// elements' own rounding allows: the same files give what their groups
// really have, and an inexact element too far off to cut leaves them so.
TEST(DirichletDomainHostileFiles, FromTheExactElements) {
  const struct {
    const char* file;
    DomainOutcome outcome;
    int unmatedFaces;
  } cases[] = {
      // Rotations about axes 1e-6 from the origin: an open wedge, and a
      // closed one whose faces are all mated.
      {"domain_uaf_min.mat", DomainOutcome::TooBig, 0},
      {"cubic_offset_1e-06.gen", DomainOutcome::Polyhedron, 0},
      // The same wedge: the inexact element lies too far off to cut, and its
      // rounding is not that of the cuts.
      {"thin_slab_inexact.mat", DomainOutcome::TooBig, 0},
      // Every element a face, none the inverse of another.
      {"many_faces_2000.mat", DomainOutcome::Polyhedron, 2000},
      // Powers of a rotation far from an isometry: none close enough to
      // another's inverse to be its mate.
      {"rotation_powers_off_isometry.gen", DomainOutcome::Polyhedron, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const SpaceData space = ReadHostile(c.file);
    ASSERT_EQ(space.exactElements.size(), space.elements.size());
    BuiltDomain built = BuildDomain(space.exactElements, space.geometry, Mates::Optional, Checks::Topology);
    EXPECT_EQ(built.summary.outcome, c.outcome);
    EXPECT_EQ(built.summary.unmatedFaces, c.unmatedFaces);
    EXPECT_EQ(built.boxes.size(), c.outcome == DomainOutcome::Polyhedron ? 0u : 1u);
  }
}

// The records must fit the memory they are given: past it the domain is
// refused with its box, and nothing is left.
TEST(DirichletDomainHostileFiles, RecordsPastTheirMemoryAreRefused) {
  const SpaceData space = ReadHostile("many_faces_2000.mat");
  NoLoadProgress progress;
  const DirichletDomain whole(space.Count(), space.exactElements.data(), Flat, BeamPrecision::Double,
                              progress);
  EXPECT_EQ(whole.Outcome(), DomainOutcome::Polyhedron);
  const DirichletDomain small(space.Count(), space.exactElements.data(), Flat, BeamPrecision::Double,
                              progress, 200'000);
  EXPECT_EQ(small.Outcome(), DomainOutcome::TooManyFaces);
  EXPECT_EQ(small.Polyhedron(), nullptr);
  const std::optional<LoadBox> box = DomainBox(small.Outcome());
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->text, kTooManyFaces);
  EXPECT_EQ(box->caption, "Dirichlet Domain");
}

// A space whose domain cannot be built still installs: its tiles are the
// current space, and the domain object is there without a polyhedron.
TEST(DirichletDomainHostileFiles, TheSpaceInstallsWithoutADomain) {
  platform::ScopedRecordingBackend backend;
  LoadSpaceFile(HostileFile("thin_slab_inexact.mat").c_str());
  EXPECT_EQ(theNumMatrices, 6);
  ASSERT_TRUE(theDirichletDomain);
  EXPECT_EQ(theDirichletDomain->Polyhedron(), nullptr);
  EXPECT_THAT(backend->boxes, ElementsAre(RecordedBox{"Dirichlet Domain Too Big", kTooBig}));
  FreeSpace();
}

}  // namespace
}  // namespace orvex::testing
