// The beams of many tiles in few calls: a tile's beams are its element
// applied to the domain's beam corners, which never move, so they are
// taken into world coordinates once, for the tiles a frame reaches, and
// kept until the domain or the tiles change; a frame copies those of the
// visible tiles into one array per cull face and draws each with one call
// (more only past kBatchVertices).  A domain with many beams gains nothing
// from that and would copy them all every frame: each visible tile then
// draws the domain's own beams through its matrix, one call a tile.  Owns
// nothing program-wide.
#pragma once

#include <cstddef>
#include <vector>

#include "geometry/matrix.h"
#include "space/dirichlet.h"

namespace orvex {

// Vertices in world coordinates waiting to be drawn with one call, culled
// with cullFace: (x, y, z, w), texture coordinates, colours when fogged,
// and the indices of triangles (empty: quadrilaterals in order).
struct VertexQueue {
  unsigned int cullFace;
  std::vector<float> points, texCoords, colours;
  std::vector<unsigned int> indices;
  bool pointList = false;  // points, one pixel each, not triangles

  std::size_t Vertices() const { return points.size() / 4; }
  // Draws what waits with texture bound (the modelview must hold the view)
  // and empties the queue.
  void Draw(bool fogColours, unsigned int texture);
};

// A beam corner (x, y, z, 1) through tile m into world coordinates
// (x, y, z, w), in double as the domain computed the corners.
inline void WorldCorner(const float* corner, const Matrix44& m, float* out) {
  const double x = corner[0], y = corner[1], z = corner[2];
  for (int j = 0; j < 4; j++) out[j] = float(x * m[0][j] + y * m[1][j] + z * m[2][j] + double(m[3][j]));
}

class BeamBatch {
 public:
  // Vertices drawn by one call at most.
  static constexpr std::size_t kBatchVertices = 1 << 16;
  // Tiles whose world-coordinate beams are kept at most (about 70 MB for
  // the 12 beams of a cube); farther ones are transformed when drawn.
  static constexpr std::size_t kKeptBytes = std::size_t(72) << 20;
  // Beam corners of a tile above which each tile draws its own.
  static constexpr std::size_t kBatchedCorners = 1024;

  // batchedCorners: the beam corners of a tile above which each tile draws
  // its own.
  explicit BeamBatch(std::size_t batchedCorners = kBatchedCorners) : batchedCorners_(batchedCorners) {}

  // Forgets what was kept unless it was made for this domain and tiles
  // (tilesSerial changes whenever the tiles do).
  void Prepare(const DirichletDomain* domain, unsigned long tilesSerial);
  // Starts a pass: the fog colours on or off, the texture to bind.
  void Begin(bool fogColours, unsigned int texture);
  // Queues the beams of theMatrices[tile], the tile at place in the
  // renderer's order, culled with cullFace, in brightness b.
  void Add(int tile, int place, unsigned int cullFace, float b);
  // Draws what is queued; the modelview must hold the view.
  void End();

 private:
  const float* WorldBeams(int tile, int place);
  bool OnePerTile() const { return corners_.size() / 3 > batchedCorners_; }
  void DrawOnePerTile(int face);

  std::size_t batchedCorners_;
  const DirichletDomain* domain_ = nullptr;
  unsigned long domainSerial_ = 0, tilesSerial_ = 0;
  std::vector<float> corners_;  // the domain's beam corners, x, y, z per corner
  std::size_t keptTiles_ = 0;   // tiles whose world beams may be kept
  std::vector<float> kept_;     // per kept place: 4 floats per corner
  std::vector<bool> keptReady_;
  std::vector<float> scratch_;
  // One call a tile: the corners' texture coordinates and triangles, and
  // each cull face's tiles with their brightness.
  std::vector<float> ownTexCoords_;
  std::vector<unsigned int> ownIndices_;
  struct OwnTile {
    int tile;
    float b;
  };
  std::vector<OwnTile> ownTiles_[2];
  bool fog_ = false;
  unsigned int texture_ = 0;
  VertexQueue queues_[2];
};

}  // namespace orvex
