/*
 * Gathers the beams of visible tiles and draws them from OpenGL client arrays, one list per cull
 * face. Prepare rebuilds the corner list when domain or tiles change and comes before a pass; then
 * follow Begin, Add for each visible tile, and End. Depending on the number of corners, Add either
 * copies world coordinates from WorldBeams into a VertexQueue or only notes the tile, which
 * DrawOnePerTile later draws through its matrix. Both ways leave their lists empty for the next
 * pass.
 */
#include "render_gl/beam_batch.h"

#include <GL/gl.h>

#include <algorithm>

#include "space/beams.h"
#include "space/space.h"

namespace orvex {

void BeamBatch::Prepare(const DirichletDomain* domain, unsigned long tilesSerial) {
  const unsigned long serial = domain ? domain->Serial() : 0;
  // The serial is compared as well as the pointer, because a new domain may be allocated at an old
  // one's address.
  if (domain == domain_ && serial == domainSerial_ && tilesSerial == tilesSerial_) return;
  domain_ = domain;
  domainSerial_ = serial;
  tilesSerial_ = tilesSerial;
  corners_.clear();
  kept_.clear();
  keptReady_.clear();
  const DomainPolyhedron* polyhedron = domain ? domain->Polyhedron() : nullptr;
  if (!polyhedron) return;
  for (const DomainEdge* edge = polyhedron->edgeListBegin.next; edge != &polyhedron->edgeListEnd;
       edge = edge->next)
    for (int i = 0; i < 4; i++) corners_.insert(corners_.end(), edge->corner[i], edge->corner[i] + 3);
  // A cube's 12 beams have 48 corners, 768 bytes a tile, so 98304 tiles may be kept. The test
  // below avoids dividing by zero when there are no edges.
  const std::size_t perTile = corners_.size() / 3 * 4 * sizeof(float);
  keptTiles_ = perTile ? kKeptBytes / perTile : 0;
  ownTexCoords_.clear();
  ownIndices_.clear();
  if (OnePerTile()) {
    keptTiles_ = 0;
    for (unsigned int c = 0; c < corners_.size() / 3; c += 4) {
      for (int i = 0; i < 4; i++)
        ownTexCoords_.insert(ownTexCoords_.end(), theBeamTexCoords[i], theBeamTexCoords[i] + 2);
      ownIndices_.insert(ownIndices_.end(), {c, c + 1, c + 2, c, c + 2, c + 3});
    }
  }
}

// The cache is indexed by place, not by tile, so the renderer's order must not change without a
// new tilesSerial. The returned pointer holds only until the next call, which may move kept_ or
// overwrite scratch_.
const float* BeamBatch::WorldBeams(int tile, int place) {
  const std::size_t corners = corners_.size() / 3;
  float* out;
  if (std::size_t(place) < keptTiles_) {
    if (std::size_t(place) >= keptReady_.size()) {
      // Grow by half again, so that a frame reaching farther copies seldom.
      const std::size_t size =
          std::min(keptTiles_, std::max<std::size_t>(place + 1, keptReady_.size() * 3 / 2));
      // With 100 places present, place 100 makes room for 150, but place 400 for 401.
      keptReady_.resize(size, false);
      kept_.resize(size * corners * 4);
    }
    out = &kept_[std::size_t(place) * corners * 4];
    if (keptReady_[place]) return out;
    keptReady_[place] = true;
  } else {
    scratch_.resize(corners * 4);
    out = scratch_.data();
  }
  const Matrix44& m = theMatrices[tile];
  for (std::size_t c = 0; c < corners; c++) WorldCorner(&corners_[3 * c], m, &out[4 * c]);
  return out;
}

void BeamBatch::Begin(bool fogColours, unsigned int texture) {
  fog_ = fogColours;
  texture_ = texture;
  queues_[0].cullFace = GL_BACK;
  queues_[1].cullFace = GL_FRONT;
}

void BeamBatch::Add(int tile, int place, unsigned int cullFace, float b) {
  if (corners_.empty()) return;
  if (OnePerTile()) {
    // Only the index is stored, so theMatrices and the corners must stay unchanged until End.
    ownTiles_[cullFace == GL_BACK ? 0 : 1].push_back({tile, b});
    return;
  }
  VertexQueue& queue = queues_[cullFace == GL_BACK ? 0 : 1];
  const std::size_t corners = corners_.size() / 3;
  // With 48 corners a tile, 1365 tiles make 65520 vertices; the next tile draws those first.
  if (queue.Vertices() + corners > kBatchVertices) queue.Draw(fog_, texture_);
  const float* world = WorldBeams(tile, place);
  queue.points.insert(queue.points.end(), world, world + 4 * corners);
  for (std::size_t c = 0; c < corners; c++) {
    const float* st = theBeamTexCoords[c % 4];
    queue.texCoords.insert(queue.texCoords.end(), st, st + 2);
  }
  if (fog_) queue.colours.insert(queue.colours.end(), 3 * corners, b);
}

void BeamBatch::End() {
  for (int face = 0; face < 2; face++) {
    queues_[face].Draw(fog_, texture_);
    DrawOnePerTile(face);
  }
}

void BeamBatch::DrawOnePerTile(int face) {
  std::vector<OwnTile>& tiles = ownTiles_[face];
  if (tiles.empty()) return;
  glBindTexture(GL_TEXTURE_2D, texture_);
  glCullFace(queues_[face].cullFace);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, corners_.data());
  glTexCoordPointer(2, GL_FLOAT, 0, ownTexCoords_.data());
  glColor3f(1, 1, 1);
  for (const OwnTile& own : tiles) {
    if (fog_) glColor3f(own.b, own.b, own.b);
    // Restoring the matrix after each tile lets the next one start from the plain view.
    glPushMatrix();
    glMultMatrixf(theMatrices[own.tile].data());
    glDrawElements(GL_TRIANGLES, GLsizei(ownIndices_.size()), GL_UNSIGNED_INT, ownIndices_.data());
    glPopMatrix();
  }
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  tiles.clear();
}

void VertexQueue::Draw(bool fogColours, unsigned int texture) {
  if (!points.empty()) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glCullFace(cullFace);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(4, GL_FLOAT, 0, points.data());
    glTexCoordPointer(2, GL_FLOAT, 0, texCoords.data());
    if (fogColours) {
      glEnableClientState(GL_COLOR_ARRAY);
      glColorPointer(3, GL_FLOAT, 0, colours.data());
    } else {
      // Set on every draw, since the current colour is undefined after drawing with a colour
      // array.
      glColor3f(1, 1, 1);
    }
    if (pointList) {
      glDrawArrays(GL_POINTS, 0, GLsizei(Vertices()));
    } else if (indices.empty()) {
      // Each quadrilateral as the triangles 0 1 2 and 0 2 3, which the
      // software renderer takes faster than quadrilaterals.
      static std::vector<unsigned int> quads;
      // The list is shared by all queues and only grows. Its length tells how far it reaches: 12
      // indices cover 8 vertices, so the loop resumes at 8.
      for (unsigned int v = unsigned(quads.size() / 6 * 4); v < Vertices(); v += 4)
        quads.insert(quads.end(), {v, v + 1, v + 2, v, v + 2, v + 3});
      glDrawElements(GL_TRIANGLES, GLsizei(Vertices() / 4 * 6), GL_UNSIGNED_INT, quads.data());
    } else
      glDrawElements(GL_TRIANGLES, GLsizei(indices.size()), GL_UNSIGNED_INT, indices.data());
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
  }
  points.clear();
  texCoords.clear();
  colours.clear();
  indices.clear();
}

}  // namespace orvex
