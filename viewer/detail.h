// What of a tile's scenery can reach a pixel: the beams of the Dirichlet
// domain gathered once per domain into a tree of boxes, the test of a
// tile's Earth and beams against the pixel centres of one eye and pass, the
// choice of a run of tiles across the frame's threads, and that choice kept
// while the view holds still.  Owns theFullDetail.
//
// The graphics library colours a pixel only where a triangle covers the
// pixel's centre.  In hyperbolic space the picture of a tile shrinks
// exponentially with its distance, and nearly every beam of a large space
// ends up covering no pixel centre at all; drawing it costs the renderer
// its vertices and changes nothing.  A box of beams is taken through the
// tile's matrix, the view and the projection into clip space by interval
// arithmetic; where the box's picture on the screen holds no pixel centre
// of the viewport, or lies wholly before the near or beyond the far plane,
// none of its beams can be drawn; where it holds one pixel centre, what it
// holds changes one pixel at most and is left out too (nothing that covers
// two pixel centres is ever left out).  A single beam is tested by its own
// two triangles: culled as the renderer would cull them, and against each
// pixel centre within their reach.  Every test allows for the rounding of
// the single-precision pipeline, so a beam that may cover more than one
// centre is kept: the picture is the full drawing's, but for single pixels
// and what rounding decides there too.  A beam or Earth that covers a few
// centres at most comes out as those centres, each a point on the triangle
// that covers it, which the renderer draws in place of the triangles.
#pragma once

#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "geometry/matrix.h"
#include "viewer/visibility.h"

namespace orvex {

// False (the default): the renderers draw only what may reach a pixel
// centre, a frame at a time in slices when it is large.  True draws every
// triangle of every visible tile at once, as a check on the selection.
extern bool theFullDetail;

// The domain's beams, 4 corners of (x, y, z) in the chart w = 1 each, in a
// tree of boxes.  Built once per domain.  In hyperbolic space each node
// holds a ball of the space too: a domain reaches far towards the chart's
// edge, where a box of the chart is far larger than what it holds, while a
// ball stays a ball through every tile and view.
class BeamTree {
 public:
  // corners: 12 floats per beam, beams of them, of a space of geometry.
  void Build(const float* corners, std::size_t beams, GeometryKind geometry = Flat);
  std::size_t Beams() const { return corners_.size() / 12; }
  // The 4 corners of a beam, x, y, z each.
  const float* Corners(int beam) const { return &corners_[12 * std::size_t(beam)]; }
  bool Empty() const { return nodes_.empty(); }

 private:
  friend class PixelTest;
  struct Node {
    float centre[3], half[3];
    int skip;  // the node after this one's subtree
    int beam;  // the beam of a leaf, -1 for an inner node
    // Hyperbolic space: the ball's centre on the hyperboloid, and its
    // radius with its cosh and sinh.
    double ball[4], radius, coshRadius, sinhRadius;
  };
  void BuildBalls();
  bool balls_ = false;
  int BuildNodes(std::vector<int>& beams, std::size_t first, std::size_t last);
  std::vector<Node> nodes_;
  std::vector<float> corners_;
  // Per beam, for its triangles 0 1 2 and 0 2 3: the plane p with
  // p . v = det(corner rows (x, y, z, 1), v) for a homogeneous point v,
  // and p's length, 5 doubles a triangle.
  std::vector<double> planes_;
};

// A pixel centre that a piece of scenery small on the screen covers, where
// the renderer draws a point in place of the piece's triangles: the piece
// (a beam's index into the tree, or -1 for the Earth), the corners of the
// triangle that covers the centre and their weights in the tile's chart.
// The chart point sum weight[k] * corner[k] lies on the triangle where it
// covers the centre: sent through the tile, it lands on that centre at the
// triangle's depth, and so do its texture coordinates and fog taken with
// the same weights (as the graphics library interpolates them over a
// triangle sent in the chart's homogeneous coordinates).
struct CentrePoint {
  int piece;
  std::uint8_t corner[3];
  float weight[3];
};

// A small mesh in a tile's chart (the Earth's coarsest, turned as it is this
// frame): corners x, y, z each, and triangles of corner indices, kept as
// the renderer keeps them.
struct SmallMesh {
  std::vector<float> corners;
  std::vector<std::array<std::uint8_t, 3>> triangles;
};

// The pixel centres of one eye and pass.
class PixelTest {
 public:
  // view: world to eye; projection: eye to clip space (row vectors, as
  // every Matrix44); width and height: the viewport in pixels.
  PixelTest(const Matrix44& view, const Matrix44& projection, ClipDepth depth, int width, int height);

  // Prepares the tests of one tile.  keepSign: +1 where the renderer keeps
  // the triangles that turn counterclockwise in window coordinates (x
  // right, y up), -1 where it keeps the clockwise ones.
  void SetTile(const Matrix44& tile, int keepSign);
  // Leaves out, from now on, every group of beams whose every point lies
  // at least distance from the viewer (a fog horizon, FogHorizon); in
  // hyperbolic space, where the tree has balls.  Infinite: none.
  void SetFogHorizon(double distance);
  // Whether scenery within the box of half-size `half` about the tile's
  // origin (the Earth) may cover a pixel centre (even a single one: an
  // Earth costs little).
  bool MayCoverOriginBox(double half) const;
  // Appends to out the beams of tree (by index) that may cover a pixel
  // centre through the current tile.  With points, a beam that covers a
  // few centres at most appends those centres to points instead.
  void SelectBeams(const BeamTree& tree, std::vector<int>& out,
                   std::vector<CentrePoint>* points = nullptr) const;

  // What a piece covers of the pixel centres: nothing; a few centres, its
  // points (kPointsAtMost at most); or more, or it cannot be told (a corner
  // at or behind the eye's plane): drawn whole.
  enum class Cover { None, Points, Whole };
  static constexpr int kPointsAtMost = 4;
  // The piece of cornerCount corners (x, y, z each, at most kMeshCorners)
  // and of the given triangles through the current tile, its triangles
  // culled as the renderer culls them.  With points null, Points is never
  // answered (Whole instead); else the centres are appended to points,
  // marked piece, for Points.
  static constexpr int kMeshCorners = 16;
  Cover CoverPiece(const float* corners, int cornerCount, const std::array<std::uint8_t, 3>* triangles,
                   int triangleCount, int piece, std::vector<CentrePoint>* points) const;
  // The Earth as mesh (in the tile's chart), within the box of half-size
  // half about the tile's origin.
  Cover CoverEarth(const SmallMesh& mesh, double half, std::vector<CentrePoint>* points) const;

 private:
  // No pixel centre; at most one, the box's picture within one pixel;
  // more; or unbounded (not wholly in front of the eye).
  enum class Box { None, One, Some, Unbounded };
  Box TestBox(const float centre[3], const float half[3]) const;
  Box TestBall(const BeamTree::Node& node) const;
  // The box of clip columns lo to hi on the screen.
  Box ScreenBox(const double lo[], const double hi[]) const;
  // Whether the chart box centre +- half of the eye's own coordinates may
  // hold a pixel centre.
  Box TestEyeBox(const double centre[3], double half) const;
  // Whether both triangles of a beam wholly in front of the eye turn the
  // way the renderer culls, clearly.
  bool FacesAway(const BeamTree& tree, int beam) const;

  double toClip_[4][4];  // view x projection
  // For each clip column, the sum of the sizes of its chart terms: what a
  // box of the eye's chart of half-size 1 spans in it.
  double view_[4][4], projection_[4][5], projectionSpan_[5];
  double toEye_[4][4];  // tile x view_, for the current tile
  // The eye in the tile's chart, homogeneous: e with e . v = det(clip
  // columns x, y and w, v), and its length.  A triangle in front of the eye
  // turns on the screen as the sign of det(its corners, e).
  double eye_[4], eyeLength_;
  // For the current tile: tile x toClip_ as the clip columns x, y, w, near
  // plane and far plane, their sizes, the tile's entries' sizes, and the
  // sizes of toClip_'s columns as those of clip_.
  double clip_[4][5];
  double absClip_[4][5];
  double err_[5];
  const Matrix44* tile_ = nullptr;
  ClipDepth depth_;
  int width_, height_;
  double halfWidth_, halfHeight_;
  int keepSign_ = 1;
  // The fog horizon's cosh and sinh; coshHorizon_ infinite for none.
  double coshHorizon_ = HUGE_VAL, sinhHorizon_ = HUGE_VAL;
};

// One tile of a slice and what of it may reach a pixel centre: its Earth,
// and its beams (beams() of the selection from firstBeam on).
struct SelectedTile {
  int tile = 0, place = 0;
  bool reversed = false;  // the tile's parity differs from the view's: cull the other face
  int keepSign = 1;       // the triangles kept, as for PixelTest::SetTile
  bool earth = false;     // the Earth drawn whole
  bool earthBox = false;  // the Earth's box may cover a pixel centre
  // The renderer draws the tile's Earth at its coarsest, the mesh the
  // selection may test (set by accept).
  bool earthCoarse = false;
  float b = 1, distance = 0;  // the fog brightness and the Earth's distance
  bool fogged = false;        // b and distance are set
  std::uint32_t firstBeam = 0, beamCount = 0;
  // The points of the selection from firstPoint on: the beams', then the
  // Earth's.
  std::uint32_t firstPoint = 0, beamPoints = 0, earthPoints = 0;
  bool Drawn() const { return earth || beamCount > 0 || beamPoints > 0 || earthPoints > 0; }
};

// The tiles of a run of places in a renderer's order, chunk by chunk, in
// order.
struct TileSelection {
  struct Chunk {
    std::vector<SelectedTile> tiles;
    std::vector<int> beams;
    std::vector<CentrePoint> points;
  };
  std::vector<Chunk> chunks;
};

// What a pass chose of its tiles, chunk by chunk, kept for the view it was
// chosen in: while the view holds still the next rounds (which differ only
// by the Earths' turn) choose again only the Earths of the tiles whose
// Earth may show.
class KeptSelection {
 public:
  // What may be kept at most: the nearest chunks of a very large frame are
  // kept, the rest chosen again each round.
  static constexpr std::size_t kMostBytes = std::size_t(160) << 20;
  // Forgets what was kept unless it was chosen for this view
  // (FrameSlices::ViewSerial()) and these tiles (TileOrder::Serial()).
  void Prepare(std::uint64_t view, unsigned long tileOrder) {
    if (view == view_ && tileOrder == tileOrder_) return;
    view_ = view;
    tileOrder_ = tileOrder;
    chunks.clear();
    bytes = 0;
  }
  struct Chunk {
    bool kept = false;
    // The tiles that draw beams or whose Earth may show, their beams and
    // their beams' points.
    std::vector<SelectedTile> tiles;
    std::vector<int> beams;
    std::vector<CentrePoint> points;
  };
  // By place / the selection's chunk size, from the pass's first place.
  std::vector<Chunk> chunks;
  std::atomic<std::size_t> bytes{0};  // kept, at most kMostBytes

 private:
  std::uint64_t view_ = 0;
  unsigned long tileOrder_ = 0;
};

// The tiles at places [first, last) of order that accept(selected), given
// its tile and place, lets through, into out: what a pass that draws every
// beam of its tiles draws.
template <typename Accept>
void AcceptedTiles(const std::vector<int>& order, std::size_t first, std::size_t last, Accept&& accept,
                   std::vector<SelectedTile>& out) {
  out.clear();
  for (std::size_t place = first; place < last; place++) {
    SelectedTile selected;
    selected.tile = order[place];
    selected.place = int(place);
    if (accept(selected)) out.push_back(selected);
  }
}

// The threads a frame's selection uses: those a load would (the cores the
// program may use, or ORVEX_LOAD_THREADS), found once.
int FrameThreads();

// Runs work(worker, k) for every k < count on the frame's threads, which
// wait between frames rather than start anew: the calling thread is worker
// 0, the others 1 to FrameThreads() - 1, each taking the next k not yet
// taken.  What a work raises ends the rest and is raised again here.
void RunFrameWork(std::size_t count, const std::function<void(int, std::size_t)>& work);
// The same, and consume(k) called on the calling thread for k = 0, 1, ...
// in order, each as soon as its work is done, while the other threads go
// on with the rest (the caller does pieces too while it waits).  After a
// failure nothing more is consumed.
void RunFrameWorkInOrder(std::size_t count, const std::function<void(int, std::size_t)>& work,
                         const std::function<void(std::size_t)>& consume);

// How a selection draws what covers a few pixel centres, and what it keeps.
struct SelectionParts {
  // A beam that covers a few pixel centres becomes those centres' points,
  // and so does the Earth, given earthMesh (as the renderer draws it when
  // small).
  bool points = false;
  const SmallMesh* earthMesh = nullptr;
  // Where the choice is kept for the next rounds of a view held still, and
  // taken from: null for none.  Kept only for runs that start at a chunk's
  // first place.
  KeptSelection* kept = nullptr;
};

// Selects the tiles at places [first, last) of order (indices into tiles):
// accept(selected), given its tile and place, decides whether the tile may
// show at all (view volume, fog) and fills in its fog and the faces kept;
// then the pixel test, set to the tile, decides its Earth (a box of
// half-size earthHalf, none when 0) and its beams (none without a tree).
// Across threads where there are many.
//
// consume(chunk), when given, is called on the calling thread with each
// chunk of the selection in order as soon as it is chosen, while the other
// threads choose the next ones: what draws the chunks overlaps the choice.
template <typename Accept>
void SelectTiles(const std::vector<Matrix44>& tiles, const std::vector<int>& order, std::size_t first,
                 std::size_t last, const PixelTest& test, const BeamTree* tree, double earthHalf,
                 Accept&& accept, TileSelection& out,
                 const std::function<void(const TileSelection::Chunk&)>& consume = {},
                 const SelectionParts& parts = {}) {
  constexpr std::size_t kChunk = 128;
  const std::size_t chunks = (last - first + kChunk - 1) / kChunk;
  out.chunks.resize(chunks);
  KeptSelection* const kept = first % kChunk == 0 ? parts.kept : nullptr;
  const std::size_t firstKept = first / kChunk;
  if (kept && kept->chunks.size() < firstKept + chunks) kept->chunks.resize(firstKept + chunks);
  // Each thread its own copy of the test, which holds the tile's.
  std::vector<PixelTest> mine(std::size_t(FrameThreads()), test);
  // The Earth of a tile the test is set to, its points appended.
  const auto earthOf = [&](PixelTest& pixels, SelectedTile& selected, std::vector<CentrePoint>* points) {
    const std::size_t before = points ? points->size() : 0;
    if (parts.earthMesh && points && selected.earthCoarse)
      selected.earth = pixels.CoverEarth(*parts.earthMesh, earthHalf, points) == PixelTest::Cover::Whole;
    else
      selected.earth = true;
    selected.earthPoints = std::uint32_t((points ? points->size() : 0) - before);
  };
  const auto choose = [&](int worker, std::size_t k) {
    PixelTest& pixels = mine[std::size_t(worker)];
    TileSelection::Chunk& chunk = out.chunks[k];
    chunk.tiles.clear();
    chunk.beams.clear();
    chunk.points.clear();
    std::vector<CentrePoint>* points = parts.points ? &chunk.points : nullptr;
    KeptSelection::Chunk* store = kept ? &kept->chunks[firstKept + k] : nullptr;
    if (store && store->kept) {
      // The view as it was: the beams as chosen, the Earths chosen again.
      for (SelectedTile selected : store->tiles) {
        const auto beams = store->beams.begin() + selected.firstBeam;
        const auto beamPoints = store->points.begin() + selected.firstPoint;
        selected.firstBeam = std::uint32_t(chunk.beams.size());
        selected.firstPoint = std::uint32_t(chunk.points.size());
        chunk.beams.insert(chunk.beams.end(), beams, beams + selected.beamCount);
        chunk.points.insert(chunk.points.end(), beamPoints, beamPoints + selected.beamPoints);
        selected.earth = false;
        selected.earthPoints = 0;
        if (selected.earthBox) {
          pixels.SetTile(tiles[std::size_t(selected.tile)], selected.keepSign);
          earthOf(pixels, selected, points);
        }
        if (selected.Drawn()) chunk.tiles.push_back(selected);
      }
      return;
    }
    // The tiles to keep, their beams and points still in the chunk's.
    thread_local std::vector<SelectedTile> keep;
    keep.clear();
    for (std::size_t place = first + k * kChunk, end = std::min(last, place + kChunk); place < end; place++) {
      SelectedTile selected;
      selected.tile = order[place];
      selected.place = int(place);
      if (!accept(selected)) continue;
      pixels.SetTile(tiles[std::size_t(selected.tile)], selected.keepSign);
      selected.firstBeam = std::uint32_t(chunk.beams.size());
      selected.firstPoint = std::uint32_t(chunk.points.size());
      if (tree) pixels.SelectBeams(*tree, chunk.beams, points);
      selected.beamCount = std::uint32_t(chunk.beams.size()) - selected.firstBeam;
      selected.beamPoints = std::uint32_t(chunk.points.size()) - selected.firstPoint;
      selected.earthBox = earthHalf > 0 && pixels.MayCoverOriginBox(earthHalf);
      if (selected.earthBox) earthOf(pixels, selected, points);
      if (selected.Drawn()) chunk.tiles.push_back(selected);
      if (store && (selected.earthBox || selected.beamCount > 0 || selected.beamPoints > 0))
        keep.push_back(selected);
    }
    // Kept while the kept tiles stay within bounds.
    if (store) {
      // Each array made once at its size: many small arrays grown and cut
      // on the frame's threads would leave their memory scattered.
      std::size_t beams = 0, beamPoints = 0;
      for (const SelectedTile& t : keep) {
        beams += t.beamCount;
        beamPoints += t.beamPoints;
      }
      *store = {};
      store->tiles.reserve(keep.size());
      store->beams.reserve(beams);
      store->points.reserve(beamPoints);
      for (SelectedTile t : keep) {
        const auto from = chunk.beams.begin() + t.firstBeam;
        const auto pointsFrom = chunk.points.begin() + t.firstPoint;
        t.firstBeam = std::uint32_t(store->beams.size());
        t.firstPoint = std::uint32_t(store->points.size());
        store->beams.insert(store->beams.end(), from, from + t.beamCount);
        store->points.insert(store->points.end(), pointsFrom, pointsFrom + t.beamPoints);
        store->tiles.push_back(t);
      }
      const std::size_t size = sizeof(KeptSelection::Chunk) + store->tiles.size() * sizeof(SelectedTile) +
                               store->beams.size() * sizeof(int) + store->points.size() * sizeof(CentrePoint);
      if (!(store->kept = (kept->bytes += size) <= KeptSelection::kMostBytes)) *store = {};
    }
  };
  if (consume)
    RunFrameWorkInOrder(chunks, choose, [&](std::size_t k) { consume(out.chunks[k]); });
  else
    RunFrameWork(chunks, choose);
}

}  // namespace orvex
