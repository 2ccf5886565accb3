// The Direct3D frame draws in a few calls per pass, not one or more per
// tile: the draw calls our Direct3D layer makes to the graphics library
// counted over one frame of sample spaces with thousands of visible tiles.
// A spherical space, whose tiles leave the chart w > 0, is drawn tile by
// tile and is not among them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "d3d/d3d.h"
#include "files/data_files.h"
#include "render_d3d/draw_frame.h"
#include "space/space.h"
#include "tests/render_d3d/d3d_fixture.h"
#include "tests/render_gl/skip_scenes.h"
#include "tests/support/gl_draw_counter.h"
#include "viewer/navigation.h"

namespace orvex::render_d3d {
namespace {

using orvex::testing::SkipScene;
using orvex::testing::Stand;

class D3DDrawCallsTest : public testing::D3DTest, public ::testing::WithParamInterface<SkipScene> {
 protected:
  D3DDrawCallsTest() : D3DTest(160) {}
  void SetUp() override {
    D3DTest::SetUp();
    std::snprintf(theStartDirectory, sizeof theStartDirectory, "%s/data", ORVEX_BINARY_DIR);
    StartGraphics();
  }
};

TEST_P(D3DDrawCallsTest, AFewPerPass) {
  ASSERT_NO_FATAL_FAILURE(orvex::testing::SetUpSkipScene(GetParam()));
  Matrix44 view = IdentityMatrix();
  d3d::D3DXMatrixInverse(&view, nullptr, &thePlacement);
  const std::vector<orvex::testing::EyePass> passes = orvex::testing::DrawnPasses();
  std::size_t shown = 0;
  for (const orvex::testing::EyePass& at : passes)
    shown += theNumMatrices - orvex::testing::SkippedTiles(view, at, ClipDepth::ZeroToOne).size();
  DrawFrame();  // what installing the space prepares
  const int before = orvex::testing::GLDrawCalls();
  DrawFrame();
  const int draws = orvex::testing::GLDrawCalls() - before;
  RecordProperty("shown", int(shown));
  RecordProperty("draws", draws);
  // Per pass the Earths and the beams of each cull face, one call per 2^16
  // vertices.
  EXPECT_LE(draws, 8 * int(passes.size())) << shown << " tiles in view";
  EXPECT_GT(shown, 20 * passes.size());
  EXPECT_TRUE(backend_->boxes.empty());
}

const SkipScene kScenes[] = {
    // name, file, stand, turn, fog, stereo, back hemisphere, eye separation
    {"LongView", "flat/CubeTorusLongView.gen", Stand::Inside, 0.7, 0, 0, 0, 0},
    {"LongViewFogStereo", "flat/CubeTorusLongView.gen", Stand::Inside, 0.7, 1, 1, 0, 0},
    {"Hyperbolic", "hyperbolic/SeifertWeberSpace.gen", Stand::Inside, 0.3, 0, 0, 0, 0},
};
INSTANTIATE_TEST_SUITE_P(Scenes, D3DDrawCallsTest, ::testing::ValuesIn(kScenes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvex::render_d3d
