// Which tiles can reach the picture: the view volume of one eye and pass,
// taken back through the view matrix into world coordinates, and the test of
// a tile's scenery against it, and the order of the tiles by distance in
// which a frame stops where fog hides the rest.  Owns theSkipUnseenTiles.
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
// whatever it covers lies farther along the line of sight, or nearer only
// by what the depth buffer cannot tell apart; the depth of a point grows
// with the reciprocal of its distance (coth of it in hyperbolic space), so
// however far the tile, what it covers lies beyond a distance that grows
// with the tile's.  When that point's tile is still past the fog's reach,
// the tile and all it covers are the fog's colour and it is skipped.
#pragma once

#include <array>
#include <vector>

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
// Grows with the distance: a tile hidden at one distance is hidden at every
// greater one.
bool HiddenByFog(double distance, double radius, int eye, int pass, int depthBits, FogForm form);

// The distance from which HiddenByFog holds, infinite where it never does.
double FogStopDistance(double radius, int eye, int pass, int depthBits, FogForm form);

// Per-vertex fog, piece by piece: the least distance from the viewer at
// which every point of a piece of scenery (a beam, say) makes skipping the
// piece change no pixel in this eye's pass 0.  The piece is then wholly
// fogged, and so is whatever it covers: reach (a distance in the space's
// metric) bounds how far any point of the scenery lies from the vertices
// its fog is taken from.  Infinite where fog hides nothing (fog off,
// spherical space, the hemisphere passes).
double FogHorizon(double reach, int eye, int pass, int depthBits);

// The tiles in order of their origin's distance from the world origin,
// nearest first, so that a frame can stop where fog hides every later tile.
// A renderer keeps one and prepares it for the tiles it draws; it is
// rebuilt only when they are others: another vector, count or geometry, or
// another origin for one of kSamples tiles spread evenly over them.
class TileOrder {
 public:
  void Prepare(const std::vector<Matrix44>& tiles, int count);
  // Indices into the tiles, nearest first (those whose distance is not a
  // number first of all).
  const std::vector<int>& Order() const { return order_; }
  // How many tiles of Order() a frame must consider when the viewer stands
  // viewerDistance from the origin and fog hides every tile from
  // stopDistance on (FogStopDistance): the rest lie farther still.
  int FogStop(double viewerDistance, double stopDistance) const;
  // Changes whenever the order is rebuilt.
  unsigned long Serial() const { return serial_; }

 private:
  unsigned long serial_ = 0;
  const Matrix44* data_ = nullptr;
  int count_ = 0;
  static constexpr int kSamples = 17;
  int geometry_ = -1;
  std::array<std::array<float, 4>, kSamples> samples_{};
  std::vector<int> order_;
  std::vector<float> distances_;
};

}  // namespace orvex
