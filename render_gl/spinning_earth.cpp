/*
 * Builds a textured globe as four meshes and turns it, either through GL display lists or by
 * appending its vertices to a queue shared by many tiles. The constructor refines an octahedron
 * level by level and closes the cut last; after that the meshes stay fixed. Only the spin angle
 * changes between frames, and each drawing path applies it afresh, so the lists never need
 * compiling again for a turn. The lists need a current GL context, while Queue and CoarsestMesh
 * work from the meshes without them.
 */
#include "render_gl/spinning_earth.h"

#include <GL/gl.h>

#include <cassert>
#include <cmath>

namespace orvex {

std::unique_ptr<SpinningEarth> theEarth;

namespace {

constexpr double kPi = 3.141592653589793;

// Texture coordinate of a point on the unit sphere: longitude across
// (running backwards), latitude up.
void TexCoordOf(const double p[3], double* uv) {
  // Longitude has no meaning at a pole, so u takes the middle of the image, 1 - 0.5 = 0.5.
  double a = 0.5;  // a pole
  if (p[0] != 0 || p[1] != 0) {
    a = std::atan2(p[1], p[0]) / (2 * kPi);
    // atan2 gives negative angles for y below 0: (0, -1, 0) yields -0.25, which becomes 0.75 and
    // so u = 0.25.
    if (a < 0) a += 1;
  }
  double u = 1 - a;
  double v = std::asin(p[2]) / kPi + 0.5;
  uv[0] = u < 0 ? 0 : u > 1 ? 1 : u;
  uv[1] = v < 0 ? 0 : v > 1 ? 1 : v;
}

// Level 0: an octahedron cut open along the meridian through +x, so that no
// triangle spans the wrap of u from 1 to 0.
constexpr double kOctahedron[7][3] = {
    {0, 0, 1}, {1, 0.001, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, {1, -0.001, 0}, {0, 0, -1},
};

}  // namespace

SpinningEarth::SpinningEarth() {
  auto& v = vertices_[0];
  auto& t = texCoords_[0];
  auto& f = faces_[0];
  vertexCounts_[0] = 7;
  faceCounts_[0] = 8;
  v.resize(3 * 7);
  t.resize(2 * 7);
  for (int i = 0; i < 7; i++) {
    for (int k = 0; k < 3; k++) v[3 * i + k] = kOctahedron[i][k] * kRadius;
    TexCoordOf(kOctahedron[i], &t[2 * i]);
  }
  f.reserve(3 * 8);
  // Each step adds one upper and one lower triangle between neighbouring equator points, both
  // counterclockwise from outside so that back-face culling keeps them. Points 1 and 5 are the two
  // sides of the cut, so no face joins 5 back to 1.
  for (int i = 0; i < 4; i++) f.insert(f.end(), {0, i + 1, i + 2, 6, i + 2, i + 1});
  for (int level = 0; level + 1 < kLevels; level++) Subdivide(level);
  CloseSeam();
}

SpinningEarth::~SpinningEarth() = default;

void SpinningEarth::Subdivide(int r) {
  const int oldVertices = vertexCounts_[r];
  const int oldFaces = faceCounts_[r];
  // One new vertex per edge. Inner edges are shared by two faces, but the 4 << r edges along the
  // cut belong to one face each, which adds 2 << r to the half count. Level 0 gives 7 + 12 + 2 =
  // 21, then 73 and 273.
  const int newVertices = oldVertices + 3 * oldFaces / 2 + (2 << r);
  const int newFaces = 4 * oldFaces;
  auto& v = vertices_[r + 1];
  auto& t = texCoords_[r + 1];
  auto& f = faces_[r + 1];
  // The old vertices keep their indices, so the old faces can name corners in the new mesh
  // directly.
  v.assign(vertices_[r].begin(), vertices_[r].end());
  t.assign(texCoords_[r].begin(), texCoords_[r].end());
  v.resize(3 * newVertices);
  t.resize(2 * newVertices);

  // midpoint[a * V + b]: the new vertex halfway along edge (a, b), both orders.
  std::vector<int> midpoint(std::size_t(oldVertices) * oldVertices, -1);
  int next = oldVertices;
  const auto& oldF = faces_[r];
  for (int h = 0; h < oldFaces; h++) {
    for (int k = 0; k < 3; k++) {
      const int a = oldF[3 * h + k], b = oldF[3 * h + (k + 1) % 3];
      if (midpoint[a * oldVertices + b] >= 0) continue;
      double p[3];
      for (int c = 0; c < 3; c++) p[c] = (v[3 * a + c] + v[3 * b + c]) / 2;
      const double length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
      // The midpoint of a chord lies inside the sphere; scaling it to length 1 serves the texture
      // coordinate and then the radius.
      for (double& c : p) c /= length;
      assert(next < newVertices);
      for (int c = 0; c < 3; c++) v[3 * next + c] = p[c] * kRadius;
      TexCoordOf(p, &t[2 * next]);
      midpoint[a * oldVertices + b] = midpoint[b * oldVertices + a] = next++;
    }
  }
  assert(next == newVertices);

  f.resize(3 * newFaces);
  for (int h = 0; h < oldFaces; h++) {
    const int a0 = oldF[3 * h], a1 = oldF[3 * h + 1], a2 = oldF[3 * h + 2];
    const int e0 = midpoint[a1 * oldVertices + a2];
    const int e1 = midpoint[a2 * oldVertices + a0];
    const int e2 = midpoint[a0 * oldVertices + a1];
    // The middle triangle and the three corner ones keep the parent's winding.
    const int made[4][3] = {{e0, e1, e2}, {a0, e2, e1}, {a1, e0, e2}, {a2, e1, e0}};
    for (int n = 0; n < 4; n++)
      for (int c = 0; c < 3; c++) f[3 * (4 * h + n) + c] = made[n][c];
  }
  vertexCounts_[r + 1] = newVertices;
  faceCounts_[r + 1] = newFaces;
}

// The vertices that descend from the two sides of the cut meet in space and
// keep their different texture coordinates.
void SpinningEarth::CloseSeam() {
  // This has to follow every subdivision: with y already 0, both sides of the cut would get u = 1
  // for their new vertices. Cut vertices lie at most 0.001 * 0.05 from y = 0, far inside the
  // tolerance.
  for (auto& v : vertices_) {
    for (std::size_t i = 1; i < v.size(); i += 3) {
      if (std::fabs(v[i]) <= 0.001) v[i] = 0;
    }
  }
}

void SpinningEarth::Update(double seconds) {
  spinAngle_ -= 45 * seconds;
  // From 10 degrees, half a second gives 10 - 22.5 = -12.5, stored as 347.5.
  if (spinAngle_ < 0) spinAngle_ += 360;
}

void SpinningEarth::CreateDisplayLists() {
  for (int level = 0; level < kLevels; level++) {
    const GLuint list = glGenLists(1);
    displayLists_[level] = list;
    if (list == 0) continue;
    glNewList(list, GL_COMPILE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_DOUBLE, 0, vertices_[level].data());
    glTexCoordPointer(2, GL_DOUBLE, 0, texCoords_[level].data());
    // Compiling the list reads the arrays now and stores their contents, so later calls need no
    // client arrays.
    glDrawElements(GL_TRIANGLES, 3 * faceCounts_[level], GL_UNSIGNED_INT,
                   reinterpret_cast<const GLuint*>(faces_[level].data()));
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glEndList();
  }
}

void SpinningEarth::DeleteDisplayLists() {
  for (unsigned int& list : displayLists_) {
    if (list != 0) glDeleteLists(list, 1);
    // A zeroed name makes a second call harmless and lets CreateDisplayLists start afresh.
    list = 0;
  }
}

int SpinningEarth::LevelForDistance(float distance) {
  // The limits are strict: a distance of exactly 2 already gives level 0, which
  // SelectedPass::Accept marks as coarse.
  if (distance < 1.0f) return 3;
  if (distance < 1.58f) return 2;
  if (distance < 2.0f) return 1;
  return 0;
}

void SpinningEarth::Turn(double turn[3][3]) const {
  const double a = spinAngle_ * kPi / 180, c = std::cos(a), s = std::sin(a);
  // The rows are the images of the x, y and z axes, so the pole goes to -y. They must match the
  // two rotations in Draw, or queued and listed globes would differ.
  const double rows[3][3] = {{c, 0, s}, {-s, 0, c}, {0, -1, 0}};
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) turn[i][j] = rows[i][j];
}

void SpinningEarth::CoarsestMesh(SmallMesh& mesh) const {
  double turn[3][3];
  Turn(turn);
  const auto& v = vertices_[0];
  mesh.corners.resize(v.size());
  for (std::size_t n = 0; n < v.size(); n += 3)
    for (int k = 0; k < 3; k++)
      mesh.corners[n + k] = float(v[n] * turn[0][k] + v[n + 1] * turn[1][k] + v[n + 2] * turn[2][k]);
  mesh.triangles.clear();
  const auto& f = faces_[0];
  // The indices fit a byte because level 0 has only 7 vertices.
  for (std::size_t n = 0; n + 2 < f.size(); n += 3)
    mesh.triangles.push_back({std::uint8_t(f[n]), std::uint8_t(f[n + 1]), std::uint8_t(f[n + 2])});
}

void SpinningEarth::Queue(VertexQueue& queue, const Matrix44& tile, float distance, float b,
                          bool fogColours) const {
  // As Draw turns it, then the tile.
  double turn[3][3];
  Turn(turn);
  double m[4][4];
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 4; j++)
      m[i][j] = turn[i][0] * tile[0][j] + turn[i][1] * tile[1][j] + turn[i][2] * tile[2][j];
  // The turn leaves the globe's centre at the origin, so the translation row is the tile's own.
  for (int j = 0; j < 4; j++) m[3][j] = tile[3][j];

  const int level = LevelForDistance(distance);
  const auto& v = vertices_[level];
  const auto& t = texCoords_[level];
  // Taken before any vertex is appended: with 21 vertices waiting, this globe's index 3 becomes
  // 24.
  const unsigned int base = unsigned(queue.Vertices());
  for (int n = 0; n < vertexCounts_[level]; n++) {
    const double* p = &v[3 * n];
    for (int j = 0; j < 4; j++)
      queue.points.push_back(float(p[0] * m[0][j] + p[1] * m[1][j] + p[2] * m[2][j] + m[3][j]));
    queue.texCoords.push_back(float(t[2 * n]));
    queue.texCoords.push_back(float(t[2 * n + 1]));
  }
  // Three equal components per vertex keep the colours in step with the points, so fogColours has
  // to stay the same for all globes waiting in one queue.
  if (fogColours) queue.colours.insert(queue.colours.end(), 3 * std::size_t(vertexCounts_[level]), b);
  for (int f : faces_[level]) queue.indices.push_back(base + unsigned(f));
}

void SpinningEarth::Draw(int texture, float distance) {
  glPushMatrix();
  // GL applies the last rotation to the vertices first: the spin about z, then the quarter turn.
  glRotated(90, 1, 0, 0);
  glRotated(spinAngle_, 0, 0, 1);
  glBindTexture(GL_TEXTURE_2D, texture);
  glCallList(displayLists_[LevelForDistance(distance)]);
  glPopMatrix();
}

}  // namespace orvex
