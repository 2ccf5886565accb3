/*
 * Builds, multiplies, inverts and compares the 4x4 matrices that act on row vectors. The product,
 * transpose and inverse collect their result in local storage and write the destination last, so a
 * matrix can be both input and output. Rotations and translations start from the identity and
 * overwrite the entries of a single coordinate plane. The shorter MatrixTranslation reads the
 * shared theGeometry, so its result depends on the geometry set at the time of the call.
 */
#include "geometry/matrix.h"

#include <cmath>
#include <utility>

namespace orvex {

GeometryKind theGeometry = Flat;

void MatrixIdentity(Matrix44& m) {
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) m[i][j] = (i == j) ? 1.0f : 0.0f;
}

Matrix44 IdentityMatrix() {
  Matrix44 m;
  MatrixIdentity(m);
  return m;
}

// The sums go to t first because result may be a row of a or b that later columns still read.
void MatrixProductRow(float (&result)[4], const Matrix44& a, int row, const Matrix44& b) {
  float t[4];
  for (int j = 0; j < 4; j++) {
    float sum = 0.0f;
    for (int k = 0; k < 4; k++) sum += a[row][k] * b[k][j];
    t[j] = sum;
  }
  for (int j = 0; j < 4; j++) result[j] = t[j];
}

void MatrixProduct(Matrix44& result, const Matrix44& a, const Matrix44& b) {
  Matrix44 t;
  for (int i = 0; i < 4; i++) MatrixProductRow(t[i], a, i, b);
  result = t;
}

void MatrixTranspose(Matrix44& dst, const Matrix44& src) {
  Matrix44 t;
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) t[i][j] = src[j][i];
  dst = t;
}

void MatrixRotation(Matrix44& m, int axis, double angle) {
  MatrixIdentity(m);
  // The two coordinates after axis, cyclically: axis 2 gives p = 0 and q = 1, so (1,0,0,0) maps to
  // (cos, sin, 0, 0). The axis must be 0, 1 or 2.
  const int p = (axis + 1) % 3, q = (axis + 2) % 3;
  const float c = static_cast<float>(std::cos(angle));
  const float s = static_cast<float>(std::sin(angle));
  m[p][p] = c;
  m[p][q] = s;
  m[q][p] = -s;
  m[q][q] = c;
}

void MatrixTranslation(Matrix44& m, int axis, double d, GeometryKind geometry) {
  MatrixIdentity(m);
  const int a = axis;
  // In each geometry row 3, the image of the origin, lands at distance d along the axis: for d = 0
  // all three cases leave the identity.
  switch (geometry) {
    case Spherical:
      m[a][a] = static_cast<float>(std::cos(d));
      m[3][3] = static_cast<float>(std::cos(d));
      m[a][3] = static_cast<float>(-std::sin(d));
      m[3][a] = static_cast<float>(std::sin(d));
      break;
    case Flat:
      m[3][a] = static_cast<float>(d);
      break;
    case Hyperbolic:
      m[a][a] = static_cast<float>(std::cosh(d));
      m[3][3] = static_cast<float>(std::cosh(d));
      m[a][3] = static_cast<float>(std::sinh(d));
      m[3][a] = static_cast<float>(std::sinh(d));
      break;
    default:
      break;
  }
}

void MatrixTranslation(Matrix44& m, int axis, double distance) {
  MatrixTranslation(m, axis, distance, theGeometry);
}

double MatrixDeterminant(const Matrix44& m) {
  // Full expansion over the 24 permutations of (0,1,2,3).
  double sum = 0.0;
  int p[4] = {0, 1, 2, 3};
  // Heap-free enumeration in lexicographic order with parity tracking.
  for (int a = 0; a < 4; a++)
    for (int b = 0; b < 4; b++) {
      if (b == a) continue;
      for (int c = 0; c < 4; c++) {
        if (c == a || c == b) continue;
        // The four indices add up to 0+1+2+3 = 6, so the last one is what remains: a = 0, b = 2, c
        // = 1 leaves d = 3.
        const int d = 6 - a - b - c;
        p[0] = a, p[1] = b, p[2] = c, p[3] = d;
        int inversions = 0;
        for (int i = 0; i < 4; i++)
          for (int j = i + 1; j < 4; j++)
            if (p[i] > p[j]) inversions++;
        const double term = static_cast<double>(m[0][a]) * m[1][b] * m[2][c] * m[3][d];
        // An odd number of inversions makes the permutation odd: (0,2,1,3) has one, 2 before 1, so
        // its term is subtracted.
        sum += (inversions % 2) ? -term : term;
      }
    }
  return sum;
}

bool MatrixInverse(Matrix44& dst, const Matrix44& src) {
  double store[4][8];
  double* row[4];
  for (int i = 0; i < 4; i++) {
    for (int j = 0; j < 4; j++) {
      store[i][j] = src[i][j];
      store[i][j + 4] = (i == j) ? 1.0 : 0.0;
    }
    row[i] = store[i];
  }
  for (int c = 0; c < 4; c++) {
    // Brings the largest remaining entry of the column to the pivot place. Only the row pointers
    // are swapped, so store itself is not reordered.
    for (int r = c + 1; r < 4; r++)
      if (std::fabs(row[r][c]) > std::fabs(row[c][c])) std::swap(row[r], row[c]);
    const double pivot = row[c][c];
    // A zero (or non-finite) pivot means the matrix is singular: keep dst.
    if (pivot == 0.0 || !std::isfinite(pivot)) return false;
    const double f = 1.0 / pivot;
    for (int j = c; j < 8; j++) row[c][j] *= f;
    for (int r = c + 1; r < 4; r++) {
      const double g = row[r][c];
      for (int j = c; j < 8; j++) row[r][j] -= g * row[c][j];
    }
  }
  for (int c = 3; c >= 0; c--)
    for (int r = c - 1; r >= 0; r--) {
      const double g = row[r][c];
      // The left half is not read again, so only the right half, which becomes the inverse, is
      // updated.
      for (int j = 4; j < 8; j++) row[r][j] -= g * row[c][j];
    }
  // Written after every pivot has passed, so a failure leaves dst as it was.
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) dst[i][j] = static_cast<float>(row[i][j + 4]);
  return true;
}

bool MatrixIsFinite(const Matrix44& m) {
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++)
      if (!std::isfinite(m[i][j])) return false;
  return true;
}

int MatrixIsIdentity(const Matrix44& m) {
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++)
      if (static_cast<double>(m[i][j]) != (i == j ? 1.0 : 0.0)) return 0;
  return 1;
}

int MatrixIsNearIdentity(const Matrix44& m, double tolerance) {
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++)
      if (std::fabs(static_cast<double>(m[i][j]) - (i == j ? 1.0 : 0.0)) > tolerance) return 0;
  return 1;
}

double HyperbolicArccosine(double x) {
  // An argument that rounding has pushed just below 1 gives 0 instead of a NaN from the square
  // root.
  if (x >= 1.0) return std::log(x + std::sqrt(x * x - 1.0));
  return 0.0;
}

Matrix44 RoundedMatrix(const Matrix44d& m) {
  Matrix44 r;
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) r.m[i][j] = static_cast<float>(m.m[i][j]);
  return r;
}

Matrix44d WidenedMatrix(const Matrix44& m) {
  Matrix44d r;
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) r.m[i][j] = m.m[i][j];
  return r;
}

}  // namespace orvex
