// The geometry of the beams: every edge of the Dirichlet domain is drawn as
// one flat quadrilateral that bevels the edge on the inside of the domain,
// 0.02 deep along the two neighbouring edges at each end.  Owns the beam
// inset and theBeamTexCoords.
//
// The arithmetic is written once for either scalar type: the OpenGL editions
// compute in double, the Direct3D edition in float, with the angle and
// HyperbolicArccosine kept in double and cos/sin rounded to the scalar type
// before use (ComputeBeamCorners picks the one the domain was built for).
#pragma once

#include <algorithm>
#include <array>
#include <cmath>

#include "geometry/matrix.h"
#include "space/dirichlet.h"

namespace orvex {

// The beam inset, in the space's own metric (a float constant).
inline constexpr float kBeamInset = 0.02f;

// The (s, t) texture coordinates of corners 0 to 3: s runs 0 to 4 from the
// tail to the tip, t runs 0 to 1 from the right face to the left face.
inline constexpr float theBeamTexCoords[4][2] = {{0, 0}, {0, 1}, {4, 1}, {4, 0}};

template <typename Real>
using Point4 = std::array<Real, 4>;
using BeamPoint = std::array<float, 3>;  // (x/w, y/w, z/w)

template <typename Real>
Real GeometryInnerProduct(const Point4<Real>& x, const Point4<Real>& y, GeometryKind geometry) {
  switch (geometry) {
    case Spherical:
      return x[0] * y[0] + x[1] * y[1] + x[2] * y[2] + x[3] * y[3];
    case Flat: {
      const Real ww = x[3] * y[3];
      return ww != Real(0) ? ww : x[0] * y[0] + x[1] * y[1] + x[2] * y[2];
    }
    case Hyperbolic:
      return x[0] * y[0] + x[1] * y[1] + x[2] * y[2] - x[3] * y[3];
  }
  return Real(0);
}

// x scaled to unit length in the geometry (a flat point to w = 1, a flat
// direction to Euclidean unit length).
template <typename Real>
Point4<Real> GeometryNormalize(const Point4<Real>& x, GeometryKind geometry) {
  const Real length = std::sqrt(std::fabs(GeometryInnerProduct(x, x, geometry)));
  return {x[0] / length, x[1] / length, x[2] / length, x[3] / length};
}

// The point at distance kBeamInset from a on the geodesic towards b (beyond
// b when the segment is shorter), in the chart w = 1.  a and b are
// normalized points.
template <typename Real>
BeamPoint BeamCorner(const Point4<Real>& a, const Point4<Real>& b, GeometryKind geometry) {
  Point4<Real> sum, difference;
  for (int i = 0; i < 4; i++) {
    sum[i] = a[i] + b[i];
    difference[i] = b[i] - a[i];
  }
  const Point4<Real> s = GeometryNormalize(sum, geometry);
  const Point4<Real> d = GeometryNormalize(difference, geometry);
  const double inset = kBeamInset;

  Point4<Real> p{};
  switch (geometry) {
    case Spherical: {
      // Rounding can take the inner product of two unit vectors just past
      // 1 (a very short edge, or float arithmetic); arccos is then clamped.
      const double cosine = std::clamp(static_cast<double>(GeometryInnerProduct(a, s, geometry)), -1.0, 1.0);
      const double theta = std::acos(cosine) - inset;
      const Real c = static_cast<Real>(std::cos(theta)), sn = static_cast<Real>(std::sin(theta));
      for (int i = 0; i < 4; i++) p[i] = c * s[i] - sn * d[i];
      break;
    }
    case Flat: {
      const Real step = static_cast<Real>(kBeamInset);
      for (int i = 0; i < 4; i++) p[i] = a[i] + step * d[i];
      break;
    }
    case Hyperbolic: {
      const double theta =
          HyperbolicArccosine(-static_cast<double>(GeometryInnerProduct(a, s, geometry))) - inset;
      const Real c = static_cast<Real>(std::cosh(theta)), sn = static_cast<Real>(std::sinh(theta));
      for (int i = 0; i < 4; i++) p[i] = c * s[i] - sn * d[i];
      break;
    }
  }
  return {static_cast<float>(p[0] / p[3]), static_cast<float>(p[1] / p[3]), static_cast<float>(p[2] / p[3])};
}

// The four corners of one edge's beam.  normalizedOf(vertex) gives the
// vertex's normalized position as a Point4<Real>.
template <typename Real, typename NormalizedOf>
std::array<BeamPoint, 4> EdgeBeamCorners(const DomainEdge& edge, GeometryKind geometry,
                                         NormalizedOf&& normalizedOf) {
  // The end of neighbour n that is not v (v itself for a missing neighbour).
  auto far = [](const DomainEdge* n, const DomainVertex* v) -> const DomainVertex* {
    if (!n) return v;
    return n->v[tail] != v ? n->v[tail] : n->v[tip];
  };
  const DomainVertex* t = edge.v[tail];
  const DomainVertex* h = edge.v[tip];
  const Point4<Real> tn = normalizedOf(t), hn = normalizedOf(h);
  return {BeamCorner<Real>(tn, normalizedOf(far(edge.e[tail][right], t)), geometry),
          BeamCorner<Real>(tn, normalizedOf(far(edge.e[tail][left], t)), geometry),
          BeamCorner<Real>(hn, normalizedOf(far(edge.e[tip][left], h)), geometry),
          BeamCorner<Real>(hn, normalizedOf(far(edge.e[tip][right], h)), geometry)};
}

// Fills every vertex's normalized position and every edge's corners, in
// double or in float arithmetic.
void ComputeBeamCorners(DomainPolyhedron& polyhedron, GeometryKind geometry,
                        BeamPrecision precision = BeamPrecision::Double);

// The largest |(x, y, z)| of any beam corner, in the chart w = 1: the radius
// of a ball about the origin that holds every beam of a tile.  0 without a
// polyhedron; not finite when a corner is not.
double BeamRadius(const DirichletDomain& domain);

}  // namespace orvex
