// Skipping the tiles that cannot be seen changes no pixel of the Direct3D
// edition's frame, drawn through our Direct3D layer with the shipped
// textures: every scene of kSkipScenes, the viewer placed from eye to world
// and the view the placement's inverse; and a domain whose beams have a
// corner that is not a number.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "d3d/d3d.h"
#include "files/data_files.h"
#include "render_d3d/device.h"
#include "render_d3d/draw_frame.h"
#include "space/space.h"
#include "tests/render_d3d/d3d_fixture.h"
#include "tests/render_gl/skip_scenes.h"
#include "viewer/navigation.h"
#include "viewer/visibility.h"

namespace orvex::render_d3d {
namespace {

using orvex::testing::SkipScene;

// The view matrix DrawFrame sets.
Matrix44 View() {
  Matrix44 view = IdentityMatrix();
  d3d::D3DXMatrixInverse(&view, nullptr, &thePlacement);
  return view;
}

class D3DSkipUnseenTiles : public testing::D3DTest {
 protected:
  D3DSkipUnseenTiles() : D3DTest(160) {}
  void SetUp() override {
    D3DTest::SetUp();
    backend_->fakeDirectory = "/somewhere/else";
    std::snprintf(theStartDirectory, sizeof theStartDirectory, "%s/data", ORVEX_BINARY_DIR);
    StartGraphics();
    ASSERT_TRUE(backend_->boxes.empty()) << backend_->boxes[0].text;
  }
  void TearDown() override {
    theSkipUnseenTiles = true;
    D3DTest::TearDown();
  }
  void SetUpScene(const SkipScene& scene) {
    ASSERT_NO_FATAL_FAILURE(orvex::testing::SetUpSkipScene(scene));
    ASSERT_TRUE(backend_->boxes.empty()) << backend_->boxes[0].text;
  }

  static inline const orvex::testing::SkipEdition kEdition{DrawFrame, View, ClipDepth::ZeroToOne};
};

class D3DSkipUnseenTilesScenes : public D3DSkipUnseenTiles,
                                 public ::testing::WithParamInterface<SkipScene> {};

TEST_P(D3DSkipUnseenTilesScenes, ChangesNoPixel) {
  ASSERT_NO_FATAL_FAILURE(SetUpScene(GetParam()));
  orvex::testing::CheckSkippingChangesNoPixel(kEdition);
  EXPECT_TRUE(backend_->boxes.empty()) << backend_->boxes[0].text;
}

INSTANTIATE_TEST_SUITE_P(Scenes, D3DSkipUnseenTilesScenes, ::testing::ValuesIn(orvex::testing::kSkipScenes),
                         [](const auto& info) { return std::string(info.param.name); });

// Fog hides most of the long view's tiles, each beam fogged by its domain
// vertices, toward black or toward a colour of the user's; skipping them
// changes no pixel (their depths stay out of the buffer, which is not the
// picture).
class D3DSkipFoggedTilesScenes : public D3DSkipUnseenTiles,
                                 public ::testing::WithParamInterface<SkipScene> {};

TEST_P(D3DSkipFoggedTilesScenes, ChangesNoPixel) {
  ASSERT_NO_FATAL_FAILURE(SetUpScene(GetParam()));
  const int depthBits = int(theContext->GetZBufferBitDepth());
  ASSERT_GT(depthBits, 0);
  for (const orvex::testing::EyePass& at : orvex::testing::DrawnPasses()) {
    const auto hidden = orvex::testing::FogHiddenTiles(View(), at, FogForm::PerVertex, depthBits);
    ::testing::Test::RecordProperty("hidden_eye" + std::to_string(at.eye), int(hidden.size()));
    EXPECT_GT(hidden.size(), std::size_t(theNumMatrices) / 2) << "eye " << at.eye;
  }
  for (d3d::D3DCOLOR colour : {d3d::D3DCOLOR(0xFF000000), d3d::D3DCOLOR(0xFF3366AA)}) {
    SCOPED_TRACE(::testing::Message() << "fog colour " << std::hex << colour);
    theFogColor = colour;
    orvex::testing::ExpectSameFrameWithAndWithoutSkipping(kEdition, orvex::testing::Compare::Colour);
  }
}

INSTANTIATE_TEST_SUITE_P(Scenes, D3DSkipFoggedTilesScenes, ::testing::ValuesIn(orvex::testing::kFogScenes),
                         [](const auto& info) { return std::string(info.param.name); });

// Tiles that overlap: fogged-out tiles in front of ones fogged partly, by
// the vertices of their beams, are drawn.
TEST_F(D3DSkipUnseenTiles, FogHidesNoTileThatCoversOneItHasNotFoggedOut) {
  ASSERT_NO_FATAL_FAILURE(SetUpScene(orvex::testing::kFogScenes[0]));
  orvex::testing::UseOverlappingTiles(0.5, 5);
  const int depthBits = int(theContext->GetZBufferBitDepth());
  EXPECT_GT(orvex::testing::FogHiddenTiles(View(), {0, 0}, FogForm::PerVertex, depthBits).size(), 0u);
  theFogColor = 0xFF3366AA;
  orvex::testing::ExpectSameFrameWithAndWithoutSkipping(kEdition, orvex::testing::Compare::Colour);
}

// The beams' radius is then not a number: every tile may show.
TEST_F(D3DSkipUnseenTiles, ABeamCornerThatIsNotANumberLosesNoOtherBeam) {
  ASSERT_NO_FATAL_FAILURE(SetUpScene(orvex::testing::kSkipScenes[0]));
  ASSERT_NO_FATAL_FAILURE(orvex::testing::SpoilFirstBeamCorner());
  orvex::testing::ExpectSameFrameWithAndWithoutSkipping(kEdition);
}

}  // namespace
}  // namespace orvex::render_d3d
