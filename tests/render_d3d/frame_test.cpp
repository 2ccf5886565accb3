// The Direct3D frame drawn on our layer and read back: the clear to the fog
// colour and the hint, the read-out, the globe's fog and level of detail,
// beams fading along their length, the backdrop, stereo, the error boxes
// of the scene objects and a lost device.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "d3d/d3d_testing.h"
#include "platform/program.h"
#include "render_d3d/beams.h"
#include "render_d3d/device.h"
#include "render_d3d/draw_frame.h"
#include "render_d3d/fog_specular.h"
#include "render_d3d/spinning_earth.h"
#include "space/space.h"
#include "tests/render_d3d/d3d_fixture.h"
#include "viewer/navigation.h"
#include "viewer/options.h"
#include "viewer/projection.h"
#include "viewer/viewer.h"

namespace orvex::render_d3d {
namespace {

using platform::RecordedBox;
using testing::Pixel;

MATCHER_P3(IsColour, r, g, b, "") {
  const int tolerance = 2;
  return std::abs(int(arg[0]) - r) <= tolerance && std::abs(int(arg[1]) - g) <= tolerance &&
         std::abs(int(arg[2]) - b) <= tolerance;
}

class D3DFrame : public testing::D3DTest {
 protected:
  explicit D3DFrame(int size = kSize) : D3DTest(size) {}
  void SetUp() override {
    D3DTest::SetUp();
    WriteTexture("EarthColor.bmp", 200, 100, 50);
    WriteGreyTexture("EarthGrey.bmp", 200);
    WriteTexture("Beam.bmp", 255, 255, 255);
    WriteTexture("Spaceship.bmp", 200, 100, 50);
    StartGraphics();
  }
};

// A bigger window, where the overlay texts have room.
class D3DFrameText : public D3DFrame {
 protected:
  D3DFrameText() : D3DFrame(256) {}
  // Pixels of this colour within rows [top, bottom).
  int CountInRows(int top, int bottom, std::uint8_t r, std::uint8_t g, std::uint8_t b) const {
    int n = 0;
    for (int y = top; y < bottom; y++)
      for (int x = 0; x < Size(); x++) {
        const Pixel p = At(x, y);
        n += p[0] == r && p[1] == g && p[2] == b;
      }
    return n;
  }
};

TEST_F(D3DFrameText, NoSpaceClearsToTheFogColourAndShowsTheCyanHint) {
  theFogColor = 0x00FF0000;  // pure red, as the colour dialog gives it
  DrawFrame();
  const int top = int(0.1 * Size());
  EXPECT_EQ(CountColour(0, 255, 255), CountInRows(top, Size(), 0, 255, 255));
  EXPECT_GT(CountInRows(top, top + 20, 0, 255, 255), 40);
  EXPECT_EQ(CountInRows(0, top, 0, 255, 255), 0);
  EXPECT_THAT(At(Size() - 1, Size() - 1), IsColour(255, 0, 0));
  EXPECT_THAT(At(0, 0), IsColour(255, 0, 0));
  EXPECT_GT(CountColour(255, 0, 0), Size() * Size() * 3 / 4);

  // A space loaded: the hint is gone.
  theEarthFlag = 0;
  SetTiles({IdentityMatrix()}, {0});
  DrawFrame();
  EXPECT_EQ(CountColour(0, 255, 255), 0);
  EXPECT_EQ(CountColour(255, 0, 0), Size() * Size());
  EXPECT_TRUE(backend_->boxes.empty());
}

TEST_F(D3DFrameText, TheReadoutIsRedTextATwentiethDown) {
  theEarthFlag = 0;
  SetTiles({IdentityMatrix()}, {0});
  theFrameRateFlag = 1;
  backend_->tick = 1000;
  DrawFrame();
  EXPECT_EQ(theLastDrawTime, 1000u);
  const int top = int(0.05 * Size());
  EXPECT_GT(CountInRows(top, top + 20, 255, 0, 0), 20);
  EXPECT_EQ(CountInRows(0, top, 255, 0, 0), 0);
  EXPECT_EQ(CountInRows(top + 30, Size(), 255, 0, 0), 0);

  // Off: no text, and the last draw time stays.
  theFrameRateFlag = 0;
  backend_->tick = 2000;
  DrawFrame();
  EXPECT_EQ(CountColour(255, 0, 0), 0);
  EXPECT_EQ(theLastDrawTime, 1000u);
}

TEST_F(D3DFrame, TheGlobeTakesTheFogOfItsDistanceAndTheLevelForIt) {
  struct Case {
    float distance;
    int level;
    d3d::D3DCOLOR specular;
  };
  const Case cases[] = {
      {1.5f, 1, 0xFFFFFFFF}, {1.75f, 0, 0x7FFFFFFF}, {2.0f, 0, 0x00FFFFFF}, {0.5f, 2, 0xFFFFFFFF}};
  theBeamsFlag = 0;
  theFogColor = 0xFF0000FF;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    SetTiles({FlatTranslation(0, 0, c.distance)}, {0});
    for (int l = 0; l < 3; l++)
      for (const auto& v : theEarth->Level(l).vertices) const_cast<d3d::D3DLVERTEX&>(v).specular = 0x12345678;
    DrawFrame();
    for (int l = 0; l < 3; l++)
      for (const auto& v : theEarth->Level(l).vertices) {
        EXPECT_EQ(v.specular, l == c.level ? c.specular : 0x12345678u);
        if (l == c.level) {
          EXPECT_EQ(v.diffuse, 0xFFFFFFFFu);
        }
      }
    const Pixel centre = At(Size() / 2, Size() / 2);
    if (c.specular == 0xFFFFFFFF) {
      EXPECT_THAT(centre, IsColour(200, 100, 50));
    } else if (c.specular == 0x00FFFFFF) {
      // The globe has exactly the fog colour: the whole frame is blue.
      EXPECT_EQ(CountColour(0, 0, 255), Size() * Size());
    } else {
      EXPECT_THAT(centre, IsColour(100, 50, 25 + 128));
    }
  }
  EXPECT_TRUE(backend_->boxes.empty());
}

TEST_F(D3DFrame, ABeamFadesFromThePictureToTheFogColourAlongItsLength) {
  // One beam at depth 1 from x = 0 (tail, distance 1) to x = sqrt 3 (tip,
  // distance 2), 0.1 wide; the viewer at the origin.
  BeamMesh mesh;
  const float x1 = std::sqrt(3.0f);
  mesh.vertexPoints = {0, 0, 1, 1, x1, 0, 1, 1};
  mesh.vertexFog = {0, 0};
  mesh.edgeEnds = {0, 1};
  mesh.corners = {{0, -0.05f, 1, 0, 0, 0, 0, 0},
                  {0, 0.05f, 1, 0, 0, 0, 0, 1},
                  {x1, 0.05f, 1, 0, 0, 0, 4, 1},
                  {x1, -0.05f, 1, 0, 0, 0, 4, 0}};
  d3d::IDirect3DDevice7* device = theContext->GetD3DDevice();
  const Matrix44 identity = IdentityMatrix();
  const Matrix44 projection = Projection(0.5f, -0.45f);  // x = 0 to sqrt 3 lands on x' = -0.45 to 0.42
  ASSERT_EQ(device->Clear(0, nullptr, d3d::D3DCLEAR_TARGET | d3d::D3DCLEAR_ZBUFFER, 0xFF000000, 1, 0), 0);
  ASSERT_EQ(device->BeginScene(), 0);
  device->SetRenderState(d3d::D3DRENDERSTATE_LIGHTING, 0);
  device->SetRenderState(d3d::D3DRENDERSTATE_FOGENABLE, 1);
  device->SetRenderState(d3d::D3DRENDERSTATE_FOGCOLOR, 0xFF0000FF);
  device->SetRenderState(d3d::D3DRENDERSTATE_CULLMODE, d3d::D3DCULL_NONE);
  device->SetTransform(d3d::D3DTRANSFORMSTATE_VIEW, &identity);
  device->SetTransform(d3d::D3DTRANSFORMSTATE_PROJECTION, &projection);
  RenderBeams(device, mesh, identity, identity, theTextures[kBeamSlot], 0xFFFFFFFF, 0, FogSpecular);
  device->EndScene();
  device->Release();
  EXPECT_TRUE(backend_->boxes.empty());

  EXPECT_EQ(mesh.vertexFog, (std::vector<d3d::D3DCOLOR>{0xFFFFFFFF, 0x00FFFFFF}));
  EXPECT_EQ(mesh.corners[0].specular, 0xFFFFFFFFu);
  EXPECT_EQ(mesh.corners[1].specular, 0xFFFFFFFFu);
  EXPECT_EQ(mesh.corners[2].specular, 0x00FFFFFFu);
  EXPECT_EQ(mesh.corners[3].specular, 0x00FFFFFFu);

  // Along the beam, red falls from full to nothing as blue rises.
  const int y = Size() / 2, left = int(Size() * (1 - 0.45) / 2), right = int(Size() * (1 + 0.42) / 2);
  EXPECT_GT(At(left + 1, y)[0], 225);
  EXPECT_LT(At(right - 1, y)[0], 30);
  int previous = 256;
  for (int x = left + 1; x < right; x++) {
    const Pixel p = At(x, y);
    EXPECT_LE(p[0], previous) << x;
    EXPECT_EQ(p[1], p[0]) << x;
    EXPECT_EQ(p[2], 255) << x;
    previous = p[0];
  }
  EXPECT_NEAR(At((left + right) / 2, y)[0], 128, 20);
}

TEST_F(D3DFrame, TheBackdropIsBlended25To255UnderFogAndAbsentInStereo) {
  theGeometry = Spherical;
  theFogColor = 0xFFFF0000;
  theFogFlag = 1;
  DrawFrame();
  const int x = Size() - 2, y = Size() - 2;  // clear of the hint
  EXPECT_THAT(At(x, y), IsColour(20 + 230, 10, 5));
  theFogFlag = 0;
  DrawFrame();
  EXPECT_THAT(At(x, y), IsColour(200, 100, 50));
  theStereoFlag = 1;
  DrawFrame();
  EXPECT_THAT(At(x, y), IsColour(0, 0, 0));
  EXPECT_TRUE(backend_->boxes.empty());
}

TEST_F(D3DFrame, StereoPutsTheEyesInTheirChannelsAndAddsThem) {
  theStereoFlag = 1;
  theBeamsFlag = 0;
  theFogColor = 0xFFFFFFFF;  // stereo fogs toward black whatever the fog colour
  for (auto& pass : theProjections[1]) pass = Projection(kZoom, -0.2f);
  for (auto& pass : theProjections[2]) pass = Projection(kZoom, 0.2f);
  SetTiles({FlatTranslation(0, 0, 1)}, {0});
  DrawFrame();
  const int y = Size() / 2;
  EXPECT_THAT(At(14, y), IsColour(200, 0, 0));      // left eye alone
  EXPECT_THAT(At(50, y), IsColour(0, 200, 200));    // right eye alone
  EXPECT_THAT(At(32, y), IsColour(200, 200, 200));  // both
  EXPECT_THAT(At(2, 2), IsColour(0, 0, 0));
  EXPECT_TRUE(backend_->boxes.empty());
}

// A scene object's failure is its own box, once while it lasts (not per
// tile per frame), and again after a frame in which the object drew; a lost
// device is no box at all but goes on to the frame, which rebuilds.
TEST_F(D3DFrame, TheSceneObjectsReportALastingFailureOnceAndALostDeviceNever) {
  const Matrix44 tile = FlatTranslation(0, 0, 1), placement = IdentityMatrix();
  BeamMesh mesh;
  mesh.vertexPoints = {0, 0, 1, 1};
  mesh.vertexFog = {0};
  mesh.corners.resize(8);
  mesh.edgeEnds = {0, 0, 0, 0};
  // Drawing outside a scene fails at the drawing call: three frames of two
  // tiles each.
  const auto drawOutsideAScene = [&](int frames) {
    d3d::IDirect3DDevice7* device = theContext->GetD3DDevice();
    for (int frame = 0; frame < frames; frame++) {
      for (int i = 0; i < 2; i++) {
        theEarth->Draw(device, tile, placement, nullptr, 0xFFFFFFFF, 0, FogSpecular);
        RenderBeams(device, mesh, tile, placement, nullptr, 0xFFFFFFFF, 0, FogSpecular);
      }
      theDrawingFailures.EndFrame();
    }
    device->Release();
  };
  drawOutsideAScene(3);
  const std::vector<RecordedBox> once{{"Rendering Error in SpinningEarth", "D3DERR_SCENE_NOT_IN_SCENE"},
                                      {"Rendering Error in RenderBeams()", "D3DERR_SCENE_NOT_IN_SCENE"}};
  EXPECT_EQ(backend_->boxes, once);
  theBeamsFlag = 0;
  DrawFrame();  // the Earth draws; the beams are not drawn at all
  drawOutsideAScene(1);
  EXPECT_EQ(backend_->boxes.size(), 4u);

  backend_->boxes.clear();
  d3d::testing::LoseAllContexts();
  d3d::IDirect3DDevice7* device = theContext->GetD3DDevice();
  for (int object = 0; object < 2; object++) {
    try {
      if (object == 0) theEarth->Draw(device, tile, placement, nullptr, 0xFFFFFFFF, 0, FogSpecular);
      if (object == 1) RenderBeams(device, mesh, tile, placement, nullptr, 0xFFFFFFFF, 0, FogSpecular);
      ADD_FAILURE() << "the loss did not reach the frame";
    } catch (DeviceLost* lost) {
      delete lost;
    }
  }
  device->Release();
  EXPECT_TRUE(backend_->boxes.empty());
}

// In the frame itself: the Earth's texture kept from a context that is gone
// fails at every tile of every frame; that is one box, until a frame draws
// the Earth without failing.
TEST_F(D3DFrame, ALastingFailureInTheFrameIsOneBoxUntilAFrameWithoutIt) {
  d3d::IDirectDrawSurface7* stale = theTextures[kEarthColorSlot];
  stale->AddRef();
  ShutDownGraphics();
  StartGraphics();
  d3d::IDirectDrawSurface7* sound = theTextures[kEarthColorSlot];
  theBeamsFlag = 0;
  SetTiles({FlatTranslation(0, 0, 1), FlatTranslation(0.2f, 0, 1), FlatTranslation(-0.2f, 0, 1)}, {0, 0, 0});
  const auto frames = [&](d3d::IDirectDrawSurface7* texture, int count) {
    theTextures[kEarthColorSlot] = texture;
    for (int i = 0; i < count; i++) DrawFrame();
  };
  frames(stale, 3);
  const RecordedBox box{"Rendering Error in SpinningEarth", "DDERR_INVALIDOBJECT"};
  EXPECT_EQ(backend_->boxes, std::vector<RecordedBox>{box});
  frames(sound, 1);
  EXPECT_THAT(At(Size() / 2, Size() / 2), IsColour(200, 100, 50));
  frames(stale, 2);
  EXPECT_EQ(backend_->boxes, (std::vector<RecordedBox>{box, box}));
  theTextures[kEarthColorSlot] = sound;
  stale->Release();
}

TEST_F(D3DFrame, NothingIsDrawnWithoutAWindowOrWhileMinimized) {
  theFogColor = 0xFF00FF00;
  DrawFrame();
  theFogColor = 0xFFFF0000;
  platform::theWindowIsMinimized = 1;
  DrawFrame();
  platform::theWindowIsMinimized = 0;
  platform::theMainWindow = nullptr;
  DrawFrame();
  EXPECT_THAT(At(1, 1), IsColour(0, 255, 0));
}

TEST(D3DProjection, TheDefaultsGiveTheDirect3DDepthRange) {
  platform::ScopedRecordingBackend backend;
  backend->clientRect = {0, 0, 500, 500};
  platform::theMainWindow = platform::RecordingBackend::FakeWindow();
  ResetViewerState(kDirect3DEdition);
  BuildProjections();
  const Matrix44& p = theProjections[0][0];
  const float expected[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0.5f, 1}, {0, 0, -0.005f, 0}};
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) EXPECT_FLOAT_EQ(p[i][j], expected[i][j]) << i << "," << j;
  ResetViewerState(kOpenGLEdition);
  platform::theMainWindow = nullptr;
}

}  // namespace
}  // namespace orvex::render_d3d
