// The generator and matrix file readers as the program calls them: what a
// good file gives, every message of both readers, the editions' differences
// and a table of hostile files.
#include "space/readers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "platform/recording_backend.h"
#include "tests/support/sample_groups.h"
#include "tests/support/temp_dir.h"

namespace orvex {
namespace {

using orvex::testing::CubeTorusGenerators;
using orvex::testing::SpaceFileText;
using orvex::testing::TempDir;
using ::testing::ElementsAre;

// The double spaces between the rows are harmless, since the numbers only need white space between
// them. Put before a matrix under test, it settles nothing about the geometry, so the next matrix
// decides that.
constexpr const char* kIdentityText = "1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1\n";

// Gives each test its own directory and its own record of message boxes. Boxes pile up in backend_
// until something clears them. The two ExpectFileError helpers demand exactly one box and then
// clear the record, so a test that reads several bad files must check each result before the next
// read.
class ReaderTest : public ::testing::Test {
 protected:
  // A lower element limit than the program's keeps the runaway cases short.
  std::optional<SpaceData> ReadGen(const std::string& text, const ReaderEdition& edition = kOpenGLReaders,
                                   const ReaderLimits& limits = {.maxElements = 20000}) {
    // The text goes through a real file because the readers take a path. The name given here is
    // the one the message checks expect on the box's second line, so changing it means changing
    // the "space.gen" passed to ExpectFileError too.
    return ReadGeneratorFile(dir_.Write("space.gen", text).c_str(), edition, limits);
  }
  // Unlike ReadGen this keeps the default limits: a matrix file lists its elements and nothing is
  // multiplied out, so its length bounds the work. Tests of the limit pass their own.
  std::optional<SpaceData> ReadMat(const std::string& text, const ReaderEdition& edition = kOpenGLReaders,
                                   const ReaderLimits& limits = {}) {
    return ReadMatrixFile(dir_.Write("space.mat", text).c_str(), edition, limits);
  }
  // The read failed, said so once in a "File Error" box (the message, then
  // a line beginning with where: the file's name), and handed back nothing.
  void ExpectFileError(const std::optional<SpaceData>& result, const std::string& message,
                       const std::string& where) {
    EXPECT_FALSE(result.has_value());
    // An ASSERT here returns from the helper, not from the test, and so keeps boxes[0] from being
    // read when no box was shown.
    ASSERT_EQ(backend_->boxes.size(), 1u);
    EXPECT_EQ(backend_->boxes[0].caption, "File Error");
    const std::string& text = backend_->boxes[0].text;
    EXPECT_EQ(text.substr(0, text.find('\n')), message);
    // With no line break in the text, find gives npos, npos + 1 wraps to 0 and the whole text is
    // compared with the file's name. A box lacking its second line therefore fails here. rfind
    // with position 0 tests the beginning alone.
    EXPECT_EQ(text.substr(text.find('\n') + 1).rfind(where, 0), 0u) << text;
    // Makes room for the next case of a loop, which again expects exactly one box.
    backend_->boxes.clear();
  }
  // The same for a message whose numbers are estimates: its beginning.
  void ExpectFileErrorStarting(const std::optional<SpaceData>& result, const std::string& start) {
    EXPECT_FALSE(result.has_value());
    ASSERT_EQ(backend_->boxes.size(), 1u);
    EXPECT_EQ(backend_->boxes[0].caption, "File Error");
    EXPECT_EQ(backend_->boxes[0].text.rfind(start, 0), 0u) << backend_->boxes[0].text;
    backend_->boxes.clear();
  }
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // list.
  void ExpectNoBox() { EXPECT_TRUE(backend_->boxes.empty()) << backend_->boxes.front().text; }

  TempDir dir_;
  platform::ScopedRecordingBackend backend_;
};

// Points are row vectors here, so the step sits in the bottom row, m[3][0] to m[3][2], and not in
// the last column.
Matrix44 Translation(float x, float y, float z) {
  Matrix44 m = IdentityMatrix();
  m[3][0] = x, m[3][1] = y, m[3][2] = z;
  return m;
}

// Every number is followed by white space, a line break after each sixteenth, so a word appended
// to the result stands as a token of its own. With the default "0" the matrices are all zeros and
// no isometries: the text suits cases where the count of numbers or a bad token must be reported
// before the matrices are judged.
std::string Numbers(int count, const char* number = "0") {
  std::string text;
  for (int i = 0; i < count; i++) text += std::string(number) + (i % 16 == 15 ? "\n" : " ");
  return text;
}

// The elements are the translations by (2a, 2b, 2c) with 4(a² + b² + c²) at most 25, so a² + b² +
// c² is at most 6. Counted by that sum from 0 to 6, there are 1 + 6 + 12 + 8 + 6 + 24 + 24 = 81.
TEST_F(ReaderTest, CubeTorusListsEachTranslationOnceIdentityFirst) {
  const double cutoff = 5.0;
  const auto space = ReadGen(SpaceFileText(CubeTorusGenerators(2.0f), &cutoff));
  ASSERT_TRUE(space.has_value());
  ExpectNoBox();
  // Enumerating shows the wait cursor once for the whole read; the matrix reader, which has
  // nothing to enumerate, is held to no calls at all in MatrixFileGeometryAndTiles.
  EXPECT_EQ(backend_->waitCursorCalls, 1);
  EXPECT_EQ(space->geometry, Flat);
  ASSERT_EQ(space->Count(), 81);
  EXPECT_EQ(MatrixIsIdentity(space->elements[0]), 1);
  std::set<std::tuple<int, int, int>> seen;
  for (const Matrix44& m : space->elements) {
    const Matrix44 t = Translation(m[3][0], m[3][1], m[3][2]);
    for (int i = 0; i < 16; i++) ASSERT_EQ(m.data()[i], t.data()[i]) << "not a pure translation";
    // The conversion truncates, so it cannot vouch for the entry by itself. The exact comparisons
    // below do: an entry of 3 would give a = 1, and 2 * 1 is not 3.
    const int a = static_cast<int>(m[3][0] / 2), b = static_cast<int>(m[3][1] / 2),
              c = static_cast<int>(m[3][2] / 2);
    ASSERT_EQ(m[3][0], 2.0f * a);
    ASSERT_EQ(m[3][1], 2.0f * b);
    ASSERT_EQ(m[3][2], 2.0f * c);
    EXPECT_LE(4 * (a * a + b * b + c * c), 25);
    EXPECT_TRUE(seen.insert({a, b, c}).second) << "repeated " << a << " " << b << " " << c;
  }
  // Every lattice point within the radius was found.
  int expected = 0;
  // Going from -2 to 2 is enough, as a coordinate of 3 alone gives 4 * 9 = 36, past 25. Together
  // with the check for repeats, equal counts mean that the list holds the lattice points within
  // the radius and nothing else.
  for (int a = -2; a <= 2; a++)
    for (int b = -2; b <= 2; b++)
      for (int c = -2; c <= 2; c++) expected += 4 * (a * a + b * b + c * c) <= 25;
  EXPECT_EQ(static_cast<int>(seen.size()), expected);
  EXPECT_EQ(space->parities, std::vector<int>(81, 0));
  // Breadth first: generator 0, its inverse, generator 1, ...; the OpenGL
  // edition reverses z, so the z generator moves by -2.
  EXPECT_EQ(space->elements[1][3][0], 2.0f);
  EXPECT_EQ(space->elements[2][3][0], -2.0f);
  EXPECT_EQ(space->elements[3][3][1], 2.0f);
  EXPECT_EQ(space->elements[4][3][1], -2.0f);
  EXPECT_EQ(space->elements[5][3][2], -2.0f);
  EXPECT_EQ(space->elements[6][3][2], 2.0f);
}

// Runs with the default edition and limits, not the lower element limit that ReadGen sets.
TEST_F(ReaderTest, ShippedCubeTorusSampleReads) {
  const auto space = ReadGeneratorFile(ORVEX_SOURCE_DIR "/data/spaces/flat/CubeTorus.gen");
  ASSERT_TRUE(space.has_value());
  ExpectNoBox();
  EXPECT_EQ(space->geometry, Flat);
  EXPECT_GT(space->Count(), 1);
}

// Every shipped sample is read, and so is each written again in single
// precision.  Its matrices written to six significant digits or to six
// decimals, as people and other programs write such files, are isometries
// still.
TEST_F(ReaderTest, ShippedSamplesReadWrittenToFewerDigits) {
  std::vector<std::filesystem::path> samples;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(ORVEX_SOURCE_DIR "/data/spaces"))
    if (SpaceFileKindFromPath(entry.path().c_str()) != SpaceFileKind::Unknown)
      samples.push_back(entry.path());
  // Guards against an empty or moved directory, for which the loop below would pass without
  // testing anything.
  ASSERT_GE(samples.size(), 20u);
  for (const auto& sample : samples) {
    SCOPED_TRACE(sample.string());
    const auto original = ReadSpaceFile(sample.c_str());
    ASSERT_TRUE(original.has_value());
    ASSERT_EQ(original->exactElements.size(), original->elements.size());
    std::ifstream in(sample);
    std::vector<double> numbers;
    // The loop ends at the first thing that is not a number. Requiring eof afterwards tells a file
    // read to its end from one that stopped at a stray word.
    for (double x; in >> x;) numbers.push_back(x);
    ASSERT_TRUE(in.eof());
    const bool generators = SpaceFileKindFromPath(sample.c_str()) == SpaceFileKind::Generator;
    for (const char* format : {"%.9g", "%.6g", "%.6f"}) {
      SCOPED_TRACE(format);
      std::string text;
      std::vector<double> rewritten;
      char number[64];
      for (std::size_t i = 0; i < numbers.size(); i++) {
        // A generator file opens with its cutoff radius. It is written with 17 significant digits,
        // which bring a double back exactly, so that the counts compared below come from the same
        // radius and differ only if the rounded matrices matter. It also stays out of rewritten,
        // so that matrix n starts at entry 16n there.
        const bool cutoff = generators && i == 0;
        std::snprintf(number, sizeof number, cutoff ? "%.17g" : format, numbers[i]);
        text += number + std::string(i % 4 == 0 ? "\n" : " ");
        if (!cutoff) rewritten.push_back(std::strtod(number, nullptr));
      }
      for (std::size_t i = 0; i + 16 <= rewritten.size(); i += 16) {
        Matrix44d m;
        std::copy(rewritten.begin() + i, rewritten.begin() + i + 16, &m[0][0]);
        EXPECT_TRUE(IsIsometry(m, original->geometry)) << "matrix " << i / 16;
      }
      // The third character of the format is '9' only in "%.9g", whose nine significant digits are
      // enough to tell any two floats apart. The two six-digit forms are tested as isometries
      // above and go no further; just the single-precision text is read back and its elements
      // counted.
      if (format[2] != '9') continue;
      const auto space = ReadSpaceFile(dir_.Write(generators ? "float.gen" : "float.mat", text).c_str());
      ASSERT_TRUE(space.has_value());
      EXPECT_EQ(space->Count(), original->Count());
    }
  }
  ExpectNoBox();
}

// The geometry is the file's own numbers' to tell: a rotation whose corner
// entry single precision rounds to 1 is spherical, in either reader and
// either edition.
TEST_F(ReaderTest, TheGeometryComesFromTheExactEntries) {
  const std::string data = ORVEX_SOURCE_DIR "/tests/space_readers/data/lens_200000_1";
  for (const ReaderEdition& edition : {kOpenGLReaders, kDirect3DReaders}) {
    // Both files are read before the body runs, so one pass covers the enumerating reader and the
    // listing reader under the same edition.
    for (const auto& space : {ReadGeneratorFile((data + ".gen").c_str(), edition),
                              ReadMatrixFile((data + ".mat").c_str(), edition)}) {
      ASSERT_TRUE(space.has_value());
      EXPECT_EQ(space->geometry, Spherical);
    }
  }
  ExpectNoBox();
}

// Two Dehn fillings whose elements lie far enough out that products in
// single precision drift apart: in double precision they come to their
// true counts, and their exact elements written as a matrix file (every
// digit kept) read back as they were.
TEST_F(ReaderTest, DehnFillingsEnumerateToTheirTrueCounts) {
  const std::pair<const char*, int> fillings[] = {{"m003_-10_1", 3945}, {"m003_-9_1", 2681}};
  for (const auto& [name, count] : fillings) {
    SCOPED_TRACE(name);
    const auto space = ReadGeneratorFile(
        (std::string(ORVEX_SOURCE_DIR "/tests/space_readers/data/") + name + ".gen").c_str());
    ASSERT_TRUE(space.has_value());
    EXPECT_EQ(space->geometry, Hyperbolic);
    ASSERT_EQ(space->Count(), count);
    ASSERT_EQ(space->exactElements.size(), space->elements.size());
    std::string text;
    char number[40];
    for (std::size_t i = 0; i < space->elements.size(); i++) {
      // The matrix file holds the elements as the file's frame gives them:
      // the OpenGL edition's z reversal undone.
      Matrix44d m = space->exactElements[i];
      // Negates row 2 and column 2 except their shared corner, which would change sign twice and
      // so stays. The change is its own inverse: an entry m[3][2] of 0.5 is written as -0.5, and
      // ReadMat, using the same edition, turns it back into 0.5. Without this step the comparison
      // below would meet entries of the opposite sign.
      for (int j = 0; j < 4; j++)
        if (j != 2) m[2][j] = -m[2][j], m[j][2] = -m[j][2];
      for (int k = 0; k < 16; k++) {
        // Seventeen significant digits identify a double uniquely, which is what allows the exact
        // comparisons after reading back instead of a tolerance.
        std::snprintf(number, sizeof number, "%.17g%c", m.m[k / 4][k % 4], k % 4 == 3 ? '\n' : ' ');
        text += number;
      }
      // Asks for the identity at index 0 and, just as much, for no second identity later: with
      // products that drift, a near copy of it could be listed again.
      EXPECT_EQ(MatrixIsIdentity(space->elements[i]), i == 0);
      // The single-precision list must be the exact list rounded entry by entry, not the result of
      // separate multiplications in single precision.
      for (int k = 0; k < 16; k++)
        ASSERT_EQ(space->elements[i].data()[k], static_cast<float>(space->exactElements[i].m[k / 4][k % 4]));
    }
    const auto listed = ReadMat(text);
    ASSERT_TRUE(listed.has_value());
    ASSERT_EQ(listed->Count(), count);
    for (int i = 0; i < count; i++)
      for (int k = 0; k < 16; k++) {
        ASSERT_EQ(listed->exactElements[i].m[k / 4][k % 4], space->exactElements[i].m[k / 4][k % 4]);
        ASSERT_EQ(listed->elements[i].data()[k], space->elements[i].data()[k]);
      }
    EXPECT_EQ(listed->parities, space->parities);
  }
  ExpectNoBox();
}

TEST_F(ReaderTest, CutoffAloneGivesTheFlatIdentity) {
  const GeometryKind saved = theGeometry;
  theGeometry = Hyperbolic;  // the reader neither reads nor changes the current geometry
  const auto space = ReadGen("  3.5 \n");
  EXPECT_EQ(theGeometry, Hyperbolic);
  // Put back before the first ASSERT, which would leave the test at once and hand the changed
  // global to the tests that follow.
  theGeometry = saved;
  ASSERT_TRUE(space.has_value());
  ExpectNoBox();
  EXPECT_EQ(space->geometry, Flat);
  ASSERT_EQ(space->Count(), 1);
  EXPECT_EQ(MatrixIsIdentity(space->elements[0]), 1);
  EXPECT_THAT(space->parities, ElementsAre(0));
}

TEST_F(ReaderTest, IdentityAmongFlatGeneratorsIsDroppedAsADuplicate) {
  const double cutoff = 3.0;
  std::vector<Matrix44> generators = CubeTorusGenerators(2.0f);
  const auto plain = ReadGen(SpaceFileText(generators, &cutoff));
  generators.insert(generators.begin() + 1, IdentityMatrix());
  const auto withIdentity = ReadGen(SpaceFileText(generators, &cutoff));
  ASSERT_TRUE(plain && withIdentity);
  ExpectNoBox();
  ASSERT_EQ(withIdentity->Count(), plain->Count());
  // Compared as sets because the extra generator could shift the order of discovery without
  // changing which elements are found. The braces below hold two pointers, so each vector is built
  // from that range of 16 entries.
  std::set<std::vector<float>> a, b;
  for (const Matrix44& m : plain->elements) a.insert({m.data(), m.data() + 16});
  for (const Matrix44& m : withIdentity->elements) b.insert({m.data(), m.data() + 16});
  EXPECT_EQ(a, b);
}

TEST_F(ReaderTest, CloseCandidatesCountOnceAndTheFirstStays) {
  // The second generator lies within 0.001 of the first: it and its
  // inverse are dropped.  A little further apart, both are kept.
  const double cutoff = 1.5;
  auto space = ReadGen(SpaceFileText({Translation(1.0f, 0, 0), Translation(1.0009f, 0, 0)}, &cutoff));
  ASSERT_TRUE(space.has_value());
  // The identity and the translations by 1 and -1. Steps of 2 lie past the cutoff of 1.5, and
  // 1.0009 is only 0.0009 from an element already listed.
  ASSERT_EQ(space->Count(), 3);
  EXPECT_EQ(space->elements[1][3][0], 1.0f);
  EXPECT_EQ(space->elements[2][3][0], -1.0f);
  space = ReadGen(SpaceFileText({Translation(1.0f, 0, 0), Translation(1.0011f, 0, 0)}, &cutoff));
  ASSERT_TRUE(space.has_value());
  // No exact count is asked for, because the two generators combine: 1.0011 - 1 = 0.0011 is itself
  // more than 0.001 from the identity and joins the list, as do further combinations. What matters
  // is that 1.0011 comes in right after the first generator and its inverse.
  ASSERT_GT(space->Count(), 3);
  EXPECT_EQ(space->elements[3][3][0], 1.0011f);
  ExpectNoBox();
}

// A screw motion: a quarter turn in the y-z plane and a step along z.
Matrix44 Screw() {
  Matrix44 g = IdentityMatrix();
  // 0.6 and 0.8 serve as cosine and sine, and 0.36 + 0.64 = 1 keeps the rows at unit length, so
  // the matrix passes as an isometry. The two 0.8 entries have opposite signs, which makes a
  // wrongly signed or transposed result visible.
  g[1][1] = 0.6f, g[1][2] = 0.8f, g[2][1] = -0.8f, g[2][2] = 0.6f;
  g[3][0] = 0.25f, g[3][2] = 3.0f;
  return g;
}

TEST_F(ReaderTest, OpenGLEditionConjugatesByTheZReversal) {
  const double cutoff = 3.5;
  const Matrix44 g = Screw();
  Matrix44 expected = g;
  // Only entries with exactly one index equal to 2 change sign. m[2][2] is negated twice and stays
  // 0.6, and m[3][0] is not touched.
  expected[1][2] = -0.8f, expected[2][1] = 0.8f, expected[3][2] = -3.0f;
  const auto gl = ReadGen(SpaceFileText({g}, &cutoff), kOpenGLReaders);
  const auto gm = ReadMat(SpaceFileText({IdentityMatrix(), g}), kOpenGLReaders);
  ASSERT_TRUE(gl && gm);
  // The identity, g and its inverse. The step of g has length √(0.0625 + 9), about 3.01, within
  // 3.5; that of g twice is (0.5, -2.4, 4.8), about 5.4, and falls outside.
  ASSERT_EQ(gl->Count(), 3);
  for (int i = 0; i < 16; i++) {
    EXPECT_EQ(gl->elements[1].data()[i], expected.data()[i]);
    EXPECT_EQ(gm->elements[1].data()[i], expected.data()[i]);
  }
  const auto d3d = ReadGen(SpaceFileText({g}, &cutoff), kDirect3DReaders);
  ASSERT_TRUE(d3d.has_value());
  ASSERT_EQ(d3d->Count(), 3);
  EXPECT_EQ(d3d->elements[0][3][2], 0.0f);
  bool found = false;
  // Searched for instead of looked up by index, because g and its inverse are equally far from the
  // origin and the sort may put either first. The inverse has -0.8 at m[1][2], so the exact test
  // also tells the two apart.
  for (const Matrix44& m : d3d->elements) found |= MatricesAreClose(m, g) && m[1][2] == 0.8f;
  EXPECT_TRUE(found) << "the Direct3D edition keeps the matrix as read";
  ExpectNoBox();
}

TEST_F(ReaderTest, Direct3DEditionSortsNearestFirstBeforeTheParities) {
  // A glide reflection (distance 3, reversing) and a translation by 1:
  // breadth first finds the glide first, nearest first puts it after the
  // translations by 1 and 2.
  Matrix44 glide = IdentityMatrix();
  glide[2][2] = -1.0f, glide[3][0] = 3.0f;
  const double cutoff = 3.5;
  const std::string text = SpaceFileText({glide, Translation(0, 1.0f, 0)}, &cutoff);
  const auto gl = ReadGen(text, kOpenGLReaders);
  const auto d3d = ReadGen(text, kDirect3DReaders);
  ASSERT_TRUE(gl && d3d);
  ExpectNoBox();
  EXPECT_EQ(gl->elements[1][3][0], 3.0f);
  EXPECT_EQ(gl->parities[1], 1);
  ASSERT_EQ(d3d->Count(), gl->Count());
  float previous = -1.0f;
  for (int i = 0; i < d3d->Count(); i++) {
    const Matrix44& m = d3d->elements[i];
    // The squared length of the step orders flat elements as the length itself does. Starting
    // previous at -1 lets the identity, with key 0, pass.
    const float key = m[3][0] * m[3][0] + m[3][1] * m[3][1] + m[3][2] * m[3][2];
    EXPECT_GE(key, previous) << "element " << i;
    previous = key;
    // The parity is worked out anew from the matrix at the same index, so a sort that moved the
    // matrices but left the parities in their old places would fail here.
    EXPECT_EQ(d3d->parities[i], MatrixDeterminant(m) > 0 ? 0 : 1) << "element " << i;
  }
  EXPECT_EQ(MatrixIsIdentity(d3d->elements[0]), 1);
  // One of the two translations by 1 along y, whose x step is 0. The glide, second in the other
  // edition, would show 3.
  EXPECT_EQ(d3d->elements[1][3][0], 0.0f);
}

TEST_F(ReaderTest, Direct3DMatrixFileSortKeysByGeometry) {
  // The corner entry m[3][3] is the cosine of the distance for these matrices and the hyperbolic
  // cosine for the ones below. The first falls as the distance grows, cos 0.5 being about 0.88 and
  // cos 2 about -0.42, while the second rises, so one sort direction on the corner cannot serve
  // both geometries.
  auto spherical = [](float angle) {
    Matrix44 m;
    MatrixTranslation(m, 0, angle, Spherical);
    return m;
  };
  auto hyperbolic = [](float distance) {
    Matrix44 m;
    MatrixTranslation(m, 1, distance, Hyperbolic);
    return m;
  };
  // A reversing element that has to move from third place to second, which shows whether its
  // parity of 1 moves with it.
  Matrix44 reflected = Translation(0, 0, 1.0f);
  reflected[0][0] = -1.0f;
  struct Case {
    std::vector<Matrix44> matrices;
    GeometryKind geometry;
    std::vector<float> distances;  // the order expected
  };
  const Case cases[] = {
      {{spherical(0), spherical(2.0f), spherical(0.5f), spherical(1.0f)}, Spherical, {0, 0.5f, 1, 2}},
      {{hyperbolic(0), hyperbolic(1.5f), hyperbolic(0.2f), hyperbolic(0.7f)},
       Hyperbolic,
       {0, 0.2f, 0.7f, 1.5f}},
      {{IdentityMatrix(), Translation(3, 0, 0), reflected, Translation(0, -2, 0)}, Flat, {0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    const auto space = ReadMat(SpaceFileText(c.matrices), kDirect3DReaders);
    ASSERT_TRUE(space.has_value());
    EXPECT_EQ(space->geometry, c.geometry);
    ASSERT_EQ(space->Count(), 4);
    for (int i = 0; i < 4; i++) {
      EXPECT_NEAR(DistanceFromOrigin(space->elements[i], c.geometry), c.distances[i], 1e-3)
          << "geometry " << c.geometry << " element " << i;
      EXPECT_EQ(space->parities[i], MatrixDeterminant(space->elements[i]) > 0 ? 0 : 1);
    }
  }
  ExpectNoBox();
}

TEST_F(ReaderTest, MatrixFileGeometryAndTiles) {
  // Isometries whose m[3][3] is 1.5 and 0.5.
  Matrix44 hyperbolic, spherical;
  // acosh and acos undo what the translation does to the corner entry, so the distances are chosen
  // to put exactly the wanted 1.5 and 0.5 there, up to rounding. Above 1 the corner marks a matrix
  // as hyperbolic, below 1 as spherical.
  MatrixTranslation(hyperbolic, 0, std::acosh(1.5), Hyperbolic);
  MatrixTranslation(spherical, 1, std::acos(0.5), Spherical);
  Matrix44 mirror = IdentityMatrix();
  mirror[1][1] = -1.0f;
  struct Case {
    const char* name;
    std::vector<Matrix44> matrices;
    GeometryKind geometry;
    std::vector<int> parities;
  };
  // A leading identity leaves the geometry open and the next matrix settles it; a first matrix
  // that is not flat settles it at once. Since the matrix reader takes the list as it stands,
  // repeated matrices are kept and the count equals that of the file.
  const Case cases[] = {
      {"identity alone", {IdentityMatrix()}, Flat, {0}},
      {"second decides", {IdentityMatrix(), hyperbolic}, Hyperbolic, {0, 0}},
      {"second flat too", {IdentityMatrix(), mirror, Translation(1, 2, 3)}, Flat, {0, 1, 0}},
      {"first not flat decides", {spherical, IdentityMatrix()}, Spherical, {0, 0}},
      {"hyperbolic alone", {hyperbolic}, Hyperbolic, {0}},
      {"repeats stay", {IdentityMatrix(), mirror, mirror}, Flat, {0, 1, 1}},
  };
  for (const Case& c : cases) {
    const auto space = ReadMat(SpaceFileText(c.matrices));
    ASSERT_TRUE(space.has_value()) << c.name;
    EXPECT_EQ(space->geometry, c.geometry) << c.name;
    EXPECT_EQ(space->Count(), static_cast<int>(c.matrices.size())) << c.name;
    EXPECT_EQ(space->parities, c.parities) << c.name;
  }
  ExpectNoBox();
  EXPECT_EQ(backend_->waitCursorCalls, 0);
}

// Neither edition's changes: the matrices as the file lists them.
constexpr ReaderEdition kAsListed{.conjugateZ = false, .sortNearestFirst = false};

// A flat matrix file whose translations, three numbers a matrix, are the
// given text: the numbers that decide nothing about the isometry.
std::string TranslationsFile(const std::vector<std::string>& translations) {
  std::string text;
  // The white space varies on purpose: a tab before the step, then for even matrices a bare line
  // break around the final 1, for odd ones a blank before it and CR LF after. Any finite step
  // makes a flat isometry, so odd-looking numbers can be tried in those three places.
  for (std::size_t i = 0; i < translations.size(); i++)
    text += std::string("1 0 0 0 0 1 0 0 0 0 1 0\t") + translations[i] + (i % 2 ? " 1\r\n" : "\n1\n");
  return text;
}

// The numbers scanf reads from text with %f (or %lf) one after another.
template <typename Real>
std::vector<Real> ScanfNumbers(const std::string& text) {
  std::vector<Real> numbers;
  const char* p = text.c_str();
  Real value;
  int used = 0;
  // %n stores how many characters were consumed and does not add to the return value, so 1 still
  // means that one number was read. Moving p by that amount lets the next number begin directly,
  // even where no blank separates them. The loop ends with 0 at a word or EOF at the end of the
  // text.
  while (std::sscanf(p, std::is_same_v<Real, float> ? "%f%n" : "%lf%n", &value, &used) == 1) {
    numbers.push_back(value);
    p += used;
  }
  return numbers;
}

// The numbers, in both precisions, in the translation entries of a read.
void ExpectTranslations(const SpaceData& space, const std::string& text, const std::string& name) {
  // Both precisions are parsed from the text itself. Rounding the double to a float is not the
  // same: just past a tie, the double can land on the tie and then round to the wrong float.
  const std::vector<float> single = ScanfNumbers<float>(text);
  const std::vector<double> exact = ScanfNumbers<double>(text);
  ASSERT_EQ(single.size(), 3u) << name;
  for (int k = 0; k < 3; k++) {
    // Only the last matrix is looked at, so callers must put the numbers under test there.
    const float got = space.elements.back()[3][k];
    EXPECT_EQ(got, single[k]) << name << " number " << k;
    // Equality treats -0 and 0 as the same number, so the sign is compared separately.
    EXPECT_EQ(std::signbit(got), std::signbit(single[k])) << name << " number " << k;
    EXPECT_EQ(space.exactElements.back()[3][k], exact[k]) << name << " number " << k;
  }
}

// The tokeniser gives every number the values scanf's %f and %lf give it.
TEST_F(ReaderTest, NumbersReadAsScanfReadsThem) {
  // Long runs of zeros push digits and exponents far beyond what fits a double's 17 digits, while
  // the values stay ordinary. "1" and 3000 zeros with e-3000 is 1; "0.", the zeros and 15e3001 is
  // 1.5; 123456789, the zeros and e-3005 is 1234.56789. Dropping digits without adjusting the
  // exponent would give wildly different results.
  const std::string zeros(3000, '0');
  const std::string tie = "1.000000059604644775390625";  // halfway between two floats
  const std::vector<std::string> tokens = {
      "1",
      "-2.5",
      "+.5",
      "5.",
      "1e3",
      "1E-3",
      "-0",
      "0.1",
      "3.4028235e38",
      "1e-50",
      "-7.006e-46",
      "00012.50",
      tie,                // to even in single precision
      tie + zeros + "1",  // just past the tie, beyond any digit kept
      "1" + zeros + "e-3000",
      "0." + zeros + "15e3001",
      "123456789" + zeros + "e-3005",
      "+0e99999999999999999999",
      "-1e-400",  // below double precision as well
      "0.10000000000000000555111512312578270211815834045410156250000001",
  };
  // The fixture holds the tie it claims: read past it, it rounds the other way.
  ASSERT_EQ(ScanfNumbers<float>(tie), std::vector<float>{1.0f});
  // Index 13 is the token just past the tie, so inserting a token before it means changing this
  // number.
  ASSERT_EQ(ScanfNumbers<float>(tokens[13]), std::vector<float>{std::nextafter(1.0f, 2.0f)});
  std::vector<std::string> translations;
  // Groups the tokens by three, one group for each matrix. There are 20 tokens, so the last group
  // starts at 18 and wraps around: tokens 18, 19 and 0.
  for (std::size_t i = 0; i < tokens.size(); i += 3)
    translations.push_back(tokens[i] + " " + tokens[(i + 1) % tokens.size()] + "\n " +
                           tokens[(i + 2) % tokens.size()]);
  // Each round adds one more matrix to the file and checks the last, so a failure points to a
  // particular group. The leading "0 0 0" gives an identity as first matrix, and the growing
  // length makes the checked matrix alternate between the two line endings.
  for (std::size_t i = 0; i < translations.size(); i++) {
    std::vector<std::string> prefix(translations.begin(), translations.begin() + i + 1);
    prefix.insert(prefix.begin(), "0 0 0");
    const auto space = ReadMat(TranslationsFile(prefix), kAsListed);
    ASSERT_TRUE(space.has_value()) << translations[i].substr(0, 60);
    ExpectTranslations(*space, translations[i], translations[i].substr(0, 60));
  }
  ExpectNoBox();
}

// As scanf reads them, numbers need no white space between them where the
// next begins with a sign or a point: fixed-width output writes negative
// numbers so.
TEST_F(ReaderTest, NumbersGluedByTheirSignsReadOneAfterAnother) {
  const std::vector<std::string> glued = {
      "0.000000-2.000000-0.500000", "1-2+3", "1.2.3.4", "1e5-3e-2.5", "-.5-.5-.5", "2.5e+1-1E-1+0",
  };
  for (const std::string& text : glued) {
    const auto space = ReadMat(TranslationsFile({"0 0 0", text}), kAsListed);
    ASSERT_TRUE(space.has_value()) << text;
    ExpectTranslations(*space, text, text);
  }
  ExpectNoBox();
  // A sign that starts the next number right where the reader's buffer of
  // 64 KiB ends or begins.
  for (std::size_t at : {65535u, 65536u, 65537u}) {
    const std::string head = "1 0 0 0 0 1 0 0 0 0 1 0 0.25";
    // The padding leaves room for the four characters of "0.75", so the minus sign falls exactly
    // at index at. Index 65535 is the last byte of the first 64 KiB and 65536 the first byte after
    // it.
    std::string text = head + std::string(at - head.size() - 4, ' ') + "0.75-0.5 1";
    ASSERT_EQ(text.find("-0.5"), at);
    const auto space = ReadMat(text, kAsListed);
    ASSERT_TRUE(space.has_value()) << at;
    EXPECT_EQ(space->elements[0][3][1], 0.75f) << at;
    EXPECT_EQ(space->elements[0][3][2], -0.5f) << at;
  }
  ExpectNoBox();
  // A generator file glued so throughout still reads.
  const auto space = ReadGen("1.5\n1.0 0.0 0.0 0.0\n0.0 1.0 0.0 0.0\n0.0 0.0 1.0 0.0\n0.0 0.0-1.0 1.0\n");
  ASSERT_TRUE(space.has_value());
  // The step of 1 and its inverse lie within 1.5, two steps do not, so with the identity there are
  // three elements. Had "0.0-1.0" been refused or taken as one number, the file would not hold a
  // whole matrix.
  EXPECT_EQ(space->Count(), 3);
  EXPECT_EQ(space->elements[1][3][2], 1.0f) << "the OpenGL edition's z reversal";
  ExpectNoBox();
}

// One file text and the first line of the box it must produce. The name is a string and not a
// pointer because the loops over kNotNumbers use the bad word itself as the name.
struct MessageCase {
  std::string name;
  std::string text;
  std::string message;
};

constexpr const char* kNonNumeric = "File contains non-numeric entries.";
constexpr const char* kTooLarge = "File contains a number too large for a matrix entry.";
constexpr const char* kNot4x4 = "File must contain 4x4 matrices.";
// Past the element limit, the start of the message (the rest estimates).
constexpr const char* kTooManyElements =
    "The group has untold elements within the cutoff radius, more than fit in memory (20,000 at most). Try a "
    "cutoff radius of ";
// The 20,000 in these two messages is the element limit that ReadGen sets by default; change one
// and the other must follow. This message is compared whole, while the one above is only a
// beginning.
constexpr const char* kTooManyTurns =
    "The group has more than 20,000 elements within the cutoff radius. Try a smaller cutoff radius.";

// Every token that is not a whole decimal number, whatever scanf would make of it.
const std::vector<std::string> kNotNumbers = {"nan",
                                              "NaN",
                                              "-nan",
                                              "inf",
                                              "-INF",
                                              "Infinity",
                                              "+infinity",
                                              "0x1p3",
                                              "0X10",
                                              "1e",
                                              "1e+",
                                              "2.5f",
                                              ".",
                                              "+",
                                              "-",
                                              "1e5e5",
                                              "1,5",
                                              "--1",
                                              "e5",
                                              "1.5e-",
                                              "1-e5",
                                              "\xff",
                                              std::string("1\0", 2)};

// A generator (or listed matrix) that is not an isometry of its geometry,
// for each geometry, and isometries written to six digits that are.
std::string IsometryMessage(const char* what, const char* geometry) {
  return std::string("File contains a ") + what + " that is not an isometry of " + geometry + " space.";
}
// The rows of a matrix as a file writes them.
std::string Rows(const char* r0, const char* r1, const char* r2, const char* r3) {
  // Ends with a blank line, so several matrices can be joined with + and still have white space
  // between their numbers.
  return std::string(r0) + "\n" + r1 + "\n" + r2 + "\n" + r3 + "\n\n";
}
// Rows 0 and 1 have the product 0.002 where an isometry needs 0. The corner is 1, so the matrix is
// judged as flat.
const std::string kShear = Rows("1 0 0 0", "0.002 1 0 0", "0 0 1 0", "0 0 0 1");
// The 0.01 in the last column makes the fourth coordinate depend on x; a flat isometry has 0, 0,
// 0, 1 in that column.
const std::string kFlatTilted = Rows("1 0 0 0.01", "0 1 0 0", "0 0 1 0", "0.5 0 0 1");
// The first row has squared length 0.5002² + 0.866025², about 1.0002. The same turn in kFlatTurn
// misses 1 by less than 0.000001, so the pair brackets the tolerance: rounding to six digits
// passes, an error of 0.0002 does not.
const std::string kFlatTurnOff = Rows("0.5002 0.866025 0 0", "-0.866025 0.5 0 0", "0 0 1 0", "1 2 3 1");
const std::string kSphericalScaled = Rows("1.01 0 0 0", "0 1 0 0", "0 0 0.5 0.866025", "0 0 -0.866025 0.5");
// Each row alone looks right, since 2.25 - 1.25 = 1. The fault shows only between rows 1 and 3:
// with the fourth coordinate counted negatively, -1.5 * 1.118034 - 1.118034 * 1.5 is about -3.35,
// while in kHyperbolicBoost the two terms cancel to 0.
const std::string kHyperbolicTurn = Rows("1 0 0 0", "0 1.5 0 1.118034", "0 0 1 0", "0 -1.118034 0 1.5");
const std::string kHyperbolicBoost = Rows("1 0 0 0", "0 1.5 0 1.118034", "0 0 1 0", "0 1.118034 0 1.5");
const std::string kFlatTurn = Rows("0.5 0.866025 0 0", "-0.866025 0.5 0 0", "0 0 1 0", "1 2 3 1");
const std::string kSphericalTurn = Rows("1 0 0 0", "0 1 0 0", "0 0 0.5 0.866025", "0 0 -0.866025 0.5");

TEST_F(ReaderTest, GeneratorFileMessages) {
  const std::string g = kIdentityText;
  Matrix44 hyperbolic;
  MatrixTranslation(hyperbolic, 0, 1.0, Hyperbolic);
  Matrix44 singular = IdentityMatrix();
  // A zero row is no isometry either, so the expected message also fixes an order: a missing
  // inverse is reported as such.
  singular[1][1] = 0.0f;
  const double cutoff = 4.0;
  // Several texts have more than one thing wrong and thereby fix which message wins. "5 1 2 x" has
  // a bad word and a bad count, and the word is named. With 257 matrices the limit is reported
  // even when an x follows, so reading stops there. 3e38 still fits a float while 1e39 does not.
  // An overflowing cutoff, unlike an overflowing entry, is accepted as infinite and runs into the
  // element limit.
  std::vector<MessageCase> cases = {
      {"empty", "", "Couldn't read cutoff radius."},
      {"blank", " \n\t\r\n ", "Couldn't read cutoff radius."},
      {"word first", "radius 5 " + Numbers(16), "Couldn't read cutoff radius."},
      {"nan first", "nan " + Numbers(16), "Couldn't read cutoff radius."},
      {"17 numbers", "5 " + Numbers(17), "File format:  cutoff radius followed by 4x4 generator matrices."},
      {"15 numbers", "5 " + Numbers(15), "File format:  cutoff radius followed by 4x4 generator matrices."},
      {"word at the end", "5 " + Numbers(16) + "x", kNonNumeric},
      {"word in the middle", "5 1 0 0 0 zero " + Numbers(11), kNonNumeric},
      {"non-numeric beats format", "5 1 2 x", kNonNumeric},
      {"identity beside hyperbolic", SpaceFileText({hyperbolic, IdentityMatrix()}, &cutoff),
       "Matrices belong to inconsistent geometries. (Or perhaps the identity was unnecessarily included in "
       "the file.)"},
      {"entry past single precision", "5 1 0 0 0 0 1 0 0 0 0 1 0 3e38 0 1e39 1", kTooLarge},
      {"huge exponent", "5 1 0 0 0 0 1 0 0 0 0 1 0 1e99999999999999999999 0 0 1", kTooLarge},
      {"singular flat generator", SpaceFileText({singular}, &cutoff),
       "File contains a generator that has no inverse."},
      {"too many generators", "1 " + Numbers(16 * 257), "File lists more than 256 generators."},
      {"too many generators, not read to the end", "1 " + Numbers(16 * 257) + "x",
       "File lists more than 256 generators."},
      {"number glued to a word first", "5abc " + Numbers(16), kNonNumeric},
      {"shear", "1 " + kShear, IsometryMessage("generator", "flat")},
      {"flat, moving w", "1 " + kFlatTurn + kFlatTilted, IsometryMessage("generator", "flat")},
      {"flat turn, one entry off by 2e-4", "1 " + kFlatTurnOff, IsometryMessage("generator", "flat")},
      {"spherical, scaled", "1 " + kSphericalScaled, IsometryMessage("generator", "spherical")},
      {"hyperbolic, a boost's sign changed", "1 " + kHyperbolicBoost + kHyperbolicTurn,
       IsometryMessage("generator", "hyperbolic")},
      {"infinite cutoff", "1e999 " + SpaceFileText(CubeTorusGenerators(2.0f)), kTooManyElements},
  };
  // Eight numbers, the word and seven more make 16 tokens, so the count is right and the word is
  // the one thing to complain about. Joining strings keeps the NUL inside the last word.
  for (const std::string& word : kNotNumbers)
    cases.push_back({word, "5 " + Numbers(8) + word + " " + Numbers(7), kNonNumeric});
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Here message is a std::string, so this compares the characters. The estimate that follows
    // the opening is not fixed, hence the check of the beginning alone.
    if (c.message == kTooManyElements)
      ExpectFileErrorStarting(ReadGen(c.text), c.message);
    else
      ExpectFileError(ReadGen(c.text), c.message, "space.gen");
  }
}

TEST_F(ReaderTest, MatrixFileMessages) {
  // The limit used for these cases is 2, which the three-matrix texts exceed and the two-matrix
  // ones just meet. In the mixed pairs the first matrix that is not flat names the geometry, and
  // the second is reported as no isometry of that one, not as a clash of geometries.
  std::vector<MessageCase> cases = {
      {"empty", "", "File is empty."},
      {"blank", "\n \t \n", "File is empty."},
      {"5 numbers", Numbers(5), "File must contain 4x4 matrices."},
      {"a generator file", "5.0\n" + Numbers(16), "File must contain 4x4 matrices."},
      {"word", Numbers(16) + "identity", kNonNumeric},
      {"word before a bad count", "x " + Numbers(3), kNonNumeric},
      {"entry past single precision", Numbers(15) + "-1e39", kTooLarge},
      {"past the limit", Numbers(16 * 3), "File lists more than 2 matrices."},
      {"past the limit, not read to the end", Numbers(16 * 3) + "x", "File lists more than 2 matrices."},
      {"shear", kIdentityText + kShear, IsometryMessage("matrix", "flat")},
      {"spherical, then hyperbolic", kSphericalTurn + kHyperbolicBoost,
       IsometryMessage("matrix", "spherical")},
      {"hyperbolic, then scaled", kHyperbolicBoost + kSphericalScaled,
       IsometryMessage("matrix", "hyperbolic")},
  };
  for (const std::string& word : kNotNumbers)
    cases.push_back({word, Numbers(4) + word + " " + Numbers(11), kNonNumeric});
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectFileError(ReadMat(c.text, kOpenGLReaders, {.maxElements = 2}), c.message, "space.mat");
  }
}

TEST_F(ReaderTest, FilesThatCannotBeOpened) {
  const std::string missing = (dir_.Path() / "missing.gen").string();
  const std::string folder = (dir_.Path() / "folder.gen").string();
  const std::string pipe = (dir_.Path() / "pipe.mat").string();
  // The owner keeps full rights on the folder and may read and write the pipe, so the refusals
  // come from what these paths are and not from missing permission.
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);  // no writer: a blocking open would never return
  // Both readers get each path whatever its suffix, since they are called directly and nothing
  // chooses between them by name.
  for (const std::string& path : {missing, folder, pipe}) {
    SCOPED_TRACE(path);
    const std::string name = std::filesystem::path(path).filename().string();
    ExpectFileError(ReadGeneratorFile(path.c_str()), "Couldn't open file.", name);
    ExpectFileError(ReadMatrixFile(path.c_str()), "Couldn't open file.", name);
  }
  // Without a path there is no name to show, so the box holds the message alone with no second
  // line.
  ReadGeneratorFile(nullptr);
  EXPECT_THAT(backend_->boxes, ElementsAre(platform::RecordedBox{"File Error", "Couldn't open file."}));
}

// The box's second line names the file, and for a number that cannot be
// read its line and the word it stands in, as the file has it.
TEST_F(ReaderTest, FileErrorNamesTheFileAndWhereTheNumberIs) {
  // A word that straddles the end of the reader's first 64 KiB.
  const std::string padding = "5\n" + std::string(65534 - 2 - 2, ' ') + "\n\n";
  struct Case {
    const char* name;
    std::string file;
    std::string text;
    std::string box;
  };
  const Case cases[] = {
      {"a letter O for a 0", "CubeTorus.gen", "5\n1 0 0 0\nO.5 1 0 0\n" + Numbers(8),
       "File contains non-numeric entries.\nCubeTorus.gen, line 3: `O.5` is not a number"},
      {"a word first", "space.gen", "\n\n  radius 5 " + Numbers(16),
       "Couldn't read cutoff radius.\nspace.gen, line 3: `radius` is not a number"},
      {"glued to a number", "space.gen", "5 1 0 2.5f 0 " + Numbers(12),
       "File contains non-numeric entries.\nspace.gen, line 1: `2.5f` is not a number"},
      {"after a sign that starts a number", "space.gen", "5 1-x " + Numbers(14),
       "File contains non-numeric entries.\nspace.gen, line 1: `1-x` is not a number"},
      {"lines ended CR LF", "space.gen", "5\r\n1 0\r\n\r\n0 zero\r\n",
       "File contains non-numeric entries.\nspace.gen, line 4: `zero` is not a number"},
      {"control bytes", "space.gen", "5 1 \001a\177 " + Numbers(14),
       "File contains non-numeric entries.\nspace.gen, line 1: `?a?` is not a number"},
      {"a long word, cut", "space.gen", "5 " + std::string(37, 'a') + "\xc3\xa9\xc3\xa9 ",
       "File contains non-numeric entries.\nspace.gen, line 1: `" + std::string(37, 'a') +
           "\xc3\xa9...` is not a number"},
      {"across the read buffer", "space.gen", padding + "x1x",
       "File contains non-numeric entries.\nspace.gen, line 4: `x1x` is not a number"},
      {"a matrix file", "space.mat", "1 0 0 0\n0 1 0 0\n0 0 1 0\n0 0 0 l\n",
       "File contains non-numeric entries.\nspace.mat, line 4: `l` is not a number"},
      {"an empty file: no line", "space.gen", "", "Couldn't read cutoff radius.\nspace.gen"},
      {"a format message: the file alone", "Torus.gen", "5 " + Numbers(17),
       "File format:  cutoff radius followed by 4x4 generator matrices.\nTorus.gen"},
      {"a matrix file's", "space.mat", Numbers(5), "File must contain 4x4 matrices.\nspace.mat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_.Write(c.file, c.text);
    // The suffix in the case's file name picks the reader, and the same name must appear in the
    // box.
    const auto space =
        c.file.ends_with(".mat") ? ReadMatrixFile(path.c_str()) : ReadGeneratorFile(path.c_str());
    EXPECT_FALSE(space.has_value());
    EXPECT_THAT(backend_->boxes, ElementsAre(platform::RecordedBox{"File Error", c.box}));
    backend_->boxes.clear();
  }
}

// Files no one writes by hand: each gets its message, or reads, and none
// crashes or runs away.
TEST_F(ReaderTest, HostileFiles) {
  std::string garbage;
  // A fixed sequence, so a failure can be repeated. As 7919 is odd, each run of 256 steps passes
  // through every byte value. It begins with 13, a carriage return and so white space, followed by
  // 252, which begins no number; that is why the cutoff is what cannot be read.
  for (int i = 0; i < 4096; i++) garbage += static_cast<char>((i * 7919 + 13) % 256);
  const std::string longDigits(1 << 20, '7');
  Matrix44 rotation1, rotation2;
  MatrixRotation(rotation1, 0, 1.0);
  MatrixRotation(rotation2, 1, 1.0);
  // Turns leave the origin where it is, so even a cutoff of 0 lets all of them in. A smaller
  // radius could not thin them out, and their message accordingly offers no radius.
  const double zero = 0.0;
  struct Case {
    const char* name;
    std::string text;
    const char* genMessage;  // null: the read succeeds
    const char* matMessage;
  };
  // The megabyte of digits is far beyond a double, yet it loads as a cutoff with no generators
  // after it and gives the identity. As an entry it is too large. The matrix reader counts 17
  // numbers in that same file and reports the count instead.
  const Case cases[] = {
      {"binary garbage", garbage, "Couldn't read cutoff radius.", kNonNumeric},
      {"NUL bytes", std::string(64, '\0'), "Couldn't read cutoff radius.", kNonNumeric},
      {"a megabyte of digits", longDigits, nullptr, kNot4x4},
      {"a megabyte of digits as an entry", "1 " + Numbers(15) + longDigits, kTooLarge, kNot4x4},
      {"negative cutoff", "-5 " + SpaceFileText(CubeTorusGenerators(2.0f)), nullptr, kNot4x4},
      {"huge cutoff", "1e300 " + SpaceFileText(CubeTorusGenerators(2.0f)), kTooManyElements, kNot4x4},
      {"dense rotations", SpaceFileText({rotation1, rotation2}, &zero), kTooManyTurns, kNot4x4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto gen = ReadGen(c.text);
    // Both sides are plain pointers here, so this compares addresses. It works because the table
    // stores kTooManyElements itself; a copy of the same text written into a case might not match.
    if (c.genMessage == kTooManyElements)
      ExpectFileErrorStarting(gen, c.genMessage);
    else if (c.genMessage)
      ExpectFileError(gen, c.genMessage, "space.gen");
    else
      EXPECT_TRUE(gen.has_value());
    // The generator result must be checked before this read, because the helper below expects a
    // single box. For the same reason a stray box from a generator read that succeeded would be
    // noticed here.
    const auto mat = ReadMat(c.text);
    if (c.matMessage)
      ExpectFileError(mat, c.matMessage, "space.mat");
    else
      EXPECT_TRUE(mat.has_value());
  }
}

}  // namespace
}  // namespace orvex
