// The OpenGL frame draws in a few calls per pass, not one or more per tile:
// the draw calls reaching the graphics library counted over one frame of
// sample spaces with thousands of visible tiles.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "files/data_files.h"
#include "render_gl/draw_frame.h"
#include "render_gl/spinning_earth.h"
#include "render_gl/textures.h"
#include "space/space.h"
#include "tests/render_gl/gl_fixture.h"
#include "tests/render_gl/skip_scenes.h"
#include "tests/support/gl_draw_counter.h"
#include "viewer/navigation.h"

namespace orvex {
namespace {

using testing::SkipScene;
using testing::Stand;

class DrawCallsTest : public testing::GLTest, public ::testing::WithParamInterface<SkipScene> {
 protected:
  static constexpr int kWidth = 192, kHeight = 144;
  DrawCallsTest() : GLTest(kWidth, kHeight) {}
  void SetUp() override {
    GLTest::SetUp();
    backend_->clientRect = {0, 0, kWidth, kHeight};
    std::snprintf(theStartDirectory, sizeof theStartDirectory, "%s/data", ORVEX_BINARY_DIR);
    LoadTextures();
    theEarth = std::make_unique<SpinningEarth>();
  }
  void TearDown() override {
    theEarth.reset();
    DeleteTextures();
    theStartDirectory[0] = '\0';
    GLTest::TearDown();
  }
};

TEST_P(DrawCallsTest, AFewPerPass) {
  ASSERT_NO_FATAL_FAILURE(testing::SetUpSkipScene(GetParam()));
  const std::vector<testing::EyePass> passes = testing::DrawnPasses();
  std::size_t shown = 0;
  for (const testing::EyePass& at : passes)
    shown += theNumMatrices - testing::SkippedTiles(thePlacement, at, ClipDepth::MinusOneToOne).size();
  DrawFrame();  // what installing the space prepares
  const int before = testing::GLDrawCalls();
  DrawFrame();
  const int draws = testing::GLDrawCalls() - before;
  RecordProperty("shown", int(shown));
  RecordProperty("draws", draws);
  // Per pass the Earths and the beams of each cull face, one call per 2^16
  // vertices, and the backdrop.
  EXPECT_LE(draws, 8 * int(passes.size()) + 1) << shown << " tiles in view";
  EXPECT_GT(shown, 20 * passes.size());
}

const SkipScene kScenes[] = {
    // name, file, stand, turn, fog, stereo, back hemisphere, eye separation
    {"LongView", "flat/CubeTorusLongView.gen", Stand::Inside, 0.7, 0, 0, 0, 0},
    {"LongViewFogStereo", "flat/CubeTorusLongView.gen", Stand::Inside, 0.7, 1, 1, 0, 0},
    {"Hyperbolic", "hyperbolic/SeifertWeberSpace.gen", Stand::Inside, 0.3, 0, 0, 0, 0},
    {"SphericalBackHemisphere", "spherical/PoincareDodecahedralSpace.mat", Stand::Inside, 0.3, 0, 0, 1, 0},
};
INSTANTIATE_TEST_SUITE_P(Scenes, DrawCallsTest, ::testing::ValuesIn(kScenes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvex
