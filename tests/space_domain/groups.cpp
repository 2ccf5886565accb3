#include "tests/space_domain/groups.h"

#include <array>
#include <cmath>
#include <deque>

namespace orvex::testing {
namespace {

using Quaternion = std::array<double, 4>;  // (w, x, y, z)

Quaternion Multiply(const Quaternion& a, const Quaternion& b) {
  return {a[0] * b[0] - a[1] * b[1] - a[2] * b[2] - a[3] * b[3],
          a[0] * b[1] + a[1] * b[0] + a[2] * b[3] - a[3] * b[2],
          a[0] * b[2] - a[1] * b[3] + a[2] * b[0] + a[3] * b[1],
          a[0] * b[3] + a[1] * b[2] - a[2] * b[1] + a[3] * b[0]};
}

bool Near(const Matrix44& a, const Matrix44& b) {
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++)
      if (std::fabs(a[i][j] - b[i][j]) > 1e-4) return false;
  return true;
}

constexpr double kGoldenRatio = 1.6180339887498949;

}  // namespace

Matrix44 FlatTranslation(double x, double y, double z) {
  Matrix44 m = IdentityMatrix();
  m[3][0] = static_cast<float>(x);
  m[3][1] = static_cast<float>(y);
  m[3][2] = static_cast<float>(z);
  return m;
}

Matrix44 QuaternionLeftMultiplication(double w, double x, double y, double z) {
  const Quaternion h{w, x, y, z};
  // Row r is the image of basis vector r: i, j, k and 1.
  const Quaternion basis[4] = {{0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}, {1, 0, 0, 0}};
  Matrix44 m;
  for (int r = 0; r < 4; r++) {
    const Quaternion q = Multiply(h, basis[r]);
    m[r][0] = static_cast<float>(q[1]);
    m[r][1] = static_cast<float>(q[2]);
    m[r][2] = static_cast<float>(q[3]);
    m[r][3] = static_cast<float>(q[0]);
  }
  return m;
}

Matrix44 HyperbolicReflection(const double u[3], double rho) {
  // x -> x - 2<x, n> n with the unit spacelike normal n = (u cosh rho, sinh rho).
  const double n[4] = {u[0] * std::cosh(rho), u[1] * std::cosh(rho), u[2] * std::cosh(rho), std::sinh(rho)};
  Matrix44 m;
  for (int r = 0; r < 4; r++) {
    const double inner = r < 3 ? n[r] : -n[3];  // <e_r, n>
    for (int c = 0; c < 4; c++) m[r][c] = static_cast<float>((r == c ? 1.0 : 0.0) - 2 * inner * n[c]);
  }
  return m;
}

double OriginDistance(const Matrix44& g, GeometryKind geometry) {
  const double w = g[3][3];
  switch (geometry) {
    case Spherical:
      return std::acos(std::fmax(-1.0, std::fmin(1.0, w)));
    case Flat:
      return std::sqrt(double(g[3][0]) * g[3][0] + double(g[3][1]) * g[3][1] + double(g[3][2]) * g[3][2]);
    case Hyperbolic:
      return HyperbolicArccosine(w);
  }
  return 0;
}

std::vector<Matrix44> Enumerate(const std::vector<Matrix44>& generators, GeometryKind geometry, double cutoff,
                                std::size_t limit) {
  std::vector<Matrix44> elements{IdentityMatrix()};
  std::deque<std::size_t> frontier{0};
  while (!frontier.empty() && elements.size() < limit) {
    const Matrix44 element = elements[frontier.front()];
    frontier.pop_front();
    for (const Matrix44& generator : generators) {
      Matrix44 product;
      MatrixProduct(product, element, generator);
      if (OriginDistance(product, geometry) > cutoff + 1e-6) continue;
      bool known = false;
      for (const Matrix44& e : elements) known = known || Near(e, product);
      if (known) continue;
      elements.push_back(product);
      frontier.push_back(elements.size() - 1);
      if (elements.size() >= limit) break;
    }
  }
  return elements;
}

std::vector<Matrix44> CubeTorus(double side, double cutoff) {
  std::vector<Matrix44> elements{IdentityMatrix()};
  const int n = static_cast<int>(cutoff / side);
  for (int i = -n; i <= n; i++)
    for (int j = -n; j <= n; j++)
      for (int k = -n; k <= n; k++) {
        if (i == 0 && j == 0 && k == 0) continue;
        if (side * std::sqrt(double(i * i + j * j + k * k)) > cutoff + 1e-9) continue;
        elements.push_back(FlatTranslation(side * i, side * j, side * k));
      }
  return elements;
}

std::vector<Matrix44> QuaternionGroup() {
  return Enumerate({QuaternionLeftMultiplication(0, 1, 0, 0), QuaternionLeftMultiplication(0, 0, 1, 0)},
                   Spherical, 4.0);
}

std::vector<Matrix44> BinaryIcosahedralGroup() {
  const double phi = kGoldenRatio;
  return Enumerate({QuaternionLeftMultiplication(0.5, 0.5, 0.5, 0.5),
                    QuaternionLeftMultiplication(phi / 2, 0.5, 0.5 / phi, 0)},
                   Spherical, 4.0);
}

std::vector<std::vector<double>> DodecahedronFaceNormals() {
  std::vector<std::vector<double>> normals;
  const double length = std::sqrt(1 + kGoldenRatio * kGoldenRatio);
  for (double a : {-1.0, 1.0})
    for (double b : {-kGoldenRatio, kGoldenRatio}) {
      normals.push_back({0, a / length, b / length});
      normals.push_back({a / length, b / length, 0});
      normals.push_back({b / length, 0, a / length});
    }
  return normals;
}

double RightAngledDodecahedronInradius() {
  // Adjacent faces meet at a right angle when tanh^2 rho = u1.u2 = 1/sqrt 5.
  return std::atanh(std::pow(5.0, -0.25));
}

std::vector<Matrix44> RightAngledDodecahedronGroup(double cutoff) {
  std::vector<Matrix44> generators;
  for (const std::vector<double>& u : DodecahedronFaceNormals())
    generators.push_back(HyperbolicReflection(u.data(), RightAngledDodecahedronInradius()));
  return Enumerate(generators, Hyperbolic, cutoff);
}

}  // namespace orvex::testing
