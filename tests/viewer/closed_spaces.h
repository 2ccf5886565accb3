// Closed spaces to fly through: generator files of the flat cube torus, two
// spherical groups acting by left multiplication of unit quaternions, the
// right-angled hyperbolic dodecahedron's reflections, and a flat space with
// a glide reflection (not orientable).
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "geometry/matrix.h"
#include "tests/support/sample_groups.h"

namespace orvex::testing {

// Left multiplication p -> q p on quaternions x i + y j + z k + w, as a
// matrix acting on row vectors (x, y, z, w).
inline Matrix44 LeftMultiplication(double qx, double qy, double qz, double qw) {
  // Row r is q times the r-th basis quaternion (i, j, k, 1).
  const double basis[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  Matrix44 m;
  for (int r = 0; r < 4; r++) {
    const double px = basis[r][0], py = basis[r][1], pz = basis[r][2], pw = basis[r][3];
    m[r][0] = static_cast<float>(qw * px + qx * pw + qy * pz - qz * py);
    m[r][1] = static_cast<float>(qw * py + qy * pw + qz * px - qx * pz);
    m[r][2] = static_cast<float>(qw * pz + qz * pw + qx * py - qy * px);
    m[r][3] = static_cast<float>(qw * pw - qx * px - qy * py - qz * pz);
  }
  return m;
}

struct ClosedSpace {
  const char* name;
  GeometryKind geometry;
  std::string generatorFile;  // the text of a *.gen file
  int elements;               // how many the reader lists
};

inline std::vector<ClosedSpace> ClosedSpaces() {
  const double phi = (1.0 + std::sqrt(5.0)) / 2.0;
  const double four = 4.0, pi = 3.2, dodecahedron = 3.0;
  const double three = 3.0;
  Matrix44 glide = IdentityMatrix();
  glide[0][0] = -1.0f;
  glide[3][2] = 2.0f;
  std::vector<Matrix44> glideGenerators = CubeTorusGenerators(2.0f);
  glideGenerators[2] = glide;
  return {
      {"cube torus", Flat, SpaceFileText(CubeTorusGenerators(2.0f), &four), 0},
      {"quaternion group", Spherical,
       SpaceFileText({LeftMultiplication(1, 0, 0, 0), LeftMultiplication(0, 1, 0, 0)}, &pi), 8},
      {"binary icosahedral group", Spherical,
       SpaceFileText({LeftMultiplication(0.5, 0.5, 0.5, 0.5), LeftMultiplication(0.5 / phi, 0.5, 0, phi / 2)},
                     &pi),
       120},
      {"right-angled dodecahedron", Hyperbolic,
       SpaceFileText(RightAngledDodecahedronGenerators(), &dodecahedron), 0},
      {"glide space", Flat, SpaceFileText(glideGenerators, &three), 0},
  };
}

}  // namespace orvex::testing
