// Skipping the tiles that cannot be seen changes no pixel of the Direct3D
// edition's frame, drawn through our Direct3D layer with the shipped
// textures: every scene of kSkipScenes, the viewer placed from eye to world
// and the view the placement's inverse; and a domain whose beams have a
// corner that is not a number.
#include <gtest/gtest.h>

#include <cstdio>

#include "d3d/d3d.h"
#include "files/data_files.h"
#include "render_d3d/draw_frame.h"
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

// The beams' radius is then not a number: every tile may show.
TEST_F(D3DSkipUnseenTiles, ABeamCornerThatIsNotANumberLosesNoOtherBeam) {
  ASSERT_NO_FATAL_FAILURE(SetUpScene(orvex::testing::kSkipScenes[0]));
  ASSERT_NO_FATAL_FAILURE(orvex::testing::SpoilFirstBeamCorner());
  orvex::testing::ExpectSameFrameWithAndWithoutSkipping(kEdition);
}

}  // namespace
}  // namespace orvex::render_d3d
