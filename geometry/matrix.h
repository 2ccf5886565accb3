// The 4x4 matrix kernel: the matrix type, the three geometries and the
// handful of operations everything else rests on.  Owns theGeometry.
//
// Matrices act on row vectors: a point v maps to v*M, applying A and then B
// is A*B, and the image of the origin (0,0,0,1) is row 3.  Entries are single
// precision; determinants, the inside of the inverse, angles and distances
// are double precision.
#pragma once

namespace orvex {

struct Matrix44 {
  float m[4][4];

  float (&operator[](int row))[4] { return m[row]; }
  const float (&operator[](int row) const)[4] { return m[row]; }
  float* data() { return &m[0][0]; }
  const float* data() const { return &m[0][0]; }
};
static_assert(sizeof(Matrix44) == 16 * sizeof(float), "Matrix44 is 16 packed floats");

// A group element as the file gives it, in double precision: what the
// enumeration multiplies and the Dirichlet domain is built from.  Matrix44
// is this rounded to single precision.
struct Matrix44d {
  double m[4][4];

  double (&operator[](int row))[4] { return m[row]; }
  const double (&operator[](int row) const)[4] { return m[row]; }
};

// Each entry rounded to single precision / widened to double precision.
Matrix44 RoundedMatrix(const Matrix44d& m);
Matrix44d WidenedMatrix(const Matrix44& m);

// An int with three named values; any other value is possible and makes
// MatrixTranslation yield the identity.
enum GeometryKind : int { Spherical = 0, Flat = 1, Hyperbolic = 2 };

// The geometry of the current space (initially Flat).
extern GeometryKind theGeometry;

void MatrixIdentity(Matrix44& m);
// result := a*b; result may alias a or b.
void MatrixProduct(Matrix44& result, const Matrix44& a, const Matrix44& b);
// result := row `row` of a*b, computed exactly as MatrixProduct computes it.
void MatrixProductRow(float (&result)[4], const Matrix44& a, int row, const Matrix44& b);
// dst := transpose(src); dst may alias src.
void MatrixTranspose(Matrix44& dst, const Matrix44& src);
// Rotation turning coordinate (axis+1)%3 towards (axis+2)%3 by angle radians.
void MatrixRotation(Matrix44& m, int axis, double angle);
// Translation of the origin by distance along the positive axis, in theGeometry.
void MatrixTranslation(Matrix44& m, int axis, double distance);
// The same in an explicit geometry.
void MatrixTranslation(Matrix44& m, int axis, double distance, GeometryKind geometry);
double MatrixDeterminant(const Matrix44& m);
// dst := inverse(src) by Gauss-Jordan elimination with partial pivoting;
// dst may alias src.  A singular src (a zero pivot) leaves dst unchanged
// and returns false; otherwise returns true.
bool MatrixInverse(Matrix44& dst, const Matrix44& src);
int MatrixIsIdentity(const Matrix44& m);
// True when no entry is infinite or not a number.
bool MatrixIsFinite(const Matrix44& m);
int MatrixIsNearIdentity(const Matrix44& m, double tolerance);
double HyperbolicArccosine(double x);

// Convenience for value-style code.
Matrix44 IdentityMatrix();

}  // namespace orvex
