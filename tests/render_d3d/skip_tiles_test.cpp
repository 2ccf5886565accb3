// Skipping the tiles that cannot be seen changes no pixel of the Direct3D
// edition's frame, drawn through our Direct3D layer with the shipped
// textures: every scene of kSkipScenes, the viewer placed from eye to world
// and the view the placement's inverse; and a domain whose beams have a
// corner that is not a number.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "d3d/d3d.h"
#include "files/data_files.h"
#include "render_d3d/device.h"
#include "render_d3d/draw_frame.h"
#include "space/beams.h"
#include "space/space.h"
#include "tests/render_d3d/d3d_fixture.h"
#include "tests/render_gl/skip_scenes.h"
#include "viewer/navigation.h"
#include "viewer/visibility.h"

namespace orvex::render_d3d {
namespace {

using orvex::testing::SkipScene;

// The Weeks manifold's file with the cutoff given, under the build tree, as
// a path below data/spaces (where the scenes' files are looked for).
std::string WeeksOutTo(double cutoff) {
  std::ifstream in(std::string(ORVEX_SOURCE_DIR) + "/data/spaces/hyperbolic/census/m003_-3_1.gen");
  std::string line;
  std::getline(in, line);
  std::stringstream rest;
  rest << in.rdbuf();
  const std::string name = "weeks_" + std::to_string(cutoff) + ".gen";
  std::ofstream(std::string(ORVEX_BINARY_DIR) + "/" + name) << cutoff << "\n" << rest.str();
  return std::filesystem::relative(std::string(ORVEX_BINARY_DIR) + "/" + name,
                                   std::string(ORVEX_SOURCE_DIR) + "/data/spaces")
      .string();
}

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

// In hyperbolic space the fog hides beams one by one, past a horizon,
// wherever their tile lies: leaving them out, as the frame chooses its
// beams, changes no pixel, toward black or a colour, from inside the domain
// of the Weeks manifold listed out to 4.5 (13,323 tiles: enough for the
// frame to choose) and from beside a corner where beams meet.
TEST_F(D3DSkipUnseenTiles, BeamsPastTheFogHorizonChangeNoPixel) {
  using orvex::testing::Stand;
  const std::string weeks = WeeksOutTo(4.5);
  for (const SkipScene& scene :
       {SkipScene{"WeeksFog", weeks.c_str(), Stand::Inside, 0.7, 1, 0, 0, 0},
        SkipScene{"WeeksFogNearCorner", weeks.c_str(), Stand::NearCorner, 0.3, 1, 0, 0, 0}}) {
    SCOPED_TRACE(scene.name);
    ASSERT_NO_FATAL_FAILURE(SetUpScene(scene));
    ASSERT_GT(theNumMatrices, 10000);
    const int depthBits = int(theContext->GetZBufferBitDepth());
    const double radius = SceneryRadius(0.05, BeamRadius(*theDirichletDomain));
    ASSERT_LT(FogHorizon(radius, 0, 0, depthBits),
              FogStopDistance(radius, 0, 0, depthBits, FogForm::PerVertex))
        << "no beam past the horizon in a tile the frame draws";
    for (d3d::D3DCOLOR colour : {d3d::D3DCOLOR(0xFF000000), d3d::D3DCOLOR(0xFF3366AA)}) {
      SCOPED_TRACE(::testing::Message() << "fog colour " << std::hex << colour);
      theFogColor = colour;
      orvex::testing::ExpectSameChosenFrameWithAndWithoutSkipping(kEdition, orvex::testing::Compare::Colour);
    }
  }
}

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
