// The enumeration of group elements: the fast duplicate search gives
// exactly the list the plain quadratic search gives, and the rules for
// NaN distances, non-finite candidates and the element limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/recording_backend.h"
#include "space/exception.h"
#include "space/readers.h"
#include "tests/support/reference_enumeration.h"
#include "tests/support/sample_groups.h"
#include "tests/support/temp_dir.h"

namespace orvex {
namespace {

using orvex::testing::CubeTorusGenerators;
using orvex::testing::QuaternionLeftMultiplication;
using orvex::testing::ReferenceEnumerateElements;
using orvex::testing::RightAngledDodecahedronGenerators;
using orvex::testing::WithInverses;

void ExpectSameList(const std::vector<Matrix44>& fast, const std::vector<Matrix44>& reference) {
  ASSERT_EQ(fast.size(), reference.size());
  for (std::size_t i = 0; i < fast.size(); i++)
    for (int k = 0; k < 16; k++) ASSERT_EQ(fast[i].data()[k], reference[i].data()[k]) << "element " << i;
}

struct GroupCase {
  const char* name;
  std::vector<Matrix44> generators;  // with inverses
  double cutoff;
  GeometryKind geometry;
  std::size_t atLeast;  // elements expected, to be sure the case is not trivial
};

Matrix44 Translation(float x, float y, float z) {
  Matrix44 m = IdentityMatrix();
  m[3][0] = x, m[3][1] = y, m[3][2] = z;
  return m;
}

std::vector<GroupCase> Cases() {
  std::vector<GroupCase> cases;
  cases.push_back({"cube torus", WithInverses(CubeTorusGenerators(2.0f), Flat), 12.0, Flat, 900});
  // A lattice whose coordinates fall anywhere relative to the grid's cells.
  cases.push_back({"skew lattice",
                   WithInverses({Translation(0.7071f, 0.1f, 0), Translation(0.0123f, 0.9137f, 0.2f),
                                 Translation(0.31f, -0.2f, 0.8333f)},
                                Flat),
                   3.0, Flat, 200});
  // Translations by 0.1 and 0.1*sqrt(2) are dense on the line: the list
  // holds points 0.001 apart or more, and every candidate is decided by
  // the closeness test at some arbitrary place.
  cases.push_back({"dense line",
                   WithInverses({Translation(0.1f, 0, 0), Translation(0.14142136f, 0, 0)}, Flat), 0.6, Flat,
                   500});
  // A turn by one radian about z is dense in the turns about z: the list
  // holds turns 0.001 apart or more, told apart by their rotation entries.
  Matrix44 turn;
  MatrixRotation(turn, 2, 1.0);
  cases.push_back({"dense turns", WithInverses({turn}, Flat), 0.1, Flat, 700});
  cases.push_back({"right-angled dodecahedron", WithInverses(RightAngledDodecahedronGenerators(), Hyperbolic),
                   4.2, Hyperbolic, 1500});
  // The binary icosahedral group acts on the 3-sphere by left
  // multiplication with unit quaternions: all 120 lie within pi.
  const double phi = (1.0 + std::sqrt(5.0)) / 2.0;
  cases.push_back({"binary icosahedral",
                   WithInverses({QuaternionLeftMultiplication(1, 1, 1, 1),
                                 QuaternionLeftMultiplication(phi, 1 / phi, 1, 0)},
                                Spherical),
                   4.0, Spherical, 120});
  return cases;
}

TEST(EnumerateElements, SameListAsThePlainSearch) {
  for (const GroupCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const auto fast = EnumerateElements(c.generators, c.cutoff, c.geometry, 20000);
    EXPECT_GE(fast.size(), c.atLeast);
    ExpectSameList(fast, ReferenceEnumerateElements(c.generators, c.cutoff, c.geometry));
  }
}

// The sample group is what it claims: twelve Lorentz reflections, each
// commuting with exactly the five of its neighbours (right angles).
TEST(EnumerateElements, DodecahedronSampleIsRightAngled) {
  const auto generators = RightAngledDodecahedronGenerators();
  ASSERT_EQ(generators.size(), 12u);
  auto near = [](const Matrix44& a, const Matrix44& b) {
    for (int k = 0; k < 16; k++)
      if (std::fabs(a.data()[k] - b.data()[k]) > 1e-5) return false;
    return true;
  };
  for (std::size_t i = 0; i < 12; i++) {
    Matrix44 inverse, square;
    GeneratorInverse(inverse, generators[i], Hyperbolic);
    EXPECT_TRUE(near(inverse, generators[i])) << "J*transpose*J is the inverse of a Lorentz reflection";
    MatrixProduct(square, generators[i], generators[i]);
    EXPECT_TRUE(near(square, IdentityMatrix()));
    EXPECT_LT(MatrixDeterminant(generators[i]), 0.0);
    int commuting = 0;
    for (std::size_t j = 0; j < 12; j++) {
      Matrix44 ab, ba;
      MatrixProduct(ab, generators[i], generators[j]);
      MatrixProduct(ba, generators[j], generators[i]);
      commuting += j != i && near(ab, ba);
    }
    EXPECT_EQ(commuting, 5) << "generator " << i;
  }
}

TEST(EnumerateElements, NaNDistanceStillJoinsWhenNew) {
  // A quarter turn whose m[3][3] has been rounded just past 1: its
  // spherical distance is NaN, yet its powers are new elements.
  Matrix44 turn;
  MatrixRotation(turn, 2, M_PI / 2);
  turn[0][0] = turn[1][1] = 0.0f;
  turn[3][3] = std::nextafter(1.0f, 2.0f);
  EXPECT_TRUE(std::isnan(DistanceFromOrigin(turn, Spherical)));
  const auto elements = EnumerateElements({turn}, 0.1, Spherical);
  ASSERT_EQ(elements.size(), 4u);
  ExpectSameList(elements, ReferenceEnumerateElements({turn}, 0.1, Spherical));
}

TEST(EnumerateElements, NonFiniteCandidatesAreNoElements) {
  // A scale whose square overflows single precision.
  Matrix44 scale = IdentityMatrix();
  scale[0][0] = 1e20f;
  const auto elements = EnumerateElements({scale}, std::numeric_limits<double>::infinity(), Flat);
  ASSERT_EQ(elements.size(), 2u);
  for (const Matrix44& m : elements) EXPECT_TRUE(MatrixIsFinite(m));
}

TEST(EnumerateElements, LimitCountsTheIdentity) {
  const auto generators = WithInverses(CubeTorusGenerators(2.0f), Flat);
  EXPECT_EQ(EnumerateElements(generators, 5.0, Flat, 81).size(), 81u);
  try {
    EnumerateElements(generators, 5.0, Flat, 80);
    ADD_FAILURE() << "no exception past the limit";
  } catch (CException* raised) {
    std::unique_ptr<CException> owned(raised);
    EXPECT_NE(std::string(owned->GetErrorText()).find("more than fit in memory (80 at most)"),
              std::string::npos)
        << owned->GetErrorText();
  }
}

// Past the element limit the message estimates the elements the cutoff
// holds and a cutoff that fits: the unit lattice within 12 holds 7,153
// points, and the cutoff offered must give at most the limit.
TEST(EnumerateElements, PastTheLimitTheCountIsEstimated) {
  const auto generators = WithInverses(CubeTorusGenerators(1.0f), Flat);
  std::vector<Matrix44d> exact;
  for (const Matrix44& g : generators) exact.push_back(WidenedMatrix(g));
  ASSERT_EQ(EnumerateElements(exact, 12.0, Flat).size(), 7153u);
  std::string message;
  try {
    EnumerateElements(exact, 12.0, Flat, 2000);
    ADD_FAILURE() << "no exception past the limit";
  } catch (CException* raised) {
    std::unique_ptr<CException> owned(raised);
    message = owned->GetErrorText();
  }
  const std::string prefix = "The group has about ";
  ASSERT_EQ(message.rfind(prefix, 0), 0u) << message;
  const double estimate = std::stod(message.substr(prefix.size()).erase(1, 1));  // "7,..." less its comma
  EXPECT_NEAR(estimate, 7153, 7153 * 0.25) << message;
  const std::string offer = "Try a cutoff radius of ";
  const std::size_t at = message.find(offer);
  ASSERT_NE(at, std::string::npos) << message;
  EXPECT_NE(message.find("more than fit in memory (2,000 at most)"), std::string::npos) << message;
  const double radius = std::stod(message.substr(at + offer.size()));
  const std::size_t fits = EnumerateElements(exact, radius, Flat).size();
  EXPECT_LE(fits, 2000u) << message;
  EXPECT_GE(fits, 1000u) << message;

  // A long filling, whose elements crowd toward the cutoff: 63,773 of them.
  platform::ScopedRecordingBackend backend;
  NoLoadProgress progress;
  const std::string filling = std::string(ORVEX_SOURCE_DIR) + "/tests/space_domain/fillings/m003_-20_1.gen";
  const ReadResult read =
      ReadSpace(filling.c_str(), SpaceFileKind::Generator, kOpenGLReaders, {.maxElements = 20000}, progress);
  ASSERT_TRUE(std::holds_alternative<ReadFailure>(read));
  message = std::get<ReadFailure>(read).message;
  ASSERT_EQ(message.rfind(prefix, 0), 0u) << message;
  std::string digits = message.substr(prefix.size(), message.find(' ', prefix.size()) - prefix.size());
  digits.erase(std::remove(digits.begin(), digits.end(), ','), digits.end());
  EXPECT_NEAR(std::stod(digits), 63773, 63773 * 0.25) << message;
}

// In hyperbolic space the elements grow like e^(2r), and a cutoff far past
// the limit leaves the list that stopped there thin even near the origin:
// the cutoff offered is one that then loads, and not far below the largest
// that does.
TEST(EnumerateElements, TheCutoffOfferedForAHyperbolicSpaceLoads) {
  platform::ScopedRecordingBackend backend;
  testing::TempDir dir;
  NoLoadProgress progress;
  constexpr int kLimit = 20000;
  const std::string offer = "Try a cutoff radius of ";
  for (const auto& [name, cutoff] :
       {std::pair{"m003_-20_1", 0.0}, {"m003_-20_1", 9.0}, {"m003_-10_1", 10.0}, {"m004_11_3", 10.0}}) {
    SCOPED_TRACE(name);
    std::ifstream in(std::string(ORVEX_SOURCE_DIR) + "/tests/space_domain/fillings/" + name + ".gen");
    std::string first, rest;
    std::getline(in, first);
    std::getline(in, rest, '\0');
    auto withCutoff = [&](const std::string& radius) {
      return dir.Write(std::string(name) + "_" + radius + ".gen", radius + "\n" + rest);
    };
    const std::string path = cutoff > 0.0 ? withCutoff(std::to_string(cutoff)) : withCutoff(first);
    const ReadResult refused =
        ReadSpace(path.c_str(), SpaceFileKind::Generator, kOpenGLReaders, {.maxElements = kLimit}, progress);
    ASSERT_TRUE(std::holds_alternative<ReadFailure>(refused));
    const std::string& message = std::get<ReadFailure>(refused).message;
    const std::size_t at = message.find(offer);
    ASSERT_NE(at, std::string::npos) << message;
    const std::string radius =
        message.substr(at + offer.size(), message.find(' ', at + offer.size()) - at - offer.size());
    const ReadResult offered = ReadSpace(withCutoff(radius).c_str(), SpaceFileKind::Generator, kOpenGLReaders,
                                         {.maxElements = kLimit}, progress);
    ASSERT_TRUE(std::holds_alternative<SpaceData>(offered)) << message << "\n"
                                                            << std::get<ReadFailure>(offered).message;
    EXPECT_GE(std::get<SpaceData>(offered).Count(), kLimit / 4) << message;
  }
}

// Shared between threads, the listing gives the list one thread gives, in
// the same order, to the last bit: a long filling whose levels are worked in
// chunks, and the cube lattice, whose elements lie on cell walls.
TEST(EnumerateElements, TheListIsTheSameOnAnyNumberOfThreads) {
  platform::ScopedRecordingBackend backend;
  NoLoadProgress progress;
  const std::string filling = std::string(ORVEX_SOURCE_DIR) + "/tests/space_domain/fillings/m003_-12_1.gen";
  std::vector<Matrix44d> lists[2];
  for (int threads : {1, 8}) {
    ReadResult read =
        ReadSpace(filling.c_str(), SpaceFileKind::Generator, kOpenGLReaders, {.threads = threads}, progress);
    ASSERT_TRUE(std::holds_alternative<SpaceData>(read));
    lists[threads == 8] = std::move(std::get<SpaceData>(read).exactElements);
  }
  std::vector<Matrix44d> lattice;
  for (const Matrix44& g : WithInverses(CubeTorusGenerators(1.0f), Flat)) lattice.push_back(WidenedMatrix(g));
  for (const auto& [one, many] :
       {std::pair{lists[0], lists[1]},
        std::pair{EnumerateElements(lattice, 14.0, Flat, kMaxElements, nullptr, 1),
                  EnumerateElements(lattice, 14.0, Flat, kMaxElements, nullptr, 8)}}) {
    ASSERT_GT(one.size(), 8000u);
    ASSERT_EQ(one.size(), many.size());
    EXPECT_EQ(std::memcmp(one.data(), many.data(), one.size() * sizeof(Matrix44d)), 0);
  }
}

}  // namespace
}  // namespace orvex
