#include "space/beams.h"

namespace orvex {

void ComputeBeamCorners(DomainPolyhedron& polyhedron, GeometryKind geometry) {
  for (DomainVertex* v = polyhedron.vertexListBegin.next; v != &polyhedron.vertexListEnd; v = v->next) {
    const Point4<double> normalized = GeometryNormalize(
        Point4<double>{v->position[0], v->position[1], v->position[2], v->position[3]}, geometry);
    std::copy(normalized.begin(), normalized.end(), v->normalized);
  }
  auto normalizedOf = [](const DomainVertex* v) {
    return Point4<double>{v->normalized[0], v->normalized[1], v->normalized[2], v->normalized[3]};
  };
  for (DomainEdge* e = polyhedron.edgeListBegin.next; e != &polyhedron.edgeListEnd; e = e->next) {
    const std::array<BeamPoint, 4> corners = EdgeBeamCorners<double>(*e, geometry, normalizedOf);
    for (int i = 0; i < 4; i++)
      for (int j = 0; j < 3; j++) e->corner[i][j] = corners[i][j];
  }
}

}  // namespace orvex
