// The one place the domain tests build a domain and check it: every domain
// a test makes goes through BuildDomain, which runs CheckDomain on it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "geometry/matrix.h"
#include "platform/recording_backend.h"
#include "space/dirichlet.h"

namespace orvex::testing {

enum class Mates {
  Paired,    // the list is closed under inverses: every face has its mate
  Optional,  // a face may lack a mate; a mate found must be the inverse
};

enum class Checks {
  Full,      // topology, convexity, geometry of the beams
  Topology,  // the records alone (hostile element lists, where the shape
             // may be degenerate but the structure must hold)
};

// The problems found in a domain, empty when it is sound.  A domain with no
// polyhedron has none.
std::vector<std::string> CheckDomain(const DirichletDomain& domain, GeometryKind geometry, Mates mates,
                                     Checks checks);

struct BuiltDomain {
  std::unique_ptr<DirichletDomain> domain;
  std::vector<platform::RecordedBox> boxes;  // what construction showed
  DomainSummary summary;
  const DomainPolyhedron& Polyhedron() const { return *domain->Polyhedron(); }
};

// Builds the domain of elements under a recording backend and expects
// CheckDomain to find nothing.
BuiltDomain BuildDomain(const std::vector<Matrix44>& elements, GeometryKind geometry,
                        Mates mates = Mates::Paired, Checks checks = Checks::Full);
// The same from elements in double precision.
BuiltDomain BuildDomain(const std::vector<Matrix44d>& elements, GeometryKind geometry,
                        Mates mates = Mates::Paired, Checks checks = Checks::Full);

// Chart coordinates (x/w, y/w, z/w) of a vertex.
struct Vec3 {
  double x, y, z;
};
Vec3 Chart(const DomainVertex& v);
Vec3 Chart(const float corner[3]);
Vec3 operator-(const Vec3& a, const Vec3& b);
Vec3 Cross(const Vec3& a, const Vec3& b);
double Dot(const Vec3& a, const Vec3& b);
double Length(const Vec3& a);

// The records in list order.
std::vector<const DomainVertex*> Vertices(const DomainPolyhedron& p);
std::vector<const DomainEdge*> Edges(const DomainPolyhedron& p);
std::vector<const DomainFace*> Faces(const DomainPolyhedron& p);
// The vertices of a face, walking its boundary from someEdge.
std::vector<const DomainVertex*> FaceVertices(const DomainFace* f);

}  // namespace orvex::testing
