// The shipped sample spaces: each file loads through the real readers
// (OpenGL edition) and domain builder into the space that mathematics says
// it is, and the committed files are exactly what tools/make_spaces writes.
//
// The expectations below come from the mathematics of each space, not from
// the program: group orders, the Dirichlet domain of the orbit of the origin
// (a Voronoi cell) with its face count and dihedral angles, orientability.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/matrix.h"
#include "platform/recording_backend.h"
#include "space/dirichlet.h"
#include "space/readers.h"
#include "tests/support/temp_dir.h"
#include "tools/make_spaces/catalogue.h"

namespace orvex {
namespace {

namespace fs = std::filesystem;

const std::string kSpacesDir = std::string(ORVEX_SOURCE_DIR) + "/data/spaces";

enum class Message { None, SimplyConnected, Projective, TooBig };

// A tile is black from distance 2 on, in flat and hyperbolic space alike.
constexpr double kFogDistance = 2.0;

struct Expected {
  const char* path;  // under data/spaces
  GeometryKind geometry;
  bool orientable;
  int order;  // the group's order, or 0 for an infinite group
  int faces;  // the domain's face count, or 0 when a message shows instead
  Message message;
  // Every dihedral angle of the domain, in degrees, is one of these (empty:
  // not checked).
  std::vector<double> dihedral;
  // Every face of the domain is carried by a generator or its inverse (for
  // a reflection group: the domain is the fundamental polyhedron, its
  // faces the mirrors).
  bool facesAreGenerators = false;
  // How far one sees from anywhere in the domain before the cutoff ends the
  // tiling: as far as the fog lets one see, or farther for a long view.
  double view = kFogDistance;
  // The element count of an infinite group listed for a long view (0: any
  // count enough to fill the view and few enough to draw).
  int elements = 0;
};

std::ostream& operator<<(std::ostream& out, const Expected& e) { return out << e.path; }

// Flat: the orbit of the origin is a lattice for every base point chosen, so
// the domain is its Voronoi cell: a unit box, a hexagonal prism (hexagonal
// lattice, or the centred rectangular one of the second amphidicosm), or for
// the Hantzsche-Wendt space the face-centred cubic lattice's rhombic
// dodecahedron.
// Spherical: the Voronoi cell of the group's orbit of 1 among unit
// quaternions: the cells of the 8-cell (cube), 24-cell (octahedron) and
// 120-cell (dodecahedron), all with three cells about each edge; the
// truncated cube for the binary octahedral group (6 octagons for the 6
// elements at pi/4, 8 triangles for the 8 at pi/3); a hexagonal prism for
// the binary dihedral group of order 12 (2 caps for e^(+-i pi/3), 6 sides for
// its 6 elements at pi/2).  For the lens spaces L(p,q), seen from a point
// off both invariant circles, the cell has 4 faces for L(5,2) (a
// tetrahedron), 6 for L(7,2) and 8 for L(10,3) (found by listing the triples
// of bisectors that meet inside all the others).
// Hyperbolic: the Seifert-Weber and right-angled dodecahedra (72 and 90
// degrees at every edge); the Coxeter tetrahedra, whose faces meet at pi/m.
// The second amphidicosm's hexagon, cut from the centred rectangular
// lattice (2 by 1) by the bisectors of (0, +-1) and (+-1, +-1/2): corners
// (+-5/8, 0) and (+-3/8, +-1/2), whose angles are 2 atan 2 and 180 - atan 2.
const double kHexagonWide = 2.0 * std::atan(2.0) * 180.0 / std::acos(-1.0);
const double kHexagonNarrow = 180.0 - std::atan(2.0) * 180.0 / std::acos(-1.0);

const std::vector<Expected> kCatalogue = {
    {"flat/CubeTorus.gen", Flat, true, 0, 6, Message::None, {90}, true},
    // The points of the integer lattice within 16 + sqrt(3)/2 of the origin.
    {"flat/CubeTorusLongView.gen", Flat, true, 0, 6, Message::None, {90}, true, 16.0, 20005},
    {"flat/HalfTurnSpace.gen", Flat, true, 0, 6, Message::None, {90}, true},
    {"flat/QuarterTurnSpace.gen", Flat, true, 0, 6, Message::None, {90}, true},
    {"flat/ThirdTurnSpace.gen", Flat, true, 0, 8, Message::None, {90, 120}},
    {"flat/SixthTurnSpace.gen", Flat, true, 0, 8, Message::None, {90, 120}},
    {"flat/HantzscheWendtSpace.gen", Flat, true, 0, 12, Message::None, {120}},
    {"flat/FirstAmphicosm.gen", Flat, false, 0, 6, Message::None, {90}, true},
    {"flat/SecondAmphicosm.gen", Flat, false, 0, 6, Message::None, {90}, true},
    {"flat/FirstAmphidicosm.gen", Flat, false, 0, 6, Message::None, {90}, true},
    {"flat/SecondAmphidicosm.gen", Flat, false, 0, 8, Message::None, {90, kHexagonWide, kHexagonNarrow}},
    {"flat/Chimney.gen", Flat, true, 0, 0, Message::TooBig, {}},
    {"spherical/ThreeSphere.mat", Spherical, true, 1, 0, Message::SimplyConnected, {}},
    {"spherical/ProjectiveSpace.mat", Spherical, true, 2, 0, Message::Projective, {}},
    {"spherical/Lens5_1.gen", Spherical, true, 5, 0, Message::TooBig, {}},
    {"spherical/Lens5_2.gen", Spherical, true, 5, 4, Message::None, {}},
    {"spherical/Lens7_2.gen", Spherical, true, 7, 6, Message::None, {}},
    {"spherical/Lens10_3.gen", Spherical, true, 10, 8, Message::None, {}},
    {"spherical/QuaternionSpace.mat", Spherical, true, 8, 6, Message::None, {120}},
    {"spherical/BinaryTetrahedralSpace.mat", Spherical, true, 24, 8, Message::None, {120}},
    {"spherical/BinaryOctahedralSpace.mat", Spherical, true, 48, 14, Message::None, {}},
    {"spherical/PoincareDodecahedralSpace.mat", Spherical, true, 120, 12, Message::None, {120}},
    {"spherical/PrismManifold.gen", Spherical, true, 12, 8, Message::None, {}},
    {"hyperbolic/SeifertWeberSpace.gen", Hyperbolic, true, 0, 12, Message::None, {72}, true},
    {"hyperbolic/RightAngledDodecahedron.gen", Hyperbolic, false, 0, 12, Message::None, {90}, true},
    {"hyperbolic/CoxeterTetrahedron3535.gen",
     Hyperbolic,
     false,
     0,
     4,
     Message::None,
     {180.0 / 3, 180.0 / 5, 90},
     true},
    {"hyperbolic/CoxeterTetrahedron3435.gen",
     Hyperbolic,
     false,
     0,
     4,
     Message::None,
     {180.0 / 3, 180.0 / 4, 180.0 / 5, 90},
     true},
};

bool IsGeneratorFile(const std::string& path) {
  return path.size() > 4 && path.substr(path.size() - 4) == ".gen";
}

// The numbers of a file as the readers see them: the cutoff (generator
// files) in double, the matrices in float, conjugated by diag(1, 1, -1, 1)
// as the OpenGL edition does.
struct FileContents {
  double cutoff = 0.0;
  std::vector<Matrix44> matrices;
};

FileContents ParseFile(const std::string& path) {
  std::ifstream file(path);
  FileContents contents;
  if (IsGeneratorFile(path)) file >> contents.cutoff;
  std::vector<float> numbers;
  for (float x; file >> x;) numbers.push_back(x);
  EXPECT_TRUE(file.eof()) << path;
  EXPECT_EQ(numbers.size() % 16, 0u) << path;
  for (std::size_t k = 0; k + 16 <= numbers.size(); k += 16) {
    Matrix44 m;
    for (int i = 0; i < 16; i++) m.m[i / 4][i % 4] = numbers[k + i];
    for (int j = 0; j < 4; j++)
      if (j != 2) {
        m[2][j] = -m[2][j];
        m[j][2] = -m[j][2];
      }
    contents.matrices.push_back(m);
  }
  return contents;
}

// How far m moves the origin.
double Displacement(const Matrix44& m, GeometryKind geometry) {
  switch (geometry) {
    case Spherical:
      return std::acos(std::clamp(double(m[3][3]), -1.0, 1.0));
    case Flat:
      return std::sqrt(double(m[3][0]) * m[3][0] + double(m[3][1]) * m[3][1] + double(m[3][2]) * m[3][2]);
    default:
      return HyperbolicArccosine(m[3][3]);
  }
}

bool Contains(const std::vector<Matrix44>& list, const Matrix44& m) {
  return std::any_of(list.begin(), list.end(), [&](const Matrix44& e) { return MatricesAreClose(e, m); });
}

Matrix44 Product(const Matrix44& a, const Matrix44& b) {
  Matrix44 r;
  MatrixProduct(r, a, b);
  return r;
}

// The interior dihedral angle, in degrees, between two faces of a domain
// from their planes (the inner side is x.plane <= 0).
double DihedralAngle(const double* a, const double* b, GeometryKind geometry) {
  double ab = 0, aa = 0, bb = 0;
  const int n = geometry == Flat ? 3 : 4;
  for (int i = 0; i < n; i++) {
    // In the hyperbolic model the plane x.p = 0 has Lorentz normal
    // (p0, p1, p2, -p3), and <N, N'> = p.p' with the last product negated.
    const double sign = (geometry == Hyperbolic && i == 3) ? -1.0 : 1.0;
    ab += sign * a[i] * b[i];
    aa += sign * a[i] * a[i];
    bb += sign * b[i] * b[i];
  }
  return std::acos(std::clamp(-ab / std::sqrt(aa * bb), -1.0, 1.0)) * 180.0 / std::acos(-1.0);
}

// The distance from the origin to a vertex of the domain.
double VertexDistance(const DomainVertex& v, GeometryKind geometry) {
  const double x = v.position[0] / v.position[3], y = v.position[1] / v.position[3],
               z = v.position[2] / v.position[3];
  const double r = std::sqrt(x * x + y * y + z * z);
  return geometry == Flat ? r : geometry == Hyperbolic ? std::atanh(r) : std::atan(r);
}

// The face count of the Voronoi cell of the origin among its images on the
// 3-sphere, found without the domain builder: each triple of bisectors
// meets in a pair of antipodal points, those inside every bisector are the
// cell's vertices, and a bisector through three of them carries a face.
int SphericalVoronoiFaces(const std::vector<Matrix44>& elements) {
  using Vec = std::array<double, 4>;
  auto dot = [](const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3]; };
  std::vector<Vec> planes;
  for (const Matrix44& g : elements) {
    Vec n = {g[3][0], g[3][1], g[3][2], g[3][3] - 1.0};
    const double length = std::sqrt(dot(n, n));
    if (length < 1e-4 || g[3][3] < -0.9999) continue;  // the origin, or its antipode
    for (double& c : n) c /= length;
    planes.push_back(n);
  }
  std::vector<Vec> vertices;
  const std::size_t n = planes.size();
  for (std::size_t a = 0; a < n; a++)
    for (std::size_t b = a + 1; b < n; b++)
      for (std::size_t c = b + 1; c < n; c++) {
        // The point orthogonal to all three: the cofactors of a 3x4 matrix.
        Vec x;
        for (int i = 0; i < 4; i++) {
          double m[3][3];
          for (int j = 0, k = 0; j < 4; j++)
            if (j != i) {
              m[0][k] = planes[a][j];
              m[1][k] = planes[b][j];
              m[2][k++] = planes[c][j];
            }
          const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                             m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                             m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
          x[i] = (i % 2) ? -det : det;
        }
        const double length = std::sqrt(dot(x, x));
        if (length < 1e-9) continue;
        for (int sign : {1, -1}) {
          Vec v;
          for (int i = 0; i < 4; i++) v[i] = sign * x[i] / length;
          const bool inside =
              std::all_of(planes.begin(), planes.end(), [&](const Vec& p) { return dot(v, p) < 1e-5; });
          const bool known = std::any_of(vertices.begin(), vertices.end(), [&](const Vec& u) {
            return std::fabs(u[0] - v[0]) + std::fabs(u[1] - v[1]) + std::fabs(u[2] - v[2]) +
                       std::fabs(u[3] - v[3]) <
                   1e-5;
          });
          if (inside && !known) vertices.push_back(v);
        }
      }
  return int(std::count_if(planes.begin(), planes.end(), [&](const Vec& p) {
    return std::count_if(vertices.begin(), vertices.end(),
                         [&](const Vec& v) { return std::fabs(dot(v, p)) < 1e-5; }) >= 3;
  }));
}

class SampleSpaceTest : public ::testing::TestWithParam<Expected> {};

TEST_P(SampleSpaceTest, LoadsIntoTheSpaceItIs) {
  const Expected& expected = GetParam();
  const std::string path = kSpacesDir + "/" + expected.path;
  platform::ScopedRecordingBackend backend;
  const std::optional<SpaceData> space = ReadSpaceFile(path.c_str());
  ASSERT_TRUE(space.has_value()) << (backend->boxes.empty() ? "" : backend->boxes[0].text);
  EXPECT_TRUE(backend->boxes.empty());

  EXPECT_EQ(space->geometry, expected.geometry);
  if (expected.order) {
    EXPECT_EQ(space->Count(), expected.order);
  } else if (expected.elements) {
    EXPECT_EQ(space->Count(), expected.elements);
  } else {
    // Infinite groups: enough tiles to fill the view, few enough to draw.
    EXPECT_GT(space->Count(), 20);
    EXPECT_LT(space->Count(), 5000);
  }
  const int reversing = int(std::count(space->parities.begin(), space->parities.end(), 1));
  if (expected.orientable)
    EXPECT_EQ(reversing, 0);
  else
    EXPECT_GT(reversing, 0);

  // Closure: products of generators (and of elements, for small lists) that
  // stay inside the cutoff are listed.
  const FileContents file = ParseFile(path);
  std::vector<Matrix44> factors;
  double reach = 1e9;  // products moving the origin farther need not be listed
  if (IsGeneratorFile(path)) {
    reach = file.cutoff - 1e-3;
    factors.push_back(IdentityMatrix());
    for (const Matrix44& g : file.matrices) {
      Matrix44 inverse;
      ASSERT_TRUE(MatrixInverse(inverse, g));
      factors.push_back(g);
      factors.push_back(inverse);
      EXPECT_TRUE(Contains(space->elements, g));
    }
    if (space->Count() <= 150) factors = space->elements;
  } else {
    factors = file.matrices;
  }
  for (const Matrix44& a : factors)
    for (const Matrix44& b : factors) {
      const Matrix44 c = Product(a, b);
      if (Displacement(c, space->geometry) <= reach) {
        ASSERT_TRUE(Contains(space->elements, c)) << expected.path;
      }
    }

  // The Dirichlet domain, built from the exact elements as a load builds
  // it, with the message boxes read back.
  backend->boxes.clear();
  ASSERT_EQ(space->exactElements.size(), space->elements.size());
  DirichletDomain domain(space->Count(), space->exactElements.data(), space->geometry);
  const DomainPolyhedron* polyhedron = domain.Polyhedron();
  switch (expected.message) {
    case Message::None:
      EXPECT_TRUE(backend->boxes.empty()) << backend->boxes[0].caption;
      break;
    case Message::SimplyConnected:
      ASSERT_EQ(backend->boxes.size(), 1u);
      EXPECT_EQ(backend->boxes[0].caption, "Dirichlet Domain");
      EXPECT_EQ(backend->boxes[0].text,
                "This space is simply connected, so the Dirichlet domain is the whole space.");
      break;
    case Message::Projective:
      ASSERT_EQ(backend->boxes.size(), 1u);
      EXPECT_EQ(backend->boxes[0].caption, "Dirichlet Domain");
      EXPECT_EQ(backend->boxes[0].text.rfind("The Dirichlet domain for projective space is a ball", 0), 0u);
      break;
    case Message::TooBig:
      ASSERT_EQ(backend->boxes.size(), 1u);
      EXPECT_EQ(backend->boxes[0].caption, "Dirichlet Domain Too Big");
      break;
  }
  if (expected.message != Message::None) {
    EXPECT_EQ(polyhedron, nullptr);
    return;
  }
  ASSERT_NE(polyhedron, nullptr);

  int vertices = 0, edges = 0, faces = 0;
  double circumradius = 0.0;
  for (const DomainVertex* v = polyhedron->vertexListBegin.next; v != &polyhedron->vertexListEnd;
       v = v->next) {
    vertices++;
    circumradius = std::max(circumradius, VertexDistance(*v, space->geometry));
  }
  for (const DomainEdge* e = polyhedron->edgeListBegin.next; e != &polyhedron->edgeListEnd; e = e->next) {
    edges++;
    if (expected.dihedral.empty()) continue;
    const double angle = DihedralAngle(e->f[left]->plane, e->f[right]->plane, space->geometry);
    EXPECT_TRUE(std::any_of(expected.dihedral.begin(), expected.dihedral.end(),
                            [&](double a) { return std::fabs(a - angle) < 0.01; }))
        << "dihedral angle " << angle;
  }
  for (const DomainFace* f = polyhedron->faceListBegin.next; f != &polyhedron->faceListEnd; f = f->next) {
    faces++;
    EXPECT_FALSE(f->isBoundingFace);
    EXPECT_LT(f->plane[3], 0.0) << "the origin is not strictly inside";
    ASSERT_NE(f->mate, nullptr) << "unmated face";
    EXPECT_EQ(f->mate->mate, f);
    if (expected.facesAreGenerators) {
      Matrix44 inverse;
      ASSERT_TRUE(MatrixInverse(inverse, f->g));
      EXPECT_TRUE(std::any_of(file.matrices.begin(), file.matrices.end(), [&](const Matrix44& g) {
        return MatricesAreClose(g, f->g) || MatricesAreClose(g, inverse);
      })) << "a face not carried by a generator";
    }
  }
  EXPECT_EQ(faces, expected.faces);
  // Cheap enough for the smaller groups, and the lens spaces' counts rest
  // on it.
  if (space->geometry == Spherical && space->Count() <= 48) {
    EXPECT_EQ(SphericalVoronoiFaces(space->elements), expected.faces);
  }
  EXPECT_EQ(vertices - edges + faces, 2) << "not a sphere's Euler characteristic";

  // The cutoff reaches as far as one sees from anywhere in the domain (as
  // far as the fog lets one see, or the long view), that far past its
  // circumradius, and hardly farther; a finite spherical group lists every
  // element.
  if (IsGeneratorFile(path)) {
    if (space->geometry == Spherical) {
      EXPECT_GE(file.cutoff, std::acos(-1.0));
    } else {
      EXPECT_GE(file.cutoff, expected.view + circumradius - 1e-4);
      EXPECT_LE(file.cutoff, expected.view + circumradius + 0.02);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, SampleSpaceTest, ::testing::ValuesIn(kCatalogue),
                         [](const ::testing::TestParamInfo<Expected>& info) {
                           std::string name = info.param.path;
                           name = name.substr(name.find('/') + 1);
                           return name.substr(0, name.find('.'));
                         });

std::set<std::string> SpaceFilesUnder(const std::string& directory) {
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(directory))
    if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), directory).generic_string());
  return files;
}

TEST(SampleSpaceLibrary, EveryShippedFileIsInTheCatalogue) {
  std::set<std::string> catalogued;
  for (const Expected& e : kCatalogue) catalogued.insert(e.path);
  for (const std::string& name : spaces::CensusFiles())
    catalogued.insert(std::string(spaces::kCensusFolder) + "/" + name);
  catalogued.insert("README.md");
  EXPECT_EQ(SpaceFilesUnder(kSpacesDir), catalogued);
}

TEST(SampleSpaceLibrary, CommittedFilesAreWhatTheGeneratorWrites) {
  const testing::TempDir scratch;
  const std::vector<std::string> written = spaces::WriteSampleSpaces(scratch.Path().string());
  std::set<std::string> shipped = SpaceFilesUnder(kSpacesDir);
  shipped.erase("README.md");
  EXPECT_EQ(std::set<std::string>(written.begin(), written.end()), shipped);
  for (const std::string& relative : written) {
    auto read = [](const fs::path& p) {
      std::ifstream file(p, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(file), {});
    };
    EXPECT_EQ(read(scratch.Path() / relative), read(fs::path(kSpacesDir) / relative))
        << relative << " differs from the generator's output: run the make_spaces target";
  }
}

// A file that cannot be written to the end (here one on a full device) is
// an error, also when all of it still fitted in the stream's buffer.
TEST(SampleSpaceLibrary, AFailedWriteIsReported) {
  const testing::TempDir scratch;
  fs::create_directories(scratch.Path() / "flat");
  fs::create_symlink("/dev/full", scratch.Path() / "flat/CubeTorus.gen");
  EXPECT_THROW(spaces::WriteSampleSpaces(scratch.Path().string()), std::runtime_error);
}

}  // namespace
}  // namespace orvex
