// The matrix kernel: aliasing, the direction conventions of rotations and
// translations, the determinant's sign, the pivoting inverse and the
// tolerance rules.
#include "geometry/matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orvex {
namespace {

// Checks the matrix functions on small matrices whose results are known or can be worked out
// another way, exactly where the same arithmetic must come out and within a tolerance where
// rounding enters. Apply multiplies a row vector in double precision as a reference independent of
// MatrixProduct, and two helpers compare matrices entry by entry. Filled supplies matrices without
// symmetry; its remainder term breaks the even steps between rows, which would otherwise make them
// linearly dependent. The translation test changes the global theGeometry and has to put it back.
Matrix44 Filled(float start, float step) {
  Matrix44 m;
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) m[i][j] = start + step * (4 * i + j) + 0.37f * ((i * 7 + j * 3) % 5);
  return m;
}

// The row vector v times m.
void Apply(const float v[4], const Matrix44& m, double out[4]) {
  // Column j of m gives coordinate j, so the vector {0, 0, 0, 1} comes out as row 3 of m, the row
  // that holds a translation.
  for (int j = 0; j < 4; j++) {
    out[j] = 0.0;
    for (int k = 0; k < 4; k++) out[j] += static_cast<double>(v[k]) * m[k][j];
  }
}

// Exact comparison, except that 0 and -0 count as equal; a NaN entry fails even against itself.
void ExpectEqualMatrices(const Matrix44& a, const Matrix44& b) {
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) EXPECT_EQ(a[i][j], b[i][j]) << "entry " << i << "," << j;
}

void ExpectNearMatrices(const Matrix44& a, const Matrix44& b, double tolerance) {
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) EXPECT_NEAR(a[i][j], b[i][j], tolerance) << "entry " << i << "," << j;
}

TEST(MatrixProduct, RowVectorOrderAndAliasing) {
  const Matrix44 a = Filled(0.5f, 0.25f), b = Filled(-1.0f, 0.125f);
  Matrix44 expected;
  MatrixProduct(expected, a, b);
  // Applying a and then b is a*b on row vectors.
  const float v[4] = {1.0f, -2.0f, 0.5f, 1.0f};
  double va[4], vab[4], direct[4];
  Apply(v, a, va);
  // Apply takes floats, so the intermediate vector is rounded here; the comparison below leaves
  // room for it.
  const float vaf[4] = {static_cast<float>(va[0]), static_cast<float>(va[1]), static_cast<float>(va[2]),
                        static_cast<float>(va[3])};
  Apply(vaf, b, vab);
  Apply(v, expected, direct);
  for (int j = 0; j < 4; j++) EXPECT_NEAR(direct[j], vab[j], 1e-3 * (1.0 + std::fabs(vab[j])));

  // The destination is also a factor here and below: writing entries straight into it would
  // overwrite values that later entries still need.
  Matrix44 left = a;
  MatrixProduct(left, left, b);
  ExpectEqualMatrices(left, expected);
  Matrix44 right = b;
  MatrixProduct(right, a, right);
  ExpectEqualMatrices(right, expected);
  Matrix44 square = a, squared;
  MatrixProduct(squared, a, a);
  MatrixProduct(square, square, square);
  ExpectEqualMatrices(square, squared);
}

TEST(MatrixTranspose, InPlace) {
  Matrix44 m = Filled(1.0f, 1.0f);
  // The call overwrites its own source, so the expected entries must come from a copy.
  const Matrix44 original = m;
  MatrixTranspose(m, m);
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) EXPECT_EQ(m[i][j], original[j][i]);
}

TEST(MatrixRotation, TurnsTheNextAxisTowardsTheOneAfter) {
  struct Case {
    int axis;
    float from[4];
    double to[4];
  };
  const Case cases[] = {
      {0, {0, 1, 0, 1}, {0, 0, 1, 1}},  // y towards z
      {1, {0, 0, 1, 1}, {1, 0, 0, 1}},  // z towards x
      {2, {1, 0, 0, 1}, {0, 1, 0, 1}},  // x towards y
  };
  for (const Case& c : cases) {
    Matrix44 m;
    // M_PI / 2 is not exactly a right angle: its cosine is about 6e-17 instead of 0, so the check
    // below is a near one.
    MatrixRotation(m, c.axis, M_PI / 2);
    double out[4];
    Apply(c.from, m, out);
    for (int j = 0; j < 4; j++)
      EXPECT_NEAR(out[j], c.to[j], 1e-7) << "axis " << c.axis << " coordinate " << j;
  }
}

TEST(MatrixTranslation, SendsTheOriginAlongThePositiveAxis) {
  const double d = 0.7;
  const float origin[4] = {0, 0, 0, 1};
  struct Case {
    GeometryKind geometry;
    double image[4];
  };
  // The images lie at distance d from the origin on the unit 3-sphere, in the flat space w = 1 and
  // on the hyperboloid. The value 7 is none of the kinds listed here, and the origin must then
  // stay where it is.
  const Case cases[] = {
      {Spherical, {0, 0, std::sin(d), std::cos(d)}},
      {Flat, {0, 0, d, 1}},
      {Hyperbolic, {0, 0, std::sinh(d), std::cosh(d)}},
      {static_cast<GeometryKind>(7), {0, 0, 0, 1}},
  };
  // Other code reads the same global. The checks in the loop are EXPECT, which do not leave the
  // test on a failure, so the restoring line at the end is reached.
  const GeometryKind saved = theGeometry;
  for (const Case& c : cases) {
    theGeometry = c.geometry;  // the two-argument form reads the current geometry
    Matrix44 m;
    MatrixTranslation(m, 2, d);
    double out[4];
    Apply(origin, m, out);
    for (int j = 0; j < 4; j++) EXPECT_NEAR(out[j], c.image[j], 1e-6) << "geometry " << c.geometry;
    // An isometry keeps orientation.
    EXPECT_NEAR(MatrixDeterminant(m), 1.0, 1e-6);
  }
  theGeometry = saved;
}

TEST(MatrixDeterminant, SignsOfReflectionsAndPermutations) {
  Matrix44 m = IdentityMatrix();
  EXPECT_EQ(MatrixDeterminant(m), 1.0);
  for (int j = 0; j < 4; j++) m[2][j] = -m[2][j];
  EXPECT_EQ(MatrixDeterminant(m), -1.0);
  // Swapping two rows of the identity, and a cycle of three (even).
  Matrix44 swap = IdentityMatrix(), cycle = IdentityMatrix();
  std::swap(swap.m[0], swap.m[3]);
  std::swap(cycle.m[0], cycle.m[1]);
  std::swap(cycle.m[1], cycle.m[2]);
  EXPECT_EQ(MatrixDeterminant(swap), -1.0);
  EXPECT_EQ(MatrixDeterminant(cycle), 1.0);
  Matrix44 diagonal = IdentityMatrix();
  diagonal[0][0] = 2, diagonal[1][1] = 3, diagonal[2][2] = 0.5f, diagonal[3][3] = -4;
  // 2 * 3 * 0.5 * -4 = -12, and these numbers and their products are exact in binary, so no
  // tolerance is needed.
  EXPECT_EQ(MatrixDeterminant(diagonal), -12.0);
}

TEST(MatrixInverse, PivotsAndInvertsInPlace) {
  // Column 0's largest entry is in row 3, and entry [0][0] is zero: without
  // the row exchange the first pivot would be zero.
  Matrix44 m = IdentityMatrix();
  m[0][0] = 0.0f, m[0][1] = 1.0f, m[1][0] = 0.5f, m[1][1] = 0.0f, m[3][0] = 4.0f, m[3][3] = 2.0f;
  m[2][1] = 3.0f;
  Matrix44 inverse, product;
  ASSERT_TRUE(MatrixInverse(inverse, m));
  MatrixProduct(product, m, inverse);
  ExpectNearMatrices(product, IdentityMatrix(), 1e-6);

  Matrix44 same = m;
  ASSERT_TRUE(MatrixInverse(same, same));
  ExpectEqualMatrices(same, inverse);

  // The inverse of a rotation is its transpose, which gives an expected value that does not come
  // from MatrixInverse.
  Matrix44 rotation, transpose;
  MatrixRotation(rotation, 1, 0.9);
  MatrixTranspose(transpose, rotation);
  ASSERT_TRUE(MatrixInverse(inverse, rotation));
  ExpectNearMatrices(inverse, transpose, 1e-7);
}

TEST(MatrixInverse, SingularMatrixLeavesTheDestination) {
  Matrix44 singular = Filled(1.0f, 0.5f);
  for (int j = 0; j < 4; j++) singular[1][j] = 2.0f * singular[0][j];  // row 1 = 2 * row 0
  Matrix44 dst = Filled(3.0f, 1.0f);
  const Matrix44 before = dst;
  EXPECT_FALSE(MatrixInverse(dst, singular));
  ExpectEqualMatrices(dst, before);
  // Source and destination are one object, so work done in place before the failure is noticed
  // would show here.
  Matrix44 zero{};
  EXPECT_FALSE(MatrixInverse(zero, zero));
  ExpectEqualMatrices(zero, Matrix44{});
}

TEST(HyperbolicArccosine, ClampsBelowOne) {
  EXPECT_EQ(HyperbolicArccosine(1.0), 0.0);
  EXPECT_EQ(HyperbolicArccosine(0.9999), 0.0);
  EXPECT_EQ(HyperbolicArccosine(-3.0), 0.0);
  // NaN compares false with everything, so a plain test for values below 1 would let it through.
  EXPECT_EQ(HyperbolicArccosine(std::numeric_limits<double>::quiet_NaN()), 0.0);
  EXPECT_NEAR(HyperbolicArccosine(std::cosh(2.0)), 2.0, 1e-12);
  // Rounding cosh(6), about 201.7, to float moves it by at most 7.6e-6. The arccosine's slope
  // there is 1 / sinh(6), about 0.005, so the result moves by some 4e-8.
  EXPECT_NEAR(HyperbolicArccosine(static_cast<float>(std::cosh(6.0))), 6.0, 1e-6);
}

TEST(MatrixIdentityTests, ExactAndNear) {
  Matrix44 m = IdentityMatrix();
  EXPECT_EQ(MatrixIsIdentity(m), 1);
  EXPECT_EQ(MatrixIsNearIdentity(m, 0.0), 1);
  // Equal to 0 in value but not in bits: a bytewise comparison would fail here.
  m[2][3] = -0.0f;
  EXPECT_EQ(MatrixIsIdentity(m), 1);
  // The next float above 1, the smallest upward deviation a diagonal entry can have.
  m[1][1] = std::nextafter(1.0f, 2.0f);
  EXPECT_EQ(MatrixIsIdentity(m), 0);

  Matrix44 near = IdentityMatrix();
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++)
      if (i != j) near[i][j] = 0.5e-5f;
  EXPECT_EQ(MatrixIsNearIdentity(near, 1e-5), 1);
  EXPECT_EQ(MatrixIsIdentity(near), 0);
  Matrix44 far = IdentityMatrix();
  far[0][3] = 2e-5f;
  EXPECT_EQ(MatrixIsNearIdentity(far, 1e-5), 0);
  // An entry exactly at the tolerance passes.
  Matrix44 edge = IdentityMatrix();
  edge[3][0] = 0.5f;
  // The deviations are 0.5 at [3][0] and 0.25 at [2][2], both exact in binary. With tolerance 0.5
  // the first lies on the limit; with 0.25 the second does, and the first fails.
  edge[2][2] = 1.25f;
  EXPECT_EQ(MatrixIsNearIdentity(edge, 0.5), 1);
  EXPECT_EQ(MatrixIsNearIdentity(edge, 0.25), 0);
}

}  // namespace
}  // namespace orvex
