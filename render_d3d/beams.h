// The beams as the Direct3D edition draws them: every edge of the Dirichlet
// domain as one four-vertex fan from the corners the domain computed, each
// end taking the fog of its own domain vertex, so that a beam fades along
// its length toward the fog colour of its farther end.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "d3d/d3d.h"
#include "geometry/matrix.h"
#include "render_d3d/primitive_queue.h"
#include "render_d3d/spinning_earth.h"
#include "space/dirichlet.h"
#include "viewer/detail.h"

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
  // In hyperbolic space, the farthest a beam's corner lies from either of
  // its ends' domain vertices, whose fog its point take (infinite
  // elsewhere, or when a point is not in the space).
  double fogReach = HUGE_VAL;
  unsigned long builtFor = 0;  // the domain's Serial(), 0 for none

  // Takes the domain's vertices and edges in list order (empty without a
  // polyhedron).
  void Build(const DirichletDomain* domain);
  // Builds the mesh unless it already holds this domain's.
  void Prepare(const DirichletDomain* domain) {
    if ((domain ? domain->Serial() : 0) != builtFor) Build(domain);
  }
  bool Empty() const { return corners.empty(); }
};

// The farthest any beam's corner lies from either of its ends' domain
// vertices (whose fog its points take), in hyperbolic space; infinite for a
// corner or vertex not in the space.
double FogReachOf(const BeamMesh& mesh);

// The beams of mesh through tile, in colour c, textured by texture (null:
// untextured), the fog of each domain vertex computed by fog from the
// viewer's position row 3 of placement.  A failing device call shows a box
// and ends this tile's beams.  Nothing for an empty mesh.
void RenderBeams(d3d::IDirect3DDevice7* device, BeamMesh& mesh, const Matrix44& tile,
                 const Matrix44& placement, d3d::IDirectDrawSurface7* texture, d3d::D3DCOLOR c, int pass,
                 FogFunction fog);
// The fog of each of mesh's domain vertices through tile, seen from row 3
// of placement, into mesh.vertexFog; false (nothing written) when tile has
// no inverse.
bool ComputeVertexFog(BeamMesh& mesh, const Matrix44& tile, const Matrix44& placement, int pass,
                      FogFunction fog);

// Where the pixel centre of point lies on its triangle of corners through
// tile m, in world coordinates as the layer sends a corner (x/w, y/w, z/w),
// and the corners' weights in what the graphics library interpolates over
// the triangle there; false when a corner is not in the chart w > 0.
bool PointOnTriangle(const CentrePoint& point, const d3d::D3DLVERTEX* const corners[3], const Matrix44& m,
                     float world[3], double weight[3]);

// The beams of many tiles in few calls.  A tile's beams are its element
// applied to the domain's, which never move: their corners are taken into
// world coordinates once for the tiles a frame reaches (up to kKeptBytes,
// farther ones when drawn) and kept until the mesh or the tiles change.  A
// pass queues its visible tiles' beams, one queue per cull mode, and draws
// each with the world matrix the identity, one indexed call per 2^16
// vertices.
class BeamBatch {
 public:
  static constexpr std::size_t kKeptBytes = std::size_t(72) << 20;

  // Forgets what was kept unless it was made for this mesh's domain and
  // these tiles (tilesSerial changes whenever the tiles do).
  void Prepare(const BeamMesh& mesh, unsigned long tilesSerial);
  // Queues the beams of theMatrices[tile], the tile at place in the
  // renderer's order, in colour c, each end fogged by fog as seen from row
  // 3 of placement (fog null: not fogged); too full a queue is drawn on the
  // way.  False, with nothing queued, when a corner does not lie in the
  // chart w > 0 in world coordinates (as in a spherical space): draw that
  // tile with RenderBeams.  A failing device call shows a box and ends the
  // beams of this pass.
  bool Add(d3d::IDirect3DDevice7* device, d3d::IDirectDrawSurface7* texture, BeamMesh& mesh, int tile,
           int place, d3d::DWORD cullMode, d3d::D3DCOLOR c, const Matrix44& placement, int pass,
           FogFunction fog);
  // Queues, as Add does, only the given beams (indices into the mesh's
  // edges) of theMatrices[tile], each end's fog computed for the ends that
  // are drawn; false, with nothing queued, as for Add.
  bool AddBeams(d3d::IDirect3DDevice7* device, d3d::IDirectDrawSurface7* texture, const BeamMesh& mesh,
                int tile, const int* beams, std::size_t count, d3d::DWORD cullMode, d3d::D3DCOLOR c,
                const Matrix44& placement, int pass, FogFunction fog);
  // Appends to out a point at each of the pixel centres (count of them)
  // that beams of theMatrices[tile] cover, as AddBeams would draw them
  // there: in world coordinates, in colour c, with the texture coordinates
  // and fog of the beam's triangle at the centre.  False, with nothing
  // appended, as for AddBeams.
  bool AddPoints(const BeamMesh& mesh, int tile, const CentrePoint* points, std::size_t count,
                 d3d::D3DCOLOR c, const Matrix44& placement, int pass, FogFunction fog,
                 std::vector<d3d::D3DLVERTEX>& out);
  void Draw(d3d::IDirect3DDevice7* device, d3d::IDirectDrawSurface7* texture);

 private:
  // The fog of the domain's vertices for one call's tile m, each worked out
  // once when first asked for (all unfogged without fog or an inverse).
  void StartEndFog(const BeamMesh& mesh, const Matrix44& m, const Matrix44& placement, FogFunction fog);
  d3d::D3DCOLOR EndFog(const BeamMesh& mesh, int vertex, int pass, FogFunction fog);
  Matrix44 fogViewer_;
  bool fogged_ = false;
  // The tile's corners as (x/w, y/w, z/w), 3 floats each; null when w <= 0
  // or not a number at some corner.
  const float* WorldCorners(const BeamMesh& mesh, int tile, int place);
  // The queue of cullMode, drawn first when another `vertices` would not
  // fit.
  PrimitiveQueue& QueueFor(d3d::IDirect3DDevice7* device, d3d::IDirectDrawSurface7* texture,
                           d3d::DWORD cullMode, std::size_t vertices);

  unsigned long domain_ = 0, tiles_ = 0;
  std::size_t corners_ = 0, keptTiles_ = 0;
  std::vector<float> kept_;             // per kept place: 3 floats per corner
  std::vector<signed char> keptState_;  // per kept place: 0 not yet, 1 kept, -1 not in the chart
  std::vector<float> scratch_;
  // Per domain vertex, the fog of a tile's AddBeams, and the mark of the
  // call that computed it.
  std::vector<d3d::D3DCOLOR> endFog_;
  std::vector<unsigned> endFogCall_;
  unsigned call_ = 0;
  PrimitiveQueue queues_[2] = {{d3d::D3DCULL_CCW, {}, {}}, {d3d::D3DCULL_CW, {}, {}}};
};

}  // namespace orvex::render_d3d
