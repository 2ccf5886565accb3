/*
 * Computes the beam corners of each edge in single or double precision, and the greatest distance
 * of a corner from the origin. The vertices are normalized in a first pass because the edge pass
 * builds its corners from the stored results. BeamRadius only reads the stored corners, so they
 * must be filled before it is called.
 */
#include "space/beams.h"

namespace orvex {

namespace {

template <typename Real>
void ComputeCorners(DomainPolyhedron& polyhedron, GeometryKind geometry) {
  for (DomainVertex* v = polyhedron.vertexListBegin.next; v != &polyhedron.vertexListEnd; v = v->next) {
    // Narrowing before the normalization means the single-precision run starts from float values.
    const Point4<Real> position{static_cast<Real>(v->position[0]), static_cast<Real>(v->position[1]),
                                static_cast<Real>(v->position[2]), static_cast<Real>(v->position[3])};
    const Point4<Real> normalized = GeometryNormalize(position, geometry);
    std::copy(normalized.begin(), normalized.end(), v->normalized);
  }
  // A float held in the double field is given back exactly.
  auto normalizedOf = [](const DomainVertex* v) {
    return Point4<Real>{static_cast<Real>(v->normalized[0]), static_cast<Real>(v->normalized[1]),
                        static_cast<Real>(v->normalized[2]), static_cast<Real>(v->normalized[3])};
  };
  for (DomainEdge* e = polyhedron.edgeListBegin.next; e != &polyhedron.edgeListEnd; e = e->next) {
    const std::array<BeamPoint, 4> corners = EdgeBeamCorners<Real>(*e, geometry, normalizedOf);
    for (int i = 0; i < 4; i++)
      for (int j = 0; j < 3; j++) e->corner[i][j] = corners[i][j];
  }
}

}  // namespace

void ComputeBeamCorners(DomainPolyhedron& polyhedron, GeometryKind geometry, BeamPrecision precision) {
  if (precision == BeamPrecision::Single)
    ComputeCorners<float>(polyhedron, geometry);
  else
    ComputeCorners<double>(polyhedron, geometry);
}

double BeamRadius(const DirichletDomain& domain) {
  const DomainPolyhedron* polyhedron = domain.Polyhedron();
  // Without a polyhedron the radius is 0.
  if (!polyhedron) return 0;
  double radius = 0;
  for (const DomainEdge* e = polyhedron->edgeListBegin.next; e != &polyhedron->edgeListEnd; e = e->next)
    for (const auto& c : e->corner) {
      const double length = std::sqrt(double(c[0]) * c[0] + double(c[1]) * c[1] + double(c[2]) * c[2]);
      // std::max(radius, NaN) would keep radius, as comparisons with NaN are false, so a NaN is
      // returned at once rather than lost.
      if (std::isnan(length)) return length;
      radius = std::max(radius, length);
    }
  return radius;
}

}  // namespace orvex
