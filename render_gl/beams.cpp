/*
 * Sends the beams in immediate mode, pairing corner i of an edge with theBeamTexCoords[i]; the
 * walk stops at the address of edgeListEnd, which is itself never drawn.
 */
#include "render_gl/beams.h"

#include <GL/gl.h>

#include "space/beams.h"

namespace orvex {

void DrawBeams(const DirichletDomain& domain, unsigned int textureName) {
  const DomainPolyhedron* polyhedron = domain.Polyhedron();
  if (!polyhedron) return;
  glBindTexture(GL_TEXTURE_2D, textureName);
  glBegin(GL_QUADS);
  for (const DomainEdge* edge = polyhedron->edgeListBegin.next; edge != &polyhedron->edgeListEnd;
       edge = edge->next) {
    for (int i = 0; i < 4; i++) {
      glTexCoord2fv(theBeamTexCoords[i]);
      glVertex3fv(edge->corner[i]);
    }
  }
  glEnd();
}

}  // namespace orvex
