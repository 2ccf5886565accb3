// The Dirichlet domain as the OpenGL edition draws it: every edge as one
// textured quadrilateral from the beam corners computed at construction.
#pragma once

#include <memory>

#include "space/dirichlet.h"

namespace orvex {

class GLDirichletDomain : public DirichletDomain {
 public:
  using DirichletDomain::DirichletDomain;

  // Binds textureName and sends every edge's four corners, in edge-list
  // order, as one batch of quadrilaterals; with no polyhedron does nothing.
  void RenderBeams(unsigned int textureName) override;
};

// The DomainFactory of the OpenGL edition (theSpaceEdition.makeDomain).
std::unique_ptr<DirichletDomain> MakeGLDirichletDomain(int numMatrices, const Matrix44* matrices,
                                                       GeometryKind geometry);

}  // namespace orvex
