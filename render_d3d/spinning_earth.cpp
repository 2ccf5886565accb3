/*
 * Builds three nested sphere meshes once and afterwards changes only their colours. Update
 * advances the spin angle, which Turn makes into a matrix; LitLevel joins that with a tile's
 * matrix, picks a mesh by distance and writes the tile's colours into it. Draw sends that mesh to
 * the device, while Queue copies it, transformed, into a batch. The meshes are shared between
 * tiles, so what LitLevel returns must be used before its next call.
 */
#include "render_d3d/spinning_earth.h"

#include <cmath>

#include "render_d3d/device.h"

namespace orvex::render_d3d {

using namespace d3d;

std::unique_ptr<SpinningEarth> theEarth;

namespace {

constexpr D3DCOLOR kWhite = 0xFFFFFFFF;

D3DLVERTEX EarthVertex(float x, float y, float z) {
  D3DLVERTEX v{x * SpinningEarth::kRadius,
               y * SpinningEarth::kRadius,
               z * SpinningEarth::kRadius,
               0,
               kWhite,
               kWhite,
               0,
               0};
  SpinningEarth::SetTexCoords(x, y, z, v);
  return v;
}

}  // namespace

// Each level is made from the one before, so the order matters: 12 vertices and 20 triangles
// become 42 and 80, then 162 and 320.
SpinningEarth::SpinningEarth() {
  BuildIcosahedron();
  SubdivideLevel(0);
  SubdivideLevel(1);
}

SpinningEarth::~SpinningEarth() = default;

void SpinningEarth::SetTexCoords(float x, float y, float z, D3DLVERTEX& vertex) {
  constexpr double kPi = 3.1415927410125732;
  double tu = 0.5;  // a pole
  // Longitude from -pi to pi becomes 0 to 1: (1, 0, 0) gets 0.5 and (0, 1, 0) gets 0.75. A pole
  // has no longitude and keeps the middle.
  if (x != 0 || y != 0) tu = std::atan2(double(y), double(x)) / kTwoPi + 0.5;
  double tv = std::asin(double(z)) / kPi + 0.5;
  vertex.tu = float(tu < 0 ? 0 : tu > 1 ? 1 : tu);
  vertex.tv = float(tv < 0 ? 0 : tv > 1 ? 1 : tv);
}

void SpinningEarth::BuildIcosahedron() {
  const double a = 1.2566370964050293;  // 2 pi / 5
  // The polar angle at which ring edges are as long as the edges to the pole: (0.309 + 0.095) /
  // 0.905 = 0.447, about 1.107 radians.
  const float theta =
      float(std::acos((std::cos(a) + std::cos(a) * std::cos(a)) / (std::sin(a) * std::sin(a))));
  const float sinTheta = std::sin(theta), cosTheta = std::cos(theta);
  EarthLevel& level = levels_[0];
  level.vertices.resize(12);
  level.vertices[0] = EarthVertex(0, 0, 1);
  for (int k = 0; k < 5; k++) {
    const float phi = float(k) * float(a);
    const float psi = phi + 0.62831855f;
    level.vertices[1 + k] = EarthVertex(sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta);
    level.vertices[6 + k] = EarthVertex(sinTheta * std::cos(psi), sinTheta * std::sin(psi), -cosTheta);
  }
  level.vertices[11] = EarthVertex(0, 0, -1);
  for (int k = 0; k < 5; k++) {
    const int t = (k + 1) % 5;
    // One fifth of the solid: a triangle at each pole and two between the rings, all wound alike
    // seen from outside, as culling needs. For k = 4, t wraps to 0 and the first is {0, 5, 1}.
    const int triangles[4][3] = {
        {0, 1 + k, 1 + t}, {6 + k, 1 + t, 1 + k}, {6 + k, 6 + t, 1 + t}, {11, 6 + t, 6 + k}};
    for (const auto& triangle : triangles)
      for (int corner : triangle) level.indices.push_back(std::uint16_t(corner));
  }
  level.vertexCount = 12;
  level.triangleCount = 20;
}

void SpinningEarth::SubdivideLevel(int r) {
  const EarthLevel& old = levels_[r];
  EarthLevel& level = levels_[r + 1];
  const int v = old.vertexCount, f = old.triangleCount;
  level.vertexCount = v + (3 * f) / 2;
  level.triangleCount = 4 * f;
  level.vertices = old.vertices;
  level.vertices.reserve(level.vertexCount);
  level.indices.resize(std::size_t(3) * level.triangleCount);

  // midpoint[a * v + b]: the new vertex halfway along edge (a, b), both orders.
  std::vector<int> midpoint(std::size_t(v) * v, -1);
  for (int h = 0; h < f; h++) {
    for (int k = 0; k < 3; k++) {
      const int a = old.indices[3 * h + k], b = old.indices[3 * h + (k + 1) % 3];
      // The neighbouring triangle walks this edge the other way; finding the entry set keeps it
      // from adding a second vertex.
      if (midpoint[a * v + b] >= 0) continue;
      const D3DLVERTEX &p = old.vertices[a], &q = old.vertices[b];
      float x = (p.x + q.x) / 2, y = (p.y + q.y) / 2, z = (p.z + q.z) / 2;
      // The ends are already scaled by kRadius; dividing by the length removes that factor, so
      // EarthVertex can apply it again.
      const float length = std::sqrt(x * x + y * y + z * z);
      x /= length;
      y /= length;
      z /= length;
      midpoint[a * v + b] = midpoint[b * v + a] = int(level.vertices.size());
      level.vertices.push_back(EarthVertex(x, y, z));
    }
  }

  for (int h = 0; h < f; h++) {
    const int a0 = old.indices[3 * h], a1 = old.indices[3 * h + 1], a2 = old.indices[3 * h + 2];
    // e0 lies opposite a0, and likewise for the others; the four triangles below keep the parent's
    // winding.
    const int e0 = midpoint[a1 * v + a2], e1 = midpoint[a2 * v + a0], e2 = midpoint[a0 * v + a1];
    const int made[4][3] = {{e0, e1, e2}, {a0, e2, e1}, {a1, e0, e2}, {a2, e1, e0}};
    for (int n = 0; n < 4; n++)
      for (int c = 0; c < 3; c++) level.indices[3 * (4 * h + n) + c] = std::uint16_t(made[n][c]);
  }
}

void SpinningEarth::Update(double seconds) {
  spinAngle_ += kQuarterPi * seconds;
  if (spinAngle_ > kTwoPi) spinAngle_ -= kTwoPi;
}

int SpinningEarth::LevelForDistance(float distance) {
  // Both limits are exclusive: exactly 1.58, or a distance that is not a number, takes the
  // coarsest level.
  if (distance < 1.0f) return 2;
  if (distance < 1.58f) return 1;
  return 0;
}

void SpinningEarth::Turn(D3DXMATRIX& turn) const {
  // The globe turns about its own polar axis, which is then laid along
  // the tile's -y axis (and the tile places it).
  D3DXMATRIX spin, tilt;
  D3DXMatrixRotationZ(&spin, float(spinAngle_));
  D3DXMatrixRotationX(&tilt, 1.5707964f);
  // Vectors are rows, so the left factor acts first: the spin leaves the pole (0, 0, 0.05) in
  // place and the tilt takes it to (0, -0.05, 0).
  D3DXMatrixMultiply(&turn, &spin, &tilt);
}

void SpinningEarth::CoarsestMesh(SmallMesh& mesh) const {
  D3DXMATRIX turn;
  Turn(turn);
  const EarthLevel& level = levels_[0];
  mesh.corners.clear();
  for (const D3DLVERTEX& v : level.vertices)
    for (int k = 0; k < 3; k++)
      mesh.corners.push_back(
          float(v.x * double(turn[0][k]) + v.y * double(turn[1][k]) + v.z * double(turn[2][k]) + turn[3][k]));
  mesh.triangles.clear();
  for (std::size_t n = 0; n + 2 < level.indices.size(); n += 3)
    mesh.triangles.push_back({std::uint8_t(level.indices[n]), std::uint8_t(level.indices[n + 1]),
                              std::uint8_t(level.indices[n + 2])});
}

EarthLevel& SpinningEarth::LitLevel(const Matrix44& tile, const Matrix44& placement, D3DCOLOR c, int pass,
                                    FogFunction fog, D3DXMATRIX& world) {
  float d = 0;
  // Row 3 is where a matrix takes the origin, so fog is measured to the globe's centre and one
  // value serves all its vertices.
  const D3DCOLOR f = fog(placement[3], tile[3], pass, &d);

  Turn(world);
  D3DXMatrixMultiply(&world, &world, &tile);

  EarthLevel& level = levels_[LevelForDistance(d)];
  for (D3DLVERTEX& vertex : level.vertices) {
    vertex.specular = f;
    vertex.diffuse = c;
  }
  return level;
}

bool SpinningEarth::Queue(PrimitiveQueue& queue, const Matrix44& tile, const Matrix44& placement, D3DCOLOR c,
                          int pass, FogFunction fog) {
  D3DXMATRIX world;
  const EarthLevel& level = LitLevel(tile, placement, c, pass, fog, world);
  // The caller must have made sure with Fits that the level's vertices, at most 162, have room;
  // otherwise the 16-bit indices below would wrap.
  const std::size_t base = queue.vertices.size();
  for (const D3DLVERTEX& vertex : level.vertices) {
    double p[4];
    for (int j = 0; j < 4; j++)
      p[j] = vertex.x * double(world[0][j]) + vertex.y * double(world[1][j]) +
             vertex.z * double(world[2][j]) + world[3][j];
    // Written so that a w that is not a number fails too. Indices are added only after every
    // vertex has passed, so cutting back the vertices undoes everything.
    if (!(p[3] > 0)) {
      queue.vertices.resize(base);
      return false;
    }
    queue.vertices.push_back({float(p[0] / p[3]), float(p[1] / p[3]), float(p[2] / p[3]), 0, vertex.diffuse,
                              vertex.specular, vertex.tu, vertex.tv});
  }
  for (std::uint16_t i : level.indices) queue.indices.push_back(std::uint16_t(base + i));
  return true;
}

void SpinningEarth::Draw(IDirect3DDevice7* device, const Matrix44& tile, const Matrix44& placement,
                         IDirectDrawSurface7* texture, D3DCOLOR c, int pass, FogFunction fog) {
  DrawReportingFailures("Rendering Error in SpinningEarth", [&] {
    D3DXMATRIX world;
    EarthLevel& level = LitLevel(tile, placement, c, pass, fog, world);
    CheckResult(device->SetTransform(D3DTRANSFORMSTATE_WORLD, &world));
    CheckResult(device->SetTexture(0, texture));
    // Makes u take the short way between vertices: from 0.95 to 0.05 it crosses the seam instead
    // of sweeping back over the texture.
    CheckResult(device->SetRenderState(D3DRENDERSTATE_WRAP0, D3DWRAP_U));
    CheckResult(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_LVERTEX, level.vertices.data(),
                                             DWORD(level.vertexCount), level.indices.data(),
                                             DWORD(3 * level.triangleCount), 0));
  });
}

}  // namespace orvex::render_d3d
