// The beams as the OpenGL editions draw them: every edge of the Dirichlet
// domain as one textured quadrilateral from the corners the domain computed
// at construction.
#pragma once

#include "space/dirichlet.h"

namespace orvex {

// Binds textureName and sends every edge's four corners, in edge-list
// order, as one batch of quadrilaterals; with no polyhedron does nothing.
void DrawBeams(const DirichletDomain& domain, unsigned int textureName);

}  // namespace orvex
