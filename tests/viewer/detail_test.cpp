// What a frame draws of a tile: no beam that covers two pixel centres is
// ever left out, in flat and hyperbolic space, through tiles and views of
// every kind; what covers none, faces away or lies behind the eye is; and a
// frame in slices is shown and continued as the view moves or holds still.
#include "viewer/detail.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

#include "geometry/matrix.h"
#include "viewer/frame_slices.h"

namespace orvex {
namespace {

constexpr int kSize = 64;

// A perspective projection of the chart's points (x, y, z, 1) seen down -z
// from the origin, near plane at 0.01, as the renderers' (row vectors).
Matrix44 Perspective(float zoom) {
  Matrix44 p = IdentityMatrix();
  p[0][0] = p[1][1] = zoom;
  p[2][2] = -1;
  p[2][3] = -1;
  p[3][2] = -0.02f;
  p[3][3] = 0;
  return p;
}

// The window position of a chart point through tile and the projection.
bool Window(const float* c, const Matrix44& tile, const Matrix44& projection, double& x, double& y) {
  double world[4], clip[4];
  for (int j = 0; j < 4; j++)
    world[j] = c[0] * tile[0][j] + c[1] * tile[1][j] + c[2] * tile[2][j] + tile[3][j];
  for (int k = 0; k < 4; k++)
    clip[k] = world[0] * projection[0][k] + world[1] * projection[1][k] + world[2] * projection[2][k] +
              world[3] * projection[3][k];
  if (clip[3] <= 1e-9 || clip[2] < -clip[3] || clip[2] > clip[3]) return false;
  x = (clip[0] / clip[3] + 1) * kSize / 2;
  y = (clip[1] / clip[3] + 1) * kSize / 2;
  return true;
}

// The pixel centres the beam's counterclockwise triangles cover, counted
// by brute force (each centre's index into out, when given); -1 where a
// corner is not in front of the eye.
int CoveredCentres(const float* beam, const Matrix44& tile, const Matrix44& projection,
                   std::vector<int>* out = nullptr) {
  double x[4], y[4];
  for (int c = 0; c < 4; c++)
    if (!Window(beam + 3 * c, tile, projection, x[c], y[c])) return -1;
  int covered = 0;
  for (int j = 0; j < kSize; j++)
    for (int i = 0; i < kSize; i++) {
      const double px = i + 0.5, py = j + 0.5;
      bool in = false;
      for (const auto& t : {std::array<int, 3>{0, 1, 2}, std::array<int, 3>{0, 2, 3}}) {
        const double area =
            (x[t[1]] - x[t[0]]) * (y[t[2]] - y[t[0]]) - (y[t[1]] - y[t[0]]) * (x[t[2]] - x[t[0]]);
        if (area <= 0) continue;
        bool inside = true;
        for (int e = 0; e < 3; e++) {
          const int a = t[e], b = t[(e + 1) % 3];
          inside = inside && (x[b] - x[a]) * (py - y[a]) - (y[b] - y[a]) * (px - x[a]) >= 0;
        }
        in = in || inside;
      }
      covered += in;
      if (in && out) out->push_back(j * kSize + i);
    }
  return covered;
}

// The corners of random beams centred within spread of the origin, each
// of a size of spread * 10^e, e from lowest to lowest + decades.
std::vector<float> RandomBeams(std::mt19937& random, int beams, double spread, double lowest,
                               double decades) {
  std::uniform_real_distribution<double> unit(-1, 1);
  std::vector<float> corners;
  for (int b = 0; b < beams; b++) {
    double centre[3];
    for (double& c : centre) c = spread * unit(random);
    const double size = std::pow(10, lowest + decades * (unit(random) + 1) / 2) * spread;
    for (int k = 0; k < 4; k++)
      for (int j = 0; j < 3; j++) corners.push_back(float(centre[j] + size * unit(random)));
  }
  return corners;
}

struct Space {
  GeometryKind geometry;
  double spread;  // how far the beams' corners reach from the origin in the chart
};

void PrintTo(const Space& s, std::ostream* os) {
  *os << (s.geometry == Flat ? "flat" : "hyperbolic") << " space, corners within " << s.spread;
}

class DetailSelection : public ::testing::TestWithParam<Space> {};

TEST_P(DetailSelection, NoBeamThatCoversTwoPixelCentresIsLeftOut) {
  const Space space = GetParam();
  std::mt19937 random(7);
  std::uniform_real_distribution<double> unit(-1, 1);
  // Beams of every size, from a pixel's hundredth to much of the view.
  const int beams = 400;
  const std::vector<float> corners = RandomBeams(random, beams, space.spread, -3, 3);
  BeamTree tree;
  tree.Build(corners.data(), beams, space.geometry);
  const Matrix44 projection = Perspective(1.2f);
  int kept = 0, needed = 0;
  for (int view = 0; view < 40; view++) {
    // Tiles moved away along the line of sight and turned: isometries of
    // the geometry, from near to far.
    Matrix44 tile, turn;
    MatrixTranslation(tile, 2, -(0.2 + 0.15 * view), space.geometry);
    MatrixTranslation(turn, 0, 0.05 * unit(random), space.geometry);
    Matrix44 moved;
    MatrixProduct(moved, turn, tile);
    PixelTest test(IdentityMatrix(), projection, ClipDepth::MinusOneToOne, kSize, kSize);
    test.SetTile(moved, 1);
    std::vector<int> selected;
    test.SelectBeams(tree, selected);
    std::vector<bool> chosen(beams, false);
    for (int b : selected) chosen[b] = true;
    for (int b = 0; b < beams; b++) {
      const int covered = CoveredCentres(&corners[12 * b], moved, projection);
      if (covered >= 2) {
        needed++;
        EXPECT_TRUE(chosen[b]) << "beam " << b << " covers " << covered << " centres in view " << view;
      }
      kept += chosen[b];
    }
  }
  EXPECT_GT(needed, 100) << "too few beams seen for the test to mean much";
  // Most beams cover nothing: the selection must leave most of them out.
  EXPECT_LT(kept, 40 * beams / 2);
}

// With points, a beam that covers a few centres becomes a point at each:
// on the beam, where it covers that very centre.  None of a beam's centres
// is lost, and every beam that covers two is drawn or has its points.
TEST_P(DetailSelection, ABeamOfAFewCentresBecomesAPointOnEach) {
  const Space space = GetParam();
  std::mt19937 random(11);
  const int beams = 400;
  const std::vector<float> corners = RandomBeams(random, beams, space.spread, -2.5, 2);
  BeamTree tree;
  tree.Build(corners.data(), beams, space.geometry);
  const Matrix44 projection = Perspective(1.2f);
  int pointBeams = 0, matched = 0, needed = 0;
  for (int view = 0; view < 30; view++) {
    Matrix44 tile;
    MatrixTranslation(tile, 2, -(0.3 + 0.2 * view), space.geometry);
    PixelTest test(IdentityMatrix(), projection, ClipDepth::MinusOneToOne, kSize, kSize);
    test.SetTile(tile, 1);
    std::vector<int> whole;
    std::vector<CentrePoint> points;
    test.SelectBeams(tree, whole, &points);
    std::vector<std::vector<int>> pointsOf(beams);
    for (const CentrePoint& p : points) {
      // The point on its triangle lands on a pixel centre (as the grid of
      // 1/256 pixel that the corners are snapped to has it).
      float chart[3] = {0, 0, 0};
      for (int k = 0; k < 3; k++)
        for (int j = 0; j < 3; j++) chart[j] += p.weight[k] * corners[12 * p.piece + 3 * p.corner[k] + j];
      double x = 0, y = 0;
      ASSERT_TRUE(Window(chart, tile, projection, x, y));
      const double i = std::floor(x), j = std::floor(y);
      EXPECT_NEAR(x - i, 0.5, 0.01);
      EXPECT_NEAR(y - j, 0.5, 0.01);
      pointsOf[p.piece].push_back(int(j) * kSize + int(i));
    }
    std::vector<bool> drawn(beams, false);
    for (int b : whole) drawn[b] = true;
    for (int b = 0; b < beams; b++) {
      std::vector<int> covered;
      const int count = CoveredCentres(&corners[12 * b], tile, projection, &covered);
      if (!pointsOf[b].empty()) {
        EXPECT_FALSE(drawn[b]) << "beam " << b << " drawn and given points";
        EXPECT_LE(int(pointsOf[b].size()), PixelTest::kPointsAtMost);
        pointBeams++;
        std::sort(pointsOf[b].begin(), pointsOf[b].end());
        matched += pointsOf[b] == covered;
      }
      if (count >= 2) {
        needed++;
        EXPECT_TRUE(drawn[b] || !pointsOf[b].empty()) << "beam " << b << " covers " << count << " centres";
      }
    }
  }
  EXPECT_GT(pointBeams, 100);
  EXPECT_GT(needed, 100);
  // The same centres as the brute force finds, but where the rasterizer's
  // grid of 1/256 pixel decides otherwise.
  EXPECT_GE(matched, pointBeams * 97 / 100) << matched << " of " << pointBeams;
}

INSTANTIATE_TEST_SUITE_P(Geometries, DetailSelection,
                         ::testing::Values(Space{Flat, 0.8}, Space{Hyperbolic, 0.9}, Space{Hyperbolic, 0.3}),
                         [](const auto& info) {
                           return std::string(info.param.geometry == Flat ? "Flat" : "Hyperbolic") +
                                  std::to_string(int(info.index));
                         });

// A beam facing away, one behind the eye and one between pixel centres are
// left out; one straddling the eye's plane is drawn.
TEST(DetailSelectionCases, WhatCannotBeSeenIsLeftOut) {
  const Matrix44 projection = Perspective(1);
  struct Case {
    const char* name;
    std::vector<float> corners;
    bool drawn;
  };
  const Case cases[] = {
      {"facing the eye", {-0.5f, -0.5f, -2, 0.5f, -0.5f, -2, 0.5f, 0.5f, -2, -0.5f, 0.5f, -2}, true},
      {"facing away", {-0.5f, -0.5f, -2, -0.5f, 0.5f, -2, 0.5f, 0.5f, -2, 0.5f, -0.5f, -2}, false},
      {"behind the eye", {-0.5f, -0.5f, 2, 0.5f, -0.5f, 2, 0.5f, 0.5f, 2, -0.5f, 0.5f, 2}, false},
      // Within one pixel, between its centre and the next.
      {"between pixel centres",
       {0.001f, 0.001f, -2, 0.002f, 0.001f, -2, 0.002f, 0.002f, -2, 0.001f, 0.002f, -2},
       false},
      {"through the eye's plane", {-0.5f, -0.5f, -2, 0.5f, -0.5f, -2, 0.5f, 0.5f, 1, -0.5f, 0.5f, 1}, true},
  };
  for (const Case& c : cases) {
    BeamTree tree;
    tree.Build(c.corners.data(), 1, Flat);
    PixelTest test(IdentityMatrix(), projection, ClipDepth::MinusOneToOne, kSize, kSize);
    test.SetTile(IdentityMatrix(), 1);
    std::vector<int> selected;
    test.SelectBeams(tree, selected);
    EXPECT_EQ(!selected.empty(), c.drawn) << c.name;
  }
}

// A view held still: the next round takes the beams kept from the first
// and chooses only the Earths again, as turned now, and gives what a fresh
// choice gives; a new view chooses afresh.
TEST(KeptSelectionTest, AStillViewKeepsItsBeamsAndChoosesTheTurnedEarthsAgain) {
  std::mt19937 random(5);
  std::uniform_real_distribution<double> unit(-1, 1);
  const int beams = 200;
  const std::vector<float> corners = RandomBeams(random, beams, 0.8, -2.1, 1.5);
  BeamTree tree;
  tree.Build(corners.data(), beams, Hyperbolic);
  // Tiles along the line of sight, near to far, a little to the sides.
  std::vector<Matrix44> tiles;
  std::vector<int> order;
  for (int t = 0; t < 700; t++) {
    Matrix44 along, aside, tile;
    MatrixTranslation(along, 2, -(0.3 + 0.01 * t), Hyperbolic);
    MatrixTranslation(aside, t % 2, 0.3 * unit(random), Hyperbolic);
    MatrixProduct(tile, aside, along);
    tiles.push_back(tile);
    order.push_back(t);
  }
  // An octahedron of radius 0.05 turned by angle about z: the Earth.
  auto earth = [](double angle) {
    SmallMesh mesh;
    const double c = std::cos(angle), s = std::sin(angle);
    const double v[6][3] = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const auto& p : v)
      for (double x : {c * p[0] - s * p[1], s * p[0] + c * p[1], p[2]})
        mesh.corners.push_back(float(0.05 * x));
    for (std::uint8_t k = 0; k < 4; k++) {
      const std::uint8_t next = std::uint8_t((k + 1) % 4);
      mesh.triangles.push_back({k, next, 4});
      mesh.triangles.push_back({next, k, 5});
    }
    return mesh;
  };
  PixelTest test(IdentityMatrix(), Perspective(1.2f), ClipDepth::MinusOneToOne, kSize, kSize);
  std::atomic<int> accepted{0};  // on the frame's threads
  auto accept = [&](SelectedTile& s) {
    accepted++;
    s.keepSign = 1;
    s.earthCoarse = true;
    return true;
  };
  // What a selection draws, tile by tile: its beams and its points.
  auto drawn = [](const TileSelection& selection) {
    std::vector<std::vector<float>> out;
    for (const auto& chunk : selection.chunks)
      for (const SelectedTile& s : chunk.tiles) {
        std::vector<float> tile = {float(s.tile), float(s.earth), float(s.beamCount), float(s.beamPoints),
                                   float(s.earthPoints)};
        for (std::uint32_t b = 0; b < s.beamCount; b++) tile.push_back(float(chunk.beams[s.firstBeam + b]));
        for (std::uint32_t n = 0; n < s.beamPoints + s.earthPoints; n++) {
          const CentrePoint& p = chunk.points[s.firstPoint + n];
          tile.insert(tile.end(), {float(p.piece), float(p.corner[0]), p.weight[0], p.weight[1]});
        }
        out.push_back(tile);
      }
    return out;
  };
  const SmallMesh first = earth(0), turned = earth(0.7);
  KeptSelection kept;
  kept.Prepare(7, 1);
  TileSelection a, b, fresh;
  SelectTiles(tiles, order, 0, tiles.size(), test, &tree, 0.05, accept, a, {}, {true, &first, &kept});
  const int firstAccepted = accepted.load();
  EXPECT_EQ(firstAccepted, int(tiles.size()));
  kept.Prepare(7, 1);
  SelectTiles(tiles, order, 0, tiles.size(), test, &tree, 0.05, accept, b, {}, {true, &turned, &kept});
  EXPECT_EQ(accepted.load(), firstAccepted) << "the held view's tiles are not looked at again";
  SelectTiles(tiles, order, 0, tiles.size(), test, &tree, 0.05, accept, fresh, {}, {true, &turned});
  const auto kept2 = drawn(b), fresh2 = drawn(fresh);
  EXPECT_EQ(kept2, fresh2);
  EXPECT_NE(drawn(a), fresh2) << "the Earths' turn changes nothing: the test shows nothing";
  std::size_t beamsDrawn = 0;
  for (const auto& tile : kept2) beamsDrawn += std::size_t(tile[2] + tile[3]);
  EXPECT_GT(beamsDrawn, 50u);
  // A new view forgets what was kept, and so do other tiles.
  kept.Prepare(8, 1);
  EXPECT_TRUE(kept.chunks.empty());
  SelectTiles(tiles, order, 0, tiles.size(), test, &tree, 0.05, accept, b, {}, {true, &turned, &kept});
  kept.Prepare(8, 2);
  EXPECT_TRUE(kept.chunks.empty());
}

// A new view is shown as far as its slice got; held still, the frames go
// on where they stopped and show the picture once whole; a new round begins
// after it; a whole frame forgets the round.
TEST(FrameSlicesTest, ShownWhileTheViewMovesAndWholeOnceItHoldsStill) {
  FrameKey a{{1, 2, 3}, {7}}, b{{1, 2, 3.5f}, {7}}, aNearly{{1, 2, 3 + 1e-7f}, {7}};
  FrameSlices slices;
  struct Step {
    const FrameKey* key;
    std::size_t reached;
    bool finished;
    bool clear;
    std::size_t from;
    bool shown;
  };
  const Step steps[] = {
      {&a, 100, false, true, 0, true},        // a new view: its nearest part shown
      {&aNearly, 40, false, true, 0, false},  // still: drawn again whole, not shown yet
      {&a, 90, false, false, 40, false},      // going on where it stopped
      {&a, 300, true, false, 90, true},       // whole: shown
      {&a, 50, false, true, 0, false},        // a new round, for the turning Earths
      {&b, 20, false, true, 0, true},         // moved: shown as far as it got
      {&b, 500, true, true, 0, true},
      {&b, 500, true, true, 0, true},  // whole within one slice: every frame shown
  };
  int n = 0;
  const FrameKey* last = nullptr;
  std::uint64_t serial = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(::testing::Message() << "step " << n++);
    const FrameSlices::Start start = slices.Begin(*step.key);
    EXPECT_EQ(start.clear, step.clear);
    EXPECT_EQ(start.from, step.from);
    EXPECT_EQ(slices.End(step.reached, step.finished), step.shown);
    EXPECT_EQ(slices.Whole(), step.finished);
    // The view's serial: the same while the view holds still.
    const bool sameView = last && step.key->SameView(*last);
    if (last) {
      EXPECT_EQ(slices.ViewSerial() == serial, sameView);
    }
    last = step.key;
    serial = slices.ViewSerial();
  }
  const FrameSlices::Start whole = slices.Begin(a, true);
  EXPECT_NE(slices.ViewSerial(), serial) << "a whole picture chooses afresh";
  EXPECT_TRUE(whole.clear);
  EXPECT_EQ(whole.from, 0u);
  EXPECT_FALSE(slices.OutOfTime(std::chrono::hours(1)));
  EXPECT_TRUE(slices.End(1000, true));
}

}  // namespace
}  // namespace orvex

namespace orvex {
namespace {

// The frame's threads run each piece of work once, round after round, and
// a piece that fails ends the round with its failure.
TEST(FrameWorkTest, EachPieceOnceAndAFailureRaisedAgain) {
  for (int round = 0; round < 50; round++) {
    const std::size_t count = std::size_t(1 + round * 37 % 500);
    std::vector<std::atomic<int>> runs(count);
    RunFrameWork(count, [&](int worker, std::size_t k) {
      EXPECT_GE(worker, 0);
      EXPECT_LT(worker, FrameThreads());
      runs[k]++;
    });
    for (std::size_t k = 0; k < count; k++)
      ASSERT_EQ(runs[k].load(), 1) << "piece " << k << " round " << round;
  }
  EXPECT_THROW(RunFrameWork(100,
                            [](int, std::size_t k) {
                              if (k == 42) throw std::runtime_error("piece 42");
                            }),
               std::runtime_error);
  std::atomic<int> after{0};
  RunFrameWork(10, [&](int, std::size_t) { after++; });
  EXPECT_EQ(after.load(), 10);

  // Handed on in order, each once its work is done, on the calling thread.
  for (int round = 0; round < 20; round++) {
    const std::size_t count = std::size_t(1 + round * 53 % 300);
    std::vector<std::atomic<int>> done(count);
    std::vector<std::size_t> consumed;
    const auto caller = std::this_thread::get_id();
    RunFrameWorkInOrder(
        count, [&](int, std::size_t k) { done[k] = 1; },
        [&](std::size_t k) {
          EXPECT_EQ(std::this_thread::get_id(), caller);
          EXPECT_EQ(done[k].load(), 1);
          consumed.push_back(k);
        });
    ASSERT_EQ(consumed.size(), count);
    for (std::size_t k = 0; k < count; k++) ASSERT_EQ(consumed[k], k);
  }
  std::size_t consumedBeforeFailure = 0;
  EXPECT_THROW(RunFrameWorkInOrder(
                   200,
                   [](int, std::size_t k) {
                     if (k == 150) throw std::runtime_error("piece 150");
                   },
                   [&](std::size_t) { consumedBeforeFailure++; }),
               std::runtime_error);
  EXPECT_LE(consumedBeforeFailure, 150u);
}

}  // namespace
}  // namespace orvex
