// Which tiles can reach the picture: the view volume of one eye and pass,
// taken back through the view matrix into world coordinates, and the test of
// a tile's scenery against it.  Owns theSkipUnseenTiles.
//
// The scenery of a tile is drawn as triangles whose corners are points
// (x, y, z, 1) with |(x, y, z)| at most a radius: the Earth and the beam
// corners in the chart w = 1, in every geometry.  The graphics library keeps
// of a triangle the points of clip space inside all six clip planes, and a
// triangle's points are positive combinations of its corners; so when every
// corner lies strictly outside one plane, nothing of the tile is drawn.  The
// test is that, in clip space itself, so it holds alike for the flat,
// hyperbolic and spherical views, for the back hemisphere pass (whose
// negated projection sees the points behind the eye), for either stereo eye
// and for either placement form: each brings its own matrix.  It allows for
// the rounding of single-precision transforms, so a tile whose scenery
// touches the view volume within rounding is always drawn.
//
// Fog hides a tile too, in flat and hyperbolic space: from distance 2 on a
// tile takes the fog's full colour, which is also the background's.  Such a
// tile changes a pixel only where it covers a tile that does not; and
// whatever it covers lies farther along the line of sight (within the depth
// buffer's resolution), so its origin is at least the distance of ours less
// two scenery radii and the eye's offset.  When that is still past the fog's
// reach, the tile and all it covers are the fog's colour and it is skipped.
#pragma once

#include "geometry/matrix.h"

namespace orvex {

// True (the default): the renderers skip tiles that cannot be seen.  False
// draws every tile, as a check on the skipping.
extern bool theSkipUnseenTiles;

// The depth range of a clip space: -w <= z <= w, or 0 <= z <= w.
enum class ClipDepth { MinusOneToOne, ZeroToOne };

// The six clip planes of one eye and pass as linear functions of world
// coordinates: a point v (row vector) is inside plane k when v.plane[k] >= 0.
class ViewVolume {
 public:
  // view: world to eye (the modelview before any tile); projection: eye to
  // clip space.  Both act on row vectors, as every Matrix44.
  ViewVolume(const Matrix44& view, const Matrix44& projection, ClipDepth depth);

  // Whether scenery within radius of the origin (in the chart w = 1 of the
  // tile's own coordinates) may be drawn through tile.  False only when some
  // plane has every such point beyond it by more than rounding.  A radius or
  // matrix that is not finite is always drawn.
  bool MayShow(const Matrix44& tile, double radius) const;

 private:
  double plane_[6][4];
  double planeBound_[6];  // bounds the rounding of clip coordinates along plane k
};

// The radius of a tile's scenery: the larger of the Earth's (0 when it is
// not drawn) and the beams', not a number when either is.
double SceneryRadius(double earthRadius, double beamRadius);

// How a renderer fogs: per tile (the whole tile takes the fog of its
// origin), or per vertex (the beams take the fog of the domain's vertices,
// which lie within the scenery radius too).
enum class FogForm { PerTile, PerVertex };

// Whether fog hides the whole of a tile in this eye's pass 0, so that
// skipping it changes no pixel.  distance: the tile origin's distance from
// the viewer as FogFactor gives it; radius: as for MayShow, holding the
// domain's vertices too for per-vertex fog; depthBits: the depth buffer's
// bits.  Never with fog off, in spherical space or in the hemisphere passes.
bool HiddenByFog(double distance, double radius, int eye, int pass, int depthBits, FogForm form);

}  // namespace orvex
