// The beams as the Direct3D edition draws them: every edge of the Dirichlet
// domain as one four-vertex fan from the corners the domain computed, each
// end taking the fog of its own domain vertex, so that a beam fades along
// its length toward the fog colour of its farther end.
#pragma once

#include <vector>

#include "d3d/d3d.h"
#include "geometry/matrix.h"
#include "render_d3d/spinning_earth.h"
#include "space/dirichlet.h"

namespace orvex::render_d3d {

// The beams of one domain, ready to send: four pre-lit corners per edge
// with their texture coordinates, and for every edge which domain vertices
// its tail and tip are, so that each vertex's fog is computed once per tile.
struct BeamMesh {
  std::vector<float> vertexPoints;       // 4 floats per domain vertex: its normalized position
  std::vector<d3d::D3DCOLOR> vertexFog;  // per domain vertex, rewritten per tile
  std::vector<int> edgeEnds;             // per edge: tail and tip vertex index
  std::vector<d3d::D3DLVERTEX> corners;  // per edge: corners 0 to 3
  double radius = 0;                     // holds every corner and domain vertex in the chart w = 1
  unsigned long builtFor = 0;            // the domain's Serial(), 0 for none

  // Takes the domain's vertices and edges in list order (empty without a
  // polyhedron).
  void Build(const DirichletDomain* domain);
  // Builds the mesh unless it already holds this domain's.
  void Prepare(const DirichletDomain* domain) {
    if ((domain ? domain->Serial() : 0) != builtFor) Build(domain);
  }
  bool Empty() const { return corners.empty(); }
};

// The beams of mesh through tile, in colour c, textured by texture (null:
// untextured), the fog of each domain vertex computed by fog from the
// viewer's position row 3 of placement.  A failing device call shows a box
// and ends this tile's beams.  Nothing for an empty mesh.
void RenderBeams(d3d::IDirect3DDevice7* device, BeamMesh& mesh, const Matrix44& tile,
                 const Matrix44& placement, d3d::IDirectDrawSurface7* texture, d3d::D3DCOLOR c, int pass,
                 FogFunction fog);

}  // namespace orvex::render_d3d
