// The textured globe drawn in every tile: a sphere of radius 0.05 built once
// as four meshes of increasing fineness, each compiled into a display list,
// turning about its polar axis at 45 degrees per second.  Owns theEarth.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "geometry/matrix.h"
#include "render_gl/beam_batch.h"
#include "viewer/detail.h"
#include "viewer/frame.h"

namespace orvex {

class SpinningEarth : public TurningObject {
 public:
  static constexpr int kLevels = 4;
  static constexpr double kRadius = 0.05;

  // Builds all four meshes; needs no GL context.
  SpinningEarth();
  ~SpinningEarth() override;

  // Turns by -45 degrees per second, kept within [0, 360).
  void Update(double seconds) override;
  // Compiles one display list per level (the GL context must be current); a
  // level whose list name comes back 0 stays without a list.
  virtual void CreateDisplayLists();
  virtual void DeleteDisplayLists();
  // Draws the globe with the given texture name at the level of detail the
  // tile's distance calls for; the caller has set colour and modelview.
  virtual void Draw(int texture, float distance);

  // Appends the globe through tile at the level of detail the distance
  // calls for to queue, in world coordinates, in brightness b (colours
  // only when fogColours): what Draw draws, for many tiles in one call.
  void Queue(VertexQueue& queue, const Matrix44& tile, float distance, float b, bool fogColours) const;

  // The coarsest mesh as Queue turns it now, in a tile's chart: what a far
  // tile's globe covers (its texture coordinates are TexCoords(0)).
  void CoarsestMesh(SmallMesh& mesh) const;

  // The level of detail for a distance: 3 (finest) when nearer than 1, then
  // 2, 1 and 0 (from 2 on).
  static int LevelForDistance(float distance);

  double SpinAngle() const { return spinAngle_; }
  void SetSpinAngle(double degrees) { spinAngle_ = degrees; }
  unsigned int DisplayList(int level) const { return displayLists_[level]; }
  int VertexCount(int level) const { return vertexCounts_[level]; }
  int FaceCount(int level) const { return faceCounts_[level]; }
  // 3 doubles per vertex, 2 per texture coordinate, 3 indices per face.
  const std::vector<double>& Vertices(int level) const { return vertices_[level]; }
  const std::vector<double>& TexCoords(int level) const { return texCoords_[level]; }
  const std::vector<int>& Faces(int level) const { return faces_[level]; }

 private:
  // The spin about z, then a quarter turn about x (row vectors).
  void Turn(double turn[3][3]) const;
  void Subdivide(int level);
  void CloseSeam();

  double spinAngle_ = 0;
  std::array<unsigned int, kLevels> displayLists_{};
  std::array<std::vector<double>, kLevels> vertices_;
  std::array<std::vector<double>, kLevels> texCoords_;
  std::array<std::vector<int>, kLevels> faces_;
  std::array<int, kLevels> vertexCounts_{};
  std::array<int, kLevels> faceCounts_{};
};

// The one globe, created and deleted by the shell.
extern std::unique_ptr<SpinningEarth> theEarth;

}  // namespace orvex
