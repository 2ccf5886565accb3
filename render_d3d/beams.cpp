/*
 * Turns the edges of a Dirichlet domain's polyhedron into textured, fogged four-corner beams and
 * draws them for many tiles. BeamMesh::Build fills the mesh in domain coordinates. RenderBeams
 * draws one tile directly, with the tile's matrix as world transform, while BeamBatch moves the
 * corners to world coordinates itself and queues many tiles for few draw calls. A batch needs
 * Prepare first, then Add or AddBeams per tile, then Draw; AddPoints appends to the caller's list
 * instead. Fog is computed at the polyhedron's vertices, so beams meeting at a vertex share its
 * value.
 */
#include "render_d3d/beams.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "render_d3d/device.h"
#include "space/beams.h"
#include "space/space.h"

namespace orvex::render_d3d {

using namespace d3d;

// Rebuilds the mesh from nothing; a null domain, or one without a polyhedron, leaves it empty with
// radius 0 and an infinite fogReach. Edge e owns edgeEnds[2e] and [2e + 1] and corners[4e] to [4e
// + 3]; vertex i owns four floats from vertexPoints[4i]. The functions below index by this layout,
// so the arrays must stay in step.
void BeamMesh::Build(const DirichletDomain* domain) {
  vertexPoints.clear();
  vertexFog.clear();
  edgeEnds.clear();
  corners.clear();
  radius = 0;
  fogReach = HUGE_VAL;
  builtFor = domain ? domain->Serial() : 0;
  const DomainPolyhedron* polyhedron = domain ? domain->Polyhedron() : nullptr;
  if (!polyhedron) return;
  radius = BeamRadius(*domain);

  std::unordered_map<const DomainVertex*, int> indexOf;
  for (const DomainVertex* v = polyhedron->vertexListBegin.next; v != &polyhedron->vertexListEnd;
       v = v->next) {
    // The right side is evaluated before indexOf[v] inserts, so the first vertex gets 0 and the
    // next 1, in step with vertexPoints.
    indexOf[v] = int(indexOf.size());
    for (double c : v->normalized) vertexPoints.push_back(float(c));
    // The fog of the beams is the fog of these points, so they count too.
    const double* n = v->normalized;
    const double chart = n[3] > 0 ? std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) / n[3] : HUGE_VAL;
    // NaN is passed on by hand because std::max(radius, NAN) would return radius and hide it.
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
  if (theGeometry == Hyperbolic) fogReach = FogReachOf(*this);
}

double FogReachOf(const BeamMesh& mesh) {
  // A point of a beam lies within the four corners' hull, and a distance
  // from a point is largest at a corner.  cosh of the distance between a
  // corner (x, y, z) of the chart and a vertex on the hyperboloid.
  double farthest = 1;
  for (std::size_t e = 0; e < mesh.edgeEnds.size() / 2; e++)
    for (int k = 0; k < 4; k++) {
      const D3DLVERTEX& c = mesh.corners[4 * e + std::size_t(k)];
      const double r2 = double(c.x) * c.x + double(c.y) * c.y + double(c.z) * c.z;
      // A corner on or outside the unit sphere has no finite hyperbolic distance, so the reach
      // becomes infinite. The negated test catches NaN too. Inside, r2 = 0.36 gives s = 1 / 0.8 =
      // 1.25.
      if (!(r2 < 1)) return HUGE_VAL;
      const double s = 1 / std::sqrt(1 - r2);
      for (int end = 0; end < 2; end++) {
        const float* v = &mesh.vertexPoints[4 * std::size_t(mesh.edgeEnds[2 * e + std::size_t(end)])];
        const double cosine =
            s * (double(v[3]) - c.x * double(v[0]) - c.y * double(v[1]) - c.z * double(v[2]));
        // A cosh below 1 by at most 1e-6 passes as rounding; since farthest starts at 1, acosh
        // below still gets a valid argument. Anything lower, or NaN, gives an infinite reach.
        if (!(cosine >= 1 - 1e-6)) return HUGE_VAL;
        farthest = std::max(farthest, cosine);
      }
    }
  // 1% more, as for the tiles' reach: their matrices are isometries only
  // to within the files' digits.
  return std::acosh(farthest) * 1.01 + 1e-3;
}

// Draws each beam as its own fan. Colour and fog are written into mesh.corners before each draw,
// so the mesh is changed and holds the values of the last tile drawn. A tile matrix without an
// inverse draws nothing.
void RenderBeams(IDirect3DDevice7* device, BeamMesh& mesh, const Matrix44& tile, const Matrix44& placement,
                 IDirectDrawSurface7* texture, D3DCOLOR c, int pass, FogFunction fog) {
  if (mesh.Empty()) return;
  DrawReportingFailures("Rendering Error in RenderBeams()", [&] {
    CheckResult(device->SetTransform(D3DTRANSFORMSTATE_WORLD, &tile));
    CheckResult(device->SetTexture(0, texture));
    CheckResult(device->SetRenderState(D3DRENDERSTATE_WRAP0, 0));

    if (!ComputeVertexFog(mesh, tile, placement, pass, fog)) return;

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

// Fills mesh.vertexFog for one tile, overwriting the previous tile's values. Moving the viewer
// into the domain's coordinates takes one inverse per tile and lets the stored vertices be used
// untransformed. On false the old values remain and must not be used.
bool ComputeVertexFog(BeamMesh& mesh, const Matrix44& tile, const Matrix44& placement, int pass,
                      FogFunction fog) {
  // Row 3 of placement x inverse(tile): the viewer in the domain's own
  // coordinates.
  D3DXMATRIX inverse, m;
  if (!D3DXMatrixInverse(&inverse, nullptr, &tile)) return false;
  D3DXMatrixMultiply(&m, &placement, &inverse);
  for (std::size_t i = 0; i < mesh.vertexFog.size(); i++)
    mesh.vertexFog[i] = fog(m[3], &mesh.vertexPoints[4 * i], pass, nullptr);
  return true;
}

// Drops the kept world corners when the domain, the tile list or the corner count changes. It must
// run before Add, which takes its corner count and the validity of kept corners from here.
void BeamBatch::Prepare(const BeamMesh& mesh, unsigned long tilesSerial) {
  if (mesh.builtFor == domain_ && tilesSerial == tiles_ && corners_ == mesh.corners.size()) return;
  domain_ = mesh.builtFor;
  tiles_ = tilesSerial;
  corners_ = mesh.corners.size();
  // Each corner takes three floats, so a mesh of 30 edges has 120 corners and needs 1440 bytes per
  // kept tile. The test avoids dividing by zero for an empty mesh.
  keptTiles_ = corners_ ? kKeptBytes / (corners_ * 3 * sizeof(float)) : 0;
  kept_.clear();
  keptState_.clear();
}

namespace {

// A corner (x, y, z, 1) through m, as (x/w, y/w, z/w) into out; false when
// w is not positive (or not a number): the corner is not in the chart.
bool WorldChartCorner(const D3DLVERTEX& v, const Matrix44& m, float* out) {
  double p[4];
  for (int j = 0; j < 4; j++)
    p[j] = v.x * double(m[0][j]) + v.y * double(m[1][j]) + v.z * double(m[2][j]) + m[3][j];
  // The sums stay in double until after the division. The values in out mean nothing when the
  // function returns false, as w may be zero.
  for (int j = 0; j < 3; j++) out[j] = float(p[j] / p[3]);
  return p[3] > 0;
}

// Edge e's beam as the fan 0 1 2 3 in two triangles, its corners at world
// (3 floats each), in colour c, the tail's corners fogged tailFog and the
// tip's tipFog.
void QueueBeam(PrimitiveQueue& queue, const BeamMesh& mesh, std::size_t e, const float* world, D3DCOLOR c,
               D3DCOLOR tailFog, D3DCOLOR tipFog) {
  const std::size_t base = queue.vertices.size();
  // With 8 vertices already queued the indices are 8 9 10 8 10 11. They are 16 bits wide, so
  // callers first get a queue with room from QueueFor.
  for (int k : {0, 1, 2, 0, 2, 3}) queue.indices.push_back(std::uint16_t(base + k));
  for (int k = 0; k < 4; k++) {
    const D3DLVERTEX& corner = mesh.corners[4 * e + k];
    queue.vertices.push_back({world[3 * k], world[3 * k + 1], world[3 * k + 2], 0, c,
                              k < 2 ? tailFog : tipFog, corner.tu, corner.tv});
  }
}

}  // namespace

// Returns the tile's corners in world coordinates, or null if one is outside the chart. Places
// below keptTiles_ are computed once and kept; later places share scratch_. Use the pointer before
// the next call, which may overwrite scratch_ or reallocate kept_.
const float* BeamBatch::WorldCorners(const BeamMesh& mesh, int tile, int place) {
  float* out;
  if (std::size_t(place) < keptTiles_) {
    if (std::size_t(place) >= keptState_.size()) {
      // Grow by half again, so that a frame reaching farther copies seldom.
      const std::size_t size =
          std::min(keptTiles_, std::max<std::size_t>(place + 1, keptState_.size() * 3 / 2));
      // New places start at state 0, not yet computed; 1 means usable and -1 outside the chart.
      // For example, place 10 with 10 places kept grows to 15, if keptTiles_ allows.
      keptState_.resize(size, 0);
      kept_.resize(size * corners_ * 3);
    }
    out = &kept_[std::size_t(place) * corners_ * 3];
    // A failed tile is remembered as well, so it is not transformed again until Prepare clears the
    // states.
    if (keptState_[place] != 0) return keptState_[place] > 0 ? out : nullptr;
  } else {
    scratch_.resize(corners_ * 3);
    out = scratch_.data();
  }
  const Matrix44& m = theMatrices[tile];
  bool inChart = true;
  for (std::size_t c = 0; c < corners_; c++)
    inChart = WorldChartCorner(mesh.corners[c], m, &out[3 * c]) && inChart;
  if (std::size_t(place) < keptTiles_) keptState_[place] = inChart ? 1 : -1;
  return inChart ? out : nullptr;
}

// Returns the queue for the cull mode, drawing and emptying it first if the new vertices do not
// fit. That early draw uses the texture of the current call, so tiles queued between two Draw
// calls must share one texture.
PrimitiveQueue& BeamBatch::QueueFor(IDirect3DDevice7* device, IDirectDrawSurface7* texture, DWORD cullMode,
                                    std::size_t vertices) {
  PrimitiveQueue& queue = queues_[cullMode == D3DCULL_CCW ? 0 : 1];
  if (!queue.Fits(vertices)) {
    DrawReportingFailures("Rendering Error in RenderBeams()", [&] { queue.Draw(device, texture, 0); });
    queue.vertices.clear();
    queue.indices.clear();
  }
  return queue;
}

// Queues a whole tile, or returns false with nothing queued if a corner is outside the chart.
// Without a fog function, or without an inverse for the tile, the beams get 0xFFFFFFFF as fog and
// are still queued.
bool BeamBatch::Add(IDirect3DDevice7* device, IDirectDrawSurface7* texture, BeamMesh& mesh, int tile,
                    int place, DWORD cullMode, D3DCOLOR c, const Matrix44& placement, int pass,
                    FogFunction fog) {
  if (corners_ == 0) return true;
  const float* world = WorldCorners(mesh, tile, place);
  if (!world) return false;
  const bool fogged = fog && ComputeVertexFog(mesh, theMatrices[tile], placement, pass, fog);
  PrimitiveQueue& queue = QueueFor(device, texture, cullMode, corners_);
  for (std::size_t e = 0; e < corners_ / 4; e++) {
    const D3DCOLOR tailFog = fogged ? mesh.vertexFog[mesh.edgeEnds[2 * e]] : 0xFFFFFFFF;
    const D3DCOLOR tipFog = fogged ? mesh.vertexFog[mesh.edgeEnds[2 * e + 1]] : 0xFFFFFFFF;
    QueueBeam(queue, mesh, e, &world[12 * e], c, tailFog, tipFog);
  }
  return true;
}

// Queues just the listed beams of a tile. The corners are all checked before the first is queued,
// so false leaves the queues untouched. For beams {2, 7}, corners 28 to 31 of beam 7 land at
// scratch_[12] to [23].
bool BeamBatch::AddBeams(IDirect3DDevice7* device, IDirectDrawSurface7* texture, const BeamMesh& mesh,
                         int tile, const int* beams, std::size_t count, DWORD cullMode, D3DCOLOR c,
                         const Matrix44& placement, int pass, FogFunction fog) {
  if (count == 0) return true;
  // The chosen beams' corners in world coordinates, as WorldCorners makes
  // them.
  const Matrix44& m = theMatrices[tile];
  scratch_.resize(count * 12);
  for (std::size_t n = 0; n < count; n++)
    for (int k = 0; k < 4; k++)
      if (!WorldChartCorner(mesh.corners[4 * std::size_t(beams[n]) + k], m, &scratch_[12 * n + 3 * k]))
        return false;
  StartEndFog(mesh, m, placement, fog);
  for (std::size_t n = 0; n < count; n++) {
    PrimitiveQueue& queue = QueueFor(device, texture, cullMode, 4);
    const std::size_t e = std::size_t(beams[n]);
    QueueBeam(queue, mesh, e, &scratch_[12 * n], c, EndFog(mesh, mesh.edgeEnds[2 * e], pass, fog),
              EndFog(mesh, mesh.edgeEnds[2 * e + 1], pass, fog));
  }
  return true;
}

// Starts a new set of fog values for EndFog. Raising call_ makes the earlier ones stale without
// clearing the arrays.
void BeamBatch::StartEndFog(const BeamMesh& mesh, const Matrix44& m, const Matrix44& placement,
                            FogFunction fog) {
  // The viewer in the domain's own coordinates.
  D3DXMATRIX inverse;
  fogged_ = fog && D3DXMatrixInverse(&inverse, nullptr, &m);
  if (fogged_) D3DXMatrixMultiply(&fogViewer_, &placement, &inverse);
  const std::size_t vertices = mesh.vertexPoints.size() / 4;
  if (endFog_.size() != vertices) {
    endFog_.assign(vertices, 0xFFFFFFFF);
    endFogCall_.assign(vertices, 0);
  }
  // When the counter wraps to 0, old stamps could match again, so they are cleared and counting
  // restarts at 1; stamp 0 then means not computed.
  if (++call_ == 0) {
    std::fill(endFogCall_.begin(), endFogCall_.end(), 0u);
    call_ = 1;
  }
}

// Computes a vertex's fog at its first use after StartEndFog and reuses it afterwards, so mesh,
// pass and fog must stay the same until the next start.
D3DCOLOR BeamBatch::EndFog(const BeamMesh& mesh, int vertex, int pass, FogFunction fog) {
  if (!fogged_) return 0xFFFFFFFF;
  if (endFogCall_[vertex] != call_) {
    endFogCall_[vertex] = call_;
    endFog_[vertex] = fog(fogViewer_[3], &mesh.vertexPoints[4 * std::size_t(vertex)], pass, nullptr);
  }
  return endFog_[vertex];
}

bool PointOnTriangle(const CentrePoint& point, const D3DLVERTEX* const corners[3], const Matrix44& m,
                     float world[3], double weight[3]) {
  // The corners through the tile; the graphics library takes what the
  // layer sends, (x/w, y/w, z/w), as affine on the triangle, so the chart's
  // weights become weight * w, renormalized.
  double sum = 0, p[3][4];
  for (int k = 0; k < 3; k++) {
    const D3DLVERTEX& c = *corners[k];
    for (int j = 0; j < 4; j++)
      p[k][j] = c.x * double(m[0][j]) + c.y * double(m[1][j]) + c.z * double(m[2][j]) + m[3][j];
    if (!(p[k][3] > 0)) return false;
    // Weights 0.5, 0.5, 0 with w of 1, 3, 1 become 0.5, 1.5, 0 with sum 2, and finally 0.25, 0.75,
    // 0.
    weight[k] = point.weight[k] * p[k][3];
    sum += weight[k];
  }
  if (!(sum > 0)) return false;
  // The original weights belong here because p is not yet divided by w; using the new ones would
  // count w twice.
  for (int j = 0; j < 3; j++)
    world[j] =
        float((point.weight[0] * p[0][j] + point.weight[1] * p[1][j] + point.weight[2] * p[2][j]) / sum);
  for (int k = 0; k < 3; k++) weight[k] /= sum;
  return true;
}

// Appends one vertex per point, with position, texture coordinates and fog interpolated by the
// weights from PointOnTriangle. If a point fails, out is cut back to its former length, so the
// caller gets the whole set or nothing.
bool BeamBatch::AddPoints(const BeamMesh& mesh, int tile, const CentrePoint* points, std::size_t count,
                          D3DCOLOR c, const Matrix44& placement, int pass, FogFunction fog,
                          std::vector<D3DLVERTEX>& out) {
  if (count == 0) return true;
  const Matrix44& m = theMatrices[tile];
  const std::size_t before = out.size();
  StartEndFog(mesh, m, placement, fog);
  for (std::size_t n = 0; n < count; n++) {
    const CentrePoint& point = points[n];
    const std::size_t e = std::size_t(point.piece);
    const D3DLVERTEX* corners[3];
    for (int k = 0; k < 3; k++) corners[k] = &mesh.corners[4 * e + point.corner[k]];
    float world[3];
    double weight[3];
    if (!PointOnTriangle(point, corners, m, world, weight)) {
      out.resize(before);
      return false;
    }
    double tex[2] = {0, 0}, alpha = 0;
    for (int k = 0; k < 3; k++) {
      tex[0] += weight[k] * corners[k]->tu;
      tex[1] += weight[k] * corners[k]->tv;
      const D3DCOLOR end = EndFog(mesh, mesh.edgeEnds[2 * e + (point.corner[k] < 2 ? 0 : 1)], pass, fog);
      alpha += weight[k] * double(end >> 24);
    }
    // Only the alpha byte carries interpolated fog. Weights 0.25 and 0.75 on alphas 255 and 55
    // give 105, so specular is 0x69FFFFFF.
    const D3DCOLOR specular = (D3DCOLOR(std::lround(alpha)) << 24) | 0x00FFFFFF;
    out.push_back({world[0], world[1], world[2], 0, c, specular, float(tex[0]), float(tex[1])});
  }
  return true;
}

// Draws what is left in both queues, then empties them for the next batch; the kept world corners
// survive.
void BeamBatch::Draw(IDirect3DDevice7* device, IDirectDrawSurface7* texture) {
  DrawReportingFailures("Rendering Error in RenderBeams()", [&] {
    for (PrimitiveQueue& queue : queues_) queue.Draw(device, texture, 0);
  });
  for (PrimitiveQueue& queue : queues_) {
    queue.vertices.clear();
    queue.indices.clear();
  }
}

}  // namespace orvex::render_d3d
