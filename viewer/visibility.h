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
//
// A domain of long beams reaches so far from its tile's origin that no tile
// is hidden whole; its beams are then hidden one by one (BeamFog): a beam
// in the fog's full colour whose nearest point is so far that whatever it
// covers lies beyond every piece of scenery not in the fog's full colour.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "geometry/matrix.h"

namespace orvex {

// True (the default): the renderers skip tiles that cannot be seen.  False
// draws every tile, as a check on the skipping.
extern bool theSkipUnseenTiles;
// True (the default): with theSkipUnseenTiles, a tile that is drawn leaves
// out the beams that cannot be seen too.  False skips whole tiles only, as
// a check on the beams'.
extern bool theSkipUnseenBeams;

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
  // The same test for pieces of a tile held each by a ball in the chart
  // w = 1 of the tile's coordinates (x, y, z, radius; 4 doubles each):
  // those that may be drawn, in order, into shown; false (shown untouched)
  // when the tile's scenery within radius lies inside every plane, so that
  // every piece may be drawn.
  bool MayShowPieces(const Matrix44& tile, double radius, const std::vector<double>& pieces,
                     std::vector<int>& shown) const;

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

// A ball holding one piece of a tile's scenery (a beam, with its domain
// vertices), in the tile's own coordinates: its centre normalized (w = 1
// flat, on the hyperboloid hyperbolic) and its radius as a distance.
struct SceneryBall {
  double centre[4];
  double radius;
};

// A ball around points given in the chart w = 1 (x, y, z each), in the
// metric of geometry (Flat or Hyperbolic); not a number where a point is
// not finite or, hyperbolic, not inside the unit ball.
SceneryBall BallAround(const double (*points)[3], int count, int geometry);

// The point p (4 doubles, in the world) in the coordinates that isometry
// maps into the world: p times the inverse of isometry, taken as the
// transpose (with the Lorentz signs in hyperbolic space).  Flat or
// Hyperbolic.
void ThroughInverseIsometry(const Matrix44& isometry, const double p[4], double out[4], int geometry);

// Fog's hiding of single beams in one eye's pass 0.  Per pass: Begin, then
// Unfogged for every visible tile whose scenery is not all in the fog's
// full colour, then Hidden for the beams of the others.  Inactive (nothing
// hidden) where HiddenByFog never holds.
class BeamFog {
 public:
  // The balls of the beams, in the order the renderer draws them.
  void SetBalls(std::vector<SceneryBall> balls);
  const std::vector<SceneryBall>& Balls() const { return balls_; }
  // viewer: the viewer's position in world coordinates; radius: the
  // scenery radius as for HiddenByFog; earthRadius: the Earth's (0 without
  // one), both in the chart w = 1.
  void Begin(const double viewer[4], double radius, double earthRadius, int eye, int pass, int depthBits,
             FogForm form);
  bool Active() const { return active_; }
  // Every visible tile, its origin's distance from the viewer as FogFactor
  // gives it and whether it takes the fog's full colour as a whole: notes
  // how far its scenery that is not in the fog's full colour reaches (per
  // tile all of an unfogged tile, per vertex also the beams that come
  // within the fog's reach).
  void Consider(const Matrix44& tile, double distance, bool tileFogged);
  // After every visible tile was considered: the beams of a visible tile
  // that stay, in order, into kept; false (kept untouched) when all stay.
  bool Keep(const Matrix44& tile, double distance, bool tileFogged, std::vector<int>& kept);

 private:
  double Distance(const double e[4], const SceneryBall& ball) const;
  void Settle();

  std::vector<SceneryBall> balls_;
  double ballsReach_ = 0;  // the farthest point of a ball from the tile's origin
  double farthest_ = 0;    // the farthest reach of unfogged scenery from the viewer
  bool active_ = false, settled_ = false;
  FogForm form_ = FogForm::PerTile;
  int geometry_ = 0;
  double viewer_[4] = {0, 0, 0, 1};
  double earthReach_ = 0, eyeOffset_ = 0, step_ = 0;
  std::vector<double> hiddenFrom_;  // per ball: the centre distance from which it is hidden
  double hiddenFromLeast_ = 0;
};

// Which beams of a drawn tile stay: those the pass's view volume may show
// and its fog does not hide.  Both renderers keep one per space.
class BeamSieve {
 public:
  // The beams, each given by count points in the chart w = 1 (x, y, z
  // each): its corners and, for per-vertex fog, its domain vertices.
  void SetBeams(const std::vector<double>& points, int count);
  std::size_t Beams() const { return pieces_.size() / 4; }
  // Per pass: the view volume (null: none) and the scenery radius.
  void SetView(const ViewVolume* volume, double radius) {
    volume_ = volume;
    radius_ = radius;
    facing_ = 0;
  }
  // Per pass, after SetView: the viewer's position in the world, from which
  // a beam's triangles (corners 0 1 2 and 0 2 3) that turn their culled
  // side to it are left out; facing: the sign of the triple product
  // (c1 - c0) x (c2 - c0) . (viewer - c0) in the tile's coordinates of a
  // triangle that is drawn, 0 for none.  (The renderers cull each tile by
  // the parity of its matrix times the view, so that sign is the same for
  // every tile.)
  void SetFacing(const double viewer[4], int facing);
  BeamFog& Fog() { return fog_; }
  // The beams of a drawn tile that stay, as BeamFog::Keep gives them, those
  // outside the view volume also left out; false when every beam stays.
  bool Keep(const Matrix44& tile, double distance, bool tileFogged, std::vector<int>& kept);

 private:
  BeamFog fog_;
  int facing_ = 0;
  double viewer_[4] = {0, 0, 0, 1};
  std::vector<double> corners_;  // per beam and triangle: its plane n, n . c0, |n| and |c0|
  const ViewVolume* volume_ = nullptr;
  double radius_ = 0;
  std::vector<double> pieces_;  // per beam: a ball around its points in the chart, x, y, z, radius
  std::vector<int> shown_, both_;
};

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
