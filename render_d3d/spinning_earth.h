// The globe of the Direct3D edition: a sphere of radius 0.05 built once as
// three meshes of increasing fineness by subdividing an icosahedron, kept as
// ready pre-lit vertex and 16-bit index arrays and drawn with one indexed
// call per tile, turning about its polar axis at pi/4 radians per second.
// It needs no device resources.  Owns theEarth.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "d3d/d3d.h"
#include "geometry/matrix.h"
#include "render_d3d/primitive_queue.h"
#include "viewer/detail.h"
#include "viewer/frame.h"

namespace orvex::render_d3d {

// The fog function the frame hands its scene objects (FogSpecular): the
// packed fog colour of point b seen from point a in a hemisphere pass, and,
// when distance is not null, the distance for the level of detail.
using FogFunction = d3d::D3DCOLOR (*)(const float a[4], const float b[4], int pass, float* distance);

// One mesh: its vertices and three indices per triangle.
struct EarthLevel {
  std::vector<d3d::D3DLVERTEX> vertices;
  std::vector<std::uint16_t> indices;
  int vertexCount = 0;
  int triangleCount = 0;
};

class SpinningEarth : public TurningObject {
 public:
  static constexpr int kLevels = 3;
  static constexpr float kRadius = 0.05f;
  // The turning rate and the full turn, as the doubles of their float values.
  static constexpr double kQuarterPi = 0.7853981852531433;
  static constexpr double kTwoPi = 6.2831854820251465;

  // Builds the icosahedron and subdivides it twice.
  SpinningEarth();
  ~SpinningEarth() override;

  // Turns by pi/4 per second; past a full turn, one full turn comes off.
  void Update(double seconds) override;
  // Draws the globe through tile, fogged by fog as seen from row 3 of
  // placement (the viewer's position), at the level of detail its distance
  // calls for, in colour c, textured by texture (null: untextured).  A
  // failing device call shows a box and ends the drawing of this globe.
  virtual void Draw(d3d::IDirect3DDevice7* device, const Matrix44& tile, const Matrix44& placement,
                    d3d::IDirectDrawSurface7* texture, d3d::D3DCOLOR c, int pass, FogFunction fog);

  // Appends the globe through tile as Draw draws it to queue, in world
  // coordinates divided by w; false, with nothing queued, when a vertex
  // does not lie in the chart w > 0 (as in a spherical space): Draw it.
  bool Queue(PrimitiveQueue& queue, const Matrix44& tile, const Matrix44& placement, d3d::D3DCOLOR c,
             int pass, FogFunction fog);

  // The coarsest level as LitLevel turns it now, in a tile's chart: what a
  // far tile's globe covers (its texture coordinates are Level(0)'s).
  void CoarsestMesh(SmallMesh& mesh) const;
  // Level 2 (finest) nearer than 1, level 1 nearer than 1.58, else level 0.
  static int LevelForDistance(float distance);
  // The texture coordinates of the unit vector (x, y, z) into vertex.
  static void SetTexCoords(float x, float y, float z, d3d::D3DLVERTEX& vertex);

  double SpinAngle() const { return spinAngle_; }
  void SetSpinAngle(double radians) { spinAngle_ = radians; }
  const EarthLevel& Level(int level) const { return levels_[level]; }

 private:
  // The spin about the polar axis, then the tilt that lays it along -y.
  void Turn(d3d::D3DXMATRIX& turn) const;
  // The level for the tile's distance, its vertices given the fog and
  // colour c, and the world matrix that places it.
  EarthLevel& LitLevel(const Matrix44& tile, const Matrix44& placement, d3d::D3DCOLOR c, int pass,
                       FogFunction fog, d3d::D3DXMATRIX& world);
  void BuildIcosahedron();
  void SubdivideLevel(int r);

  double spinAngle_ = 0;
  std::array<EarthLevel, kLevels> levels_;
};

// The one globe, created and deleted by the shell.
extern std::unique_ptr<SpinningEarth> theEarth;

}  // namespace orvex::render_d3d
