// Groups whose elements the reader, enumeration and domain tests and the
// benchmarks know: the flat cube torus, unit quaternions acting on the
// 3-sphere, and the reflection group of the right-angled regular
// hyperbolic dodecahedron.  Each comes as its generators alone (as
// a generator file lists them) or with their inverses interleaved (as the
// enumeration takes them).
#pragma once

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "geometry/matrix.h"
#include "space/readers.h"

namespace orvex::testing {

// Left multiplication by the quaternion w + xi + yj + zk scaled to unit
// length, acting on the 3-sphere's row vectors (x, y, z, w): row r is q
// times the r-th unit (i, j, k, 1), so the image of the origin is q.
inline Matrix44 QuaternionLeftMultiplication(double w, double x, double y, double z) {
  const double length = std::sqrt(w * w + x * x + y * y + z * z);
  w /= length, x /= length, y /= length, z /= length;
  const double rows[4][4] = {{w, z, -y, -x}, {-z, w, x, -y}, {y, -x, w, -z}, {x, y, z, w}};
  Matrix44 m;
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) m[i][j] = static_cast<float>(rows[i][j]);
  return m;
}

// Translations by side along x, y and z.
inline std::vector<Matrix44> CubeTorusGenerators(float side) {
  std::vector<Matrix44> generators;
  for (int axis = 0; axis < 3; axis++) {
    Matrix44 g = IdentityMatrix();
    g[3][axis] = side;
    generators.push_back(g);
  }
  return generators;
}

// The reflections in the twelve faces of the regular dodecahedron centred
// at the origin whose dihedral angles are right angles.  A face's unit
// normal u points at a vertex of the dual icosahedron, and the face lies at
// the distance r with tanh(r)^2 = u.u' for adjacent faces (1/sqrt 5), where
// the planes' unit normals n = (cosh(r) u, sinh(r)) are Minkowski-orthogonal.
// The reflection is v -> v - 2<v, n> n with <a, b> = a.b - a3*b3.
inline std::vector<Matrix44> RightAngledDodecahedronGenerators() {
  const double phi = (1.0 + std::sqrt(5.0)) / 2.0;
  const double r = std::atanh(std::pow(5.0, -0.25));
  std::vector<Matrix44> generators;
  for (int cycle = 0; cycle < 3; cycle++)
    for (int s1 = -1; s1 <= 1; s1 += 2)
      for (int s2 = -1; s2 <= 1; s2 += 2) {
        double u[3] = {0.0, 0.0, 0.0};
        u[(cycle + 1) % 3] = s1;
        u[(cycle + 2) % 3] = s2 * phi;
        const double length = std::sqrt(1.0 + phi * phi);
        const double n[4] = {std::cosh(r) * u[0] / length, std::cosh(r) * u[1] / length,
                             std::cosh(r) * u[2] / length, std::sinh(r)};
        const double jn[4] = {n[0], n[1], n[2], -n[3]};
        Matrix44 g;
        for (int i = 0; i < 4; i++)
          for (int j = 0; j < 4; j++) g[i][j] = static_cast<float>((i == j ? 1.0 : 0.0) - 2.0 * jn[i] * n[j]);
        generators.push_back(g);
      }
  return generators;
}

// Generator i at 2i, its inverse at 2i+1.
inline std::vector<Matrix44> WithInverses(const std::vector<Matrix44>& generators, GeometryKind geometry) {
  std::vector<Matrix44> all;
  for (const Matrix44& g : generators) {
    Matrix44 inverse;
    GeneratorInverse(inverse, g, geometry);
    all.push_back(g);
    all.push_back(inverse);
  }
  return all;
}

// The text of a file of numbers: an optional leading number (a generator
// file's cutoff radius) and then the matrices row by row, one row a line.
inline std::string SpaceFileText(const std::vector<Matrix44>& matrices, const double* cutoff = nullptr) {
  std::string text;
  char number[40];
  if (cutoff) {
    std::snprintf(number, sizeof number, "%.17g\n", *cutoff);
    text += number;
  }
  for (const Matrix44& m : matrices) {
    text += '\n';
    for (int i = 0; i < 4; i++) {
      for (int j = 0; j < 4; j++) {
        std::snprintf(number, sizeof number, j ? " %.9g" : "%.9g", m[i][j]);
        text += number;
      }
      text += '\n';
    }
  }
  return text;
}

}  // namespace orvex::testing
