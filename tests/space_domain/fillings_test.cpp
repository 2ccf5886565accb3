// The long Dehn fillings load as a load builds them (LoadSpace, the
// worker's road): the peer's vertex, edge and face counts with every face
// mated.  A handful of small ones run in every build; all 119, up to 5.4
// million elements, in an optimised build only; and two fillings of other
// manifolds with faces a thousandth across.  Every vertex of ours is
// tried against the bisector of every listed element; where our domain and
// the peer's differ, the table says which is right and why.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/recording_backend.h"
#include "space/load.h"
#include "space/readers.h"
#include "tests/space_domain/domain_check.h"

namespace orvex::testing {
namespace {

namespace fs = std::filesystem;

struct Counts {
  int vertices = 0, edges = 0, faces = 0, unmated = 0;
  bool operator==(const Counts&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Counts& c) {
  return out << c.vertices << " vertices, " << c.edges << " edges, " << c.faces << " faces, " << c.unmated
             << " unmated";
}

const fs::path kFolder = fs::path(ORVEX_SOURCE_DIR) / "tests/space_domain/fillings";
// Fillings of other cusped manifolds whose domains have faces 1e-3 across,
// cut by bisectors within 1e-8 of a vertex.
const fs::path kOtherFolder = fs::path(ORVEX_SOURCE_DIR) / "tests/space_domain/fillings-other";

Counts Expected(const fs::path& folder, const std::string& name) {
  std::ifstream in(folder / (name + ".expected"));
  std::map<std::string, int> values;
  std::string key;
  int value;
  while (in >> key >> value) values[key] = value;
  return {values["vertices:"], values["edges:"], values["faces:"], 0};
}

// Where ours differs from the peer's: our counts, and which is right.
struct Difference {
  Counts ours;
  bool oursIsRight;
  const char* why;
};
const std::map<std::string, Difference> kDifferences = {
    // Every vertex of ours lies within every bisector (to 1e-15) and on at
    // least three: the peer leaves out features far above the rounding.
    {"m004_23_21",
     {{112, 168, 58, 0}, true, "two faces 2e-4 across and four edges 5e-5 long the peer leaves out"}},
    {"m004_27_11",
     {{128, 192, 66, 0}, true, "two faces 5e-5 across and three edges 2e-5 long the peer leaves out"}},
};

// How far the farthest vertex lies beyond the bisector of any element
// (the planes formed as the domain forms them), and the fewest bisectors
// through a vertex, within 1e-9.
struct VertexCheck {
  double farthestBeyond = -1.0;
  int fewestThrough = 1 << 30;
};
VertexCheck CheckVertices(const DirichletDomain& domain, const std::vector<Matrix44d>& elements) {
  std::vector<std::array<double, 4>> planes;
  for (const Matrix44d& g : elements) {
    const double m[4] = {g[3][0] / 2, g[3][1] / 2, g[3][2] / 2, (g[3][3] + 1) / 2};
    const double r = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    if (!(r > 0.0)) continue;  // the identity
    std::array<double, 4> n{m[0] / r * m[3], m[1] / r * m[3], m[2] / r * m[3], -r};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2] + n[3] * n[3]);
    for (double& c : n) c /= length;
    planes.push_back(n);
  }
  VertexCheck check;
  for (const DomainVertex* v : Vertices(*domain.Polyhedron())) {
    int through = 0;
    for (const auto& n : planes) {
      const double side =
          n[0] * v->position[0] + n[1] * v->position[1] + n[2] * v->position[2] + n[3] * v->position[3];
      check.farthestBeyond = std::max(check.farthestBeyond, side);
      through += std::fabs(side) < 1e-9;
    }
    check.fewestThrough = std::min(check.fewestThrough, through);
  }
  return check;
}

// Loads a filling as the program does and checks its domain.
void ExpectFilling(const std::string& name, const fs::path& folder = kFolder) {
  SCOPED_TRACE(name);
  platform::ScopedRecordingBackend backend;
  NoLoadProgress progress;
  LoadResult result =
      LoadSpace((folder / (name + ".gen")).string(), kOpenGLReaders, BeamPrecision::Double, progress);
  ASSERT_TRUE(std::holds_alternative<LoadedSpace>(result)) << std::get<LoadFailure>(result).box.text;
  const LoadedSpace& loaded = std::get<LoadedSpace>(result);
  EXPECT_TRUE(loaded.notices.empty());
  EXPECT_TRUE(backend->boxes.empty());
  ASSERT_EQ(loaded.domain->Outcome(), DomainOutcome::Polyhedron);
  const DomainSummary summary = loaded.domain->Summary();
  const Counts ours{summary.vertices, summary.edges, summary.faces, summary.unmatedFaces};
  EXPECT_TRUE(CheckDomain(*loaded.domain, Hyperbolic, Mates::Optional, Checks::Topology).empty());

  const auto difference = kDifferences.find(name);
  const bool oursIsRight = difference == kDifferences.end() || difference->second.oursIsRight;
  if (difference == kDifferences.end()) {
    EXPECT_EQ(ours, Expected(folder, name));
  } else {
    EXPECT_EQ(ours, difference->second.ours) << difference->second.why;
    EXPECT_NE(ours, Expected(folder, name)) << "now the peer's: take " << name << " out of the table";
  }
  // The elements again, for the bisectors: a right domain has every vertex
  // on at least three of them and within all, to far less than the
  // smallest feature either domain resolves (4e-11) though more than the
  // rounding the elements carry (3e-13 at most).
  ReadResult read = ReadSpace((folder / (name + ".gen")).string().c_str(), SpaceFileKind::Generator,
                              kOpenGLReaders, {}, progress);
  ASSERT_TRUE(std::holds_alternative<SpaceData>(read));
  const VertexCheck check = CheckVertices(*loaded.domain, std::get<SpaceData>(read).exactElements);
  EXPECT_GE(check.fewestThrough, 3);
  if (oursIsRight)
    EXPECT_LT(check.farthestBeyond, 1e-12);
  else
    EXPECT_GT(check.farthestBeyond, 1e-11) << difference->second.why;
}

std::vector<std::string> AllFillings() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(kFolder))
    if (entry.path().extension() == ".gen") names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Fillings, SmallOnesGiveThePeersDomain) {
  for (const char* name : {"m003_-4_1", "m003_-8_1", "m003_-12_1", "m004_5_3", "m004_7_5", "m004_13_5",
                           "m004_17_5", "m004_19_3"})
    ExpectFilling(name);
}

// Small faces, a thousandth across, whose bisectors cut less deep than the
// elements' distance from isometries times a hundred: each is cut, and
// every face is mated.
TEST(Fillings, ShallowCutsOfOtherManifoldsAreMade) {
  for (const char* name : {"m007_59_20", "m023_1_27"}) ExpectFilling(name, kOtherFolder);
}

#if defined(NDEBUG) && !defined(__SANITIZE_ADDRESS__)
constexpr bool kOptimisedBuild = true;
#else
constexpr bool kOptimisedBuild = false;
#endif

// A few minutes on one core in an optimised build.
TEST(Fillings, EveryFillingGivesThePeersDomainOrOneShownRight) {
  if (!kOptimisedBuild) GTEST_SKIP() << "the largest fillings are loaded in an optimised build only";
  const std::vector<std::string> names = AllFillings();
  ASSERT_EQ(names.size(), 119u);
  for (const std::string& name : names) ExpectFilling(name);
}

}  // namespace
}  // namespace orvex::testing
