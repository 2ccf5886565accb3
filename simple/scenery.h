// The simple edition's scene: three built-in spaces and two coloured solids,
// a cube and an octahedron, floating straight ahead of the start position
// and turning slowly.  Owns theSceneryObjects.
//
// There is no tiling: each solid is drawn once per pass, through its own
// placement, which is a translation in the current geometry.  Everything
// here is shared by both renderers but Draw: each solid's Draw is defined
// by the renderer the program links, simple/gl/renderer.cpp (OpenGL, into
// the current context) or simple/d3d/renderer.cpp (through the Direct3D
// device of theContext).
#pragma once

#include <memory>

#include "geometry/matrix.h"
#include "simple/edition.h"
#include "viewer/frame.h"

namespace orvex {

// A solid of the scenery: where it sits relative to the world (the identity
// at construction) and how it is drawn (by the renderer).
class SceneryObject : public TurningObject {
 public:
  void Update(double) override {}
  virtual void Draw() = 0;
  void SetPlacement(const Matrix44& placement) { placement_ = placement; }
  const Matrix44& Placement() const { return placement_; }

 protected:
  Matrix44 placement_ = IdentityMatrix();
};

// A solid turning about one of its own axes at 45 degrees per second.
class SpinningSceneryObject : public SceneryObject {
 public:
  // angle += turnPerSecond * seconds, less one full turn once it is past it.
  void Update(double seconds) override;
  double SpinAngle() const { return spinAngle_; }

 protected:
  double spinAngle_ = 0;  // in the edition's unit
};

// Edge 0.1 about the origin; each face a flat colour.
class SceneryObjectCube : public SpinningSceneryObject {
 public:
  void Draw() override;
};

// Vertices 0.07 out on the axes, coloured by axis; the colours blend across
// the faces.
class SceneryObjectOctahedron : public SpinningSceneryObject {
 public:
  void Draw() override;
};

// The solids' tables, in single precision as they are handed to the
// graphics library.
inline constexpr float kCubeCorners[8][3] = {
    {-0.05f, -0.05f, -0.05f}, {-0.05f, 0.05f, -0.05f}, {0.05f, 0.05f, -0.05f}, {0.05f, -0.05f, -0.05f},
    {-0.05f, -0.05f, 0.05f},  {-0.05f, 0.05f, 0.05f},  {0.05f, 0.05f, 0.05f},  {0.05f, -0.05f, 0.05f},
};
struct CubeFace {
  unsigned char corners[4];
  float colour[3];
};
inline constexpr CubeFace kCubeFaces[6] = {
    {{0, 1, 2, 3}, {1, 0, 0}},  // z = -0.05, red
    {{4, 7, 6, 5}, {0, 1, 1}},  // z = +0.05, cyan
    {{0, 3, 7, 4}, {0, 1, 0}},  // y = -0.05, green
    {{1, 5, 6, 2}, {1, 0, 1}},  // y = +0.05, magenta
    {{0, 4, 5, 1}, {0, 0, 1}},  // x = -0.05, blue
    {{3, 2, 6, 7}, {1, 1, 0}},  // x = +0.05, yellow
};
inline constexpr float kOctahedronVertices[6][3] = {
    {-0.07f, 0, 0}, {0.07f, 0, 0}, {0, -0.07f, 0}, {0, 0.07f, 0}, {0, 0, -0.07f}, {0, 0, 0.07f},
};
inline constexpr float kOctahedronColours[6][3] = {
    {1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 1},
};
inline constexpr unsigned short kOctahedronTriangles[24] = {
    0, 3, 4, 3, 1, 4, 1, 2, 4, 2, 0, 4, 3, 0, 5, 1, 3, 5, 2, 1, 5, 0, 2, 5,
};

// Index 0 the cube, 1 the octahedron: updated and drawn in this order.
extern std::unique_ptr<SceneryObject> theSceneryObjects[2];

// Start-up: both solids made and placed, and handed to the frame step to
// turn.  False (and none made) when they cannot be made.
bool CreateSceneryObjects();
// Shut-down: the frame step lets go of them; the cube, then the octahedron
// deleted.
void DeleteSceneryObjects();

// The cube 0.2 and the octahedron 0.4 straight ahead of the start
// position, as translations in theGeometry.
void PlaceSceneryObjects();

// The Space menu: the new geometry, the viewer back at the start and
// stopped, the solids placed anew.  The spin angles go on.
void SelectSpace(GeometryKind kind);

// Back to the state before start-up (for tests): no solids, flat space,
// the OpenGL edition's values.
void ResetSimpleState();

}  // namespace orvex
