#include "render_d3d/beams.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "render_d3d/device.h"
#include "space/beams.h"

namespace orvex::render_d3d {

using namespace d3d;

void BeamMesh::Build(const DirichletDomain* domain) {
  vertexPoints.clear();
  vertexFog.clear();
  edgeEnds.clear();
  corners.clear();
  radius = 0;
  builtFor = domain ? domain->Serial() : 0;
  const DomainPolyhedron* polyhedron = domain ? domain->Polyhedron() : nullptr;
  if (!polyhedron) return;
  radius = BeamRadius(*domain);

  std::unordered_map<const DomainVertex*, int> indexOf;
  for (const DomainVertex* v = polyhedron->vertexListBegin.next; v != &polyhedron->vertexListEnd;
       v = v->next) {
    indexOf[v] = int(indexOf.size());
    for (double c : v->normalized) vertexPoints.push_back(float(c));
    // The fog of the beams is the fog of these points, so they count too.
    const double* n = v->normalized;
    const double chart = n[3] > 0 ? std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) / n[3] : HUGE_VAL;
    radius = std::isnan(radius) || std::isnan(chart) ? NAN : std::max(radius, chart);
  }
  vertexFog.assign(indexOf.size(), 0xFFFFFFFF);
  for (const DomainEdge* e = polyhedron->edgeListBegin.next; e != &polyhedron->edgeListEnd; e = e->next) {
    edgeEnds.push_back(indexOf.at(e->v[tail]));
    edgeEnds.push_back(indexOf.at(e->v[tip]));
    for (int k = 0; k < 4; k++) {
      corners.push_back({e->corner[k][0], e->corner[k][1], e->corner[k][2], 0, 0xFFFFFFFF, 0xFFFFFFFF,
                         theBeamTexCoords[k][0], theBeamTexCoords[k][1]});
    }
  }
}

void RenderBeams(IDirect3DDevice7* device, BeamMesh& mesh, const Matrix44& tile, const Matrix44& placement,
                 IDirectDrawSurface7* texture, D3DCOLOR c, int pass, FogFunction fog) {
  if (mesh.Empty()) return;
  DrawReportingFailures("Rendering Error in RenderBeams()", [&] {
    CheckResult(device->SetTransform(D3DTRANSFORMSTATE_WORLD, &tile));
    CheckResult(device->SetTexture(0, texture));
    CheckResult(device->SetRenderState(D3DRENDERSTATE_WRAP0, 0));

    // Row 3 of placement x inverse(tile): the viewer in the domain's own
    // coordinates.
    D3DXMATRIX inverse, m;
    if (!D3DXMatrixInverse(&inverse, nullptr, &tile)) return;
    D3DXMatrixMultiply(&m, &placement, &inverse);
    for (std::size_t i = 0; i < mesh.vertexFog.size(); i++)
      mesh.vertexFog[i] = fog(m[3], &mesh.vertexPoints[4 * i], pass, nullptr);

    const std::size_t edges = mesh.edgeEnds.size() / 2;
    for (std::size_t e = 0; e < edges; e++) {
      D3DLVERTEX* corner = &mesh.corners[4 * e];
      const D3DCOLOR tailFog = mesh.vertexFog[mesh.edgeEnds[2 * e]];
      const D3DCOLOR tipFog = mesh.vertexFog[mesh.edgeEnds[2 * e + 1]];
      for (int k = 0; k < 4; k++) {
        corner[k].diffuse = c;
        corner[k].specular = k < 2 ? tailFog : tipFog;
      }
      CheckResult(device->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_LVERTEX, corner, 4, 0));
    }
  });
}

}  // namespace orvex::render_d3d
