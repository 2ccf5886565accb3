/*
 * Builds lists of group elements as 4x4 matrices for the domain tests. The finite and hyperbolic
 * groups start from a few generators, which are closed under inverses and then enumerated out to a
 * cutoff. The cubic lattice is written out directly, without the enumerator, with the identity
 * first.
 */
#include "tests/space_domain/groups.h"

#include <cmath>

#include "space/readers.h"
#include "tests/support/sample_groups.h"

namespace orvex::testing {
namespace {

constexpr double kGoldenRatio = 1.6180339887498949;

// Every element within cutoff, as the generator reader lists them.
std::vector<Matrix44> Group(const std::vector<Matrix44>& generators, GeometryKind geometry, double cutoff) {
  return EnumerateElements(WithInverses(generators, geometry), cutoff, geometry);
}

}  // namespace

Matrix44 FlatTranslation(double x, double y, double z) {
  Matrix44 m = IdentityMatrix();
  m[3][0] = static_cast<float>(x);
  m[3][1] = static_cast<float>(y);
  m[3][2] = static_cast<float>(z);
  return m;
}

std::vector<Matrix44> CubeTorus(double side, double cutoff) {
  std::vector<Matrix44> elements{IdentityMatrix()};
  // Truncated: side 2 and cutoff 5 give n = 2. The cube of candidates is then trimmed to the ball,
  // so (2,1,1) at 4.90 stays and (2,2,0) at 5.66 goes.
  const int n = static_cast<int>(cutoff / side);
  for (int i = -n; i <= n; i++)
    for (int j = -n; j <= n; j++)
      for (int k = -n; k <= n; k++) {
        // The identity already leads the list.
        if (i == 0 && j == 0 && k == 0) continue;
        if (side * std::sqrt(double(i * i + j * j + k * k)) > cutoff + 1e-9) continue;
        elements.push_back(FlatTranslation(side * i, side * j, side * k));
      }
  return elements;
}

// Spherical distances never exceed pi, so a cutoff of 4.0 takes in the whole finite group.
std::vector<Matrix44> QuaternionGroup() {
  return Group({QuaternionLeftMultiplication(0, 1, 0, 0), QuaternionLeftMultiplication(0, 0, 1, 0)},
               Spherical, 4.0);
}

std::vector<Matrix44> BinaryIcosahedralGroup() {
  const double phi = kGoldenRatio;
  return Group({QuaternionLeftMultiplication(0.5, 0.5, 0.5, 0.5),
                QuaternionLeftMultiplication(phi / 2, 0.5, 0.5 / phi, 0)},
               Spherical, 4.0);
}

// tanh rho is 5^(-1/4), about 0.6687, which makes rho about 0.808.
double RightAngledDodecahedronInradius() {
  // Adjacent faces meet at a right angle when tanh^2 rho = u1.u2 = 1/sqrt 5.
  return std::atanh(std::pow(5.0, -0.25));
}

std::vector<Matrix44> RightAngledDodecahedronGroup(double cutoff) {
  return Group(RightAngledDodecahedronGenerators(), Hyperbolic, cutoff);
}

}  // namespace orvex::testing
