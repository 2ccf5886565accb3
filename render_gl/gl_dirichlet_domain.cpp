/*
 * Draws the edges of a Dirichlet domain by walking the polyhedron's linked edge list in OpenGL
 * immediate mode, and supplies the factory that builds such a domain.
 */
#include "render_gl/gl_dirichlet_domain.h"

#include <GL/gl.h>

#include "space/beams.h"

namespace orvex {

void GLDirichletDomain::RenderBeams(unsigned int textureName) {
  const DomainPolyhedron* polyhedron = Polyhedron();
  if (!polyhedron) return;
  glBindTexture(GL_TEXTURE_2D, textureName);
  glBegin(GL_QUADS);
  // The two list ends are sentinels and are not drawn, so an empty list sends no vertices.
  for (const DomainEdge* edge = polyhedron->edgeListBegin.next; edge != &polyhedron->edgeListEnd;
       edge = edge->next) {
    for (int i = 0; i < 4; i++) {
      glTexCoord2fv(theBeamTexCoords[i]);
      glVertex3fv(edge->corner[i]);
    }
  }
  glEnd();
}

std::unique_ptr<DirichletDomain> MakeGLDirichletDomain(int numMatrices, const Matrix44* matrices,
                                                       GeometryKind geometry) {
  return std::make_unique<GLDirichletDomain>(numMatrices, matrices, geometry);
}

}  // namespace orvex
