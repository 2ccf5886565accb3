// Skipping the tiles that cannot be seen changes no pixel of the OpenGL
// edition's frame: every scene of kSkipScenes, drawn offscreen with the
// shipped textures at a window of its own shape, and a domain whose beams
// have a corner that is not a number.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "files/data_files.h"
#include "render_gl/draw_frame.h"
#include "render_gl/textures.h"
#include "space/space.h"
#include "tests/render_gl/gl_fixture.h"
#include "tests/render_gl/skip_scenes.h"
#include "viewer/navigation.h"
#include "viewer/visibility.h"

namespace orvex {
namespace {

using testing::SkipScene;

class SkipUnseenTilesTest : public testing::GLTest {
 protected:
  static constexpr int kWidth = 192, kHeight = 144;

  SkipUnseenTilesTest() : GLTest(kWidth, kHeight) {}
  void SetUp() override {
    GLTest::SetUp();
    backend_->clientRect = {0, 0, kWidth, kHeight};
    backend_->fakeDirectory = "/somewhere/else";
    std::snprintf(theStartDirectory, sizeof theStartDirectory, "%s/data", ORVEX_BINARY_DIR);
    LoadTextures();
    ASSERT_TRUE(backend_->boxes.empty()) << backend_->boxes[0].text;
  }
  void TearDown() override {
    DeleteTextures();
    theSkipUnseenTiles = true;
    theStartDirectory[0] = '\0';
    GLTest::TearDown();
  }
  void SetUpScene(const SkipScene& scene) {
    ASSERT_NO_FATAL_FAILURE(testing::SetUpSkipScene(scene));
    ASSERT_TRUE(backend_->boxes.empty()) << backend_->boxes[0].text;
  }

  static inline const testing::SkipEdition kEdition{DrawFrame, [] { return thePlacement; },
                                                    ClipDepth::MinusOneToOne};
};

class SkipUnseenTilesScenes : public SkipUnseenTilesTest, public ::testing::WithParamInterface<SkipScene> {};

TEST_P(SkipUnseenTilesScenes, ChangesNoPixel) {
  ASSERT_NO_FATAL_FAILURE(SetUpScene(GetParam()));
  testing::CheckSkippingChangesNoPixel(kEdition);
}

INSTANTIATE_TEST_SUITE_P(Scenes, SkipUnseenTilesScenes, ::testing::ValuesIn(testing::kSkipScenes),
                         [](const auto& info) { return std::string(info.param.name); });

// Fog hides most of the long view's tiles; skipping them changes no pixel
// (their depths stay out of the buffer, which is not the picture).
class SkipFoggedTilesScenes : public SkipUnseenTilesTest, public ::testing::WithParamInterface<SkipScene> {};

TEST_P(SkipFoggedTilesScenes, ChangesNoPixel) {
  ASSERT_NO_FATAL_FAILURE(SetUpScene(GetParam()));
  GLint depthBits = 0;
  glGetIntegerv(GL_DEPTH_BITS, &depthBits);
  for (const testing::EyePass& at : testing::DrawnPasses()) {
    const auto hidden = testing::FogHiddenTiles(thePlacement, at, FogForm::PerTile, depthBits);
    ::testing::Test::RecordProperty("hidden_eye" + std::to_string(at.eye), int(hidden.size()));
    EXPECT_GT(hidden.size(), std::size_t(theNumMatrices) / 2) << "eye " << at.eye;
  }
  testing::ExpectSameFrameWithAndWithoutSkipping(kEdition, testing::Compare::Colour);
}

INSTANTIATE_TEST_SUITE_P(Scenes, SkipFoggedTilesScenes, ::testing::ValuesIn(testing::kFogScenes),
                         [](const auto& info) { return std::string(info.param.name); });

// Tiles that overlap: fogged-out tiles in front of grey ones are drawn.
TEST_F(SkipUnseenTilesTest, FogHidesNoTileThatCoversOneItHasNotBlackedOut) {
  ASSERT_NO_FATAL_FAILURE(SetUpScene(testing::kFogScenes[0]));
  testing::UseOverlappingTiles(0.5, 5);
  GLint depthBits = 0;
  glGetIntegerv(GL_DEPTH_BITS, &depthBits);
  EXPECT_GT(testing::FogHiddenTiles(thePlacement, {0, 0}, FogForm::PerTile, depthBits).size(), 0u);
  testing::ExpectSameFrameWithAndWithoutSkipping(kEdition, testing::Compare::Colour);
}

// The beams' radius is then not a number: every tile may show.
TEST_F(SkipUnseenTilesTest, ABeamCornerThatIsNotANumberLosesNoOtherBeam) {
  ASSERT_NO_FATAL_FAILURE(SetUpScene(testing::kSkipScenes[0]));
  ASSERT_NO_FATAL_FAILURE(testing::SpoilFirstBeamCorner());
  testing::ExpectSameFrameWithAndWithoutSkipping(kEdition);
}

}  // namespace
}  // namespace orvex
