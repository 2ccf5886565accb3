// The device against pixels: transforms, depth range, culling, fog,
// texture modulation, blending, the wrap seam, and its error codes.
#include <GL/gl.h>

#include <set>

#include "tests/d3d/d3d_fixture.h"

namespace orvex::d3d::testing {
namespace {

constexpr D3DCOLOR kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;

class DeviceTest : public D3DTest {};

TEST_F(DeviceTest, WorldThenViewThenProjectionOnRowVectors) {
  // A point is drawn at v * world * view * projection: the world turns
  // (0.25, 0) to (0, 0.25), the view then moves it right by 0.5.  The
  // other order would put it at (0, 0.75).
  D3DXMATRIX world, view, projection;
  D3DXMatrixRotationZ(&world, 1.5707964f);
  D3DXMatrixIdentity(&view);
  view[3][0] = 0.5f;
  D3DXMatrixIdentity(&projection);
  projection[0][0] = 2;  // and the projection doubles x
  ASSERT_EQ(device_->SetTransform(D3DTRANSFORMSTATE_WORLD, &world), S_OK);
  ASSERT_EQ(device_->SetTransform(D3DTRANSFORMSTATE_VIEW, &view), S_OK);
  ASSERT_EQ(device_->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &projection), S_OK);
  ClearAll();
  // Around (0.25, 0) in world coordinates, turned a quarter: still a square.
  ASSERT_EQ(DrawQuad(Quad(0.2f, -0.05f, 0.3f, 0.05f, 0.5f, kGreen)), S_OK);
  EXPECT_TRUE(Near(AtNdc(1.0f - 0.01f, 0.25f), {0, 255, 0}));  // x (0 + 0.5) * 2 = 1: right edge
  EXPECT_TRUE(Near(AtNdc(0.5f, 0.25f), {0, 0, 0}));
  EXPECT_TRUE(Near(AtNdc(0, 0.75f), {0, 0, 0}));
}

TEST_F(DeviceTest, DepthRunsFromZeroToOneAndOutsideIsClipped) {
  ClearAll(0xFF000000);
  // With the identity projection depth is z itself.  Far first, near
  // second and a middle one last: the near one stays in front.
  ASSERT_EQ(DrawQuad(Quad(-1, -1, 1, 1, 0.99f, kRed)), S_OK);
  ASSERT_EQ(DrawQuad(Quad(-1, -1, 1, 1, 0.01f, kGreen)), S_OK);
  ASSERT_EQ(DrawQuad(Quad(-1, -1, 1, 1, 0.5f, kBlue)), S_OK);
  EXPECT_TRUE(Near(AtNdc(0, 0), {0, 255, 0}));
  EXPECT_NEAR(gl_.Depth(32, 32), 0.01, 1e-3);

  // Beyond either end of the range nothing is drawn.
  ClearAll(0xFF000000);
  ASSERT_EQ(DrawQuad(Quad(-1, -1, 0, 1, -0.01f, kRed)), S_OK);
  ASSERT_EQ(DrawQuad(Quad(0, -1, 1, 1, 1.01f, kRed)), S_OK);
  EXPECT_TRUE(Near(AtNdc(-0.5f, 0), {0, 0, 0}));
  EXPECT_TRUE(Near(AtNdc(0.5f, 0), {0, 0, 0}));
}

TEST_F(DeviceTest, TheEyeLooksAlongPlusZThroughTheProgramsProjection) {
  // The whole-space projection of the programs: depth 0.5 - 0.005 / z.
  D3DXMATRIX projection;
  D3DXMatrixIdentity(&projection);
  projection[2][2] = 0.5f;
  projection[2][3] = 1;
  projection[3][2] = -0.005f;
  projection[3][3] = 0;
  ASSERT_EQ(device_->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &projection), S_OK);
  ClearAll();
  ASSERT_EQ(DrawQuad(Quad(-0.1f, -0.1f, 0.1f, 0.1f, 0.02f, kGreen)), S_OK);
  EXPECT_TRUE(Near(AtNdc(0.9f, 0.9f), {0, 255, 0}));  // x / z = 5: beyond the window's edge
  EXPECT_NEAR(gl_.Depth(32, 32), 0.25, 1e-3);
  // Behind the eye, and in front of the near plane at z = 0.01: not drawn.
  ClearAll();
  ASSERT_EQ(DrawQuad(Quad(-0.1f, -0.1f, 0.1f, 0.1f, -0.02f, kRed)), S_OK);
  ASSERT_EQ(DrawQuad(Quad(-0.1f, -0.1f, 0.1f, 0.1f, 0.009f, kRed)), S_OK);
  EXPECT_TRUE(Near(AtNdc(0, 0), {0, 0, 0}));
}

TEST_F(DeviceTest, CullModesByOrientationOnTheScreen) {
  const std::array<D3DLVERTEX, 4> clockwise = Quad(-1, -1, 1, 1, 0.5f, kWhite);
  const std::array<D3DLVERTEX, 4> counterClockwise = {clockwise[0], clockwise[3], clockwise[2], clockwise[1]};
  struct Case {
    DWORD mode;  // 0: as the device starts
    bool clockwiseDrawn, counterClockwiseDrawn;
  };
  for (const Case& c : {Case{0, true, false}, Case{D3DCULL_CCW, true, false}, Case{D3DCULL_CW, false, true},
                        Case{D3DCULL_NONE, true, true}}) {
    if (c.mode) {
      ASSERT_EQ(device_->SetRenderState(D3DRENDERSTATE_CULLMODE, c.mode), S_OK);
    }
    for (const auto* quad : {&clockwise, &counterClockwise}) {
      ClearAll();
      ASSERT_EQ(DrawQuad(*quad), S_OK);
      const bool drawn = AtNdc(0, 0)[0] == 255;
      EXPECT_EQ(drawn, quad == &clockwise ? c.clockwiseDrawn : c.counterClockwiseDrawn)
          << "mode " << c.mode << (quad == &clockwise ? " clockwise" : " counter-clockwise");
    }
    // A strip's second triangle turns the other way round its vertices and
    // the same way on the screen: culled or kept with the first.
    const D3DLVERTEX strip[4] = {clockwise[0], clockwise[1], clockwise[3], clockwise[2]};
    ClearAll();
    ASSERT_EQ(device_->BeginScene(), S_OK);
    ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_LVERTEX, strip, 4, 0), S_OK);
    ASSERT_EQ(device_->EndScene(), S_OK);
    EXPECT_EQ(AtNdc(-0.5f, -0.2f)[0] == 255, c.clockwiseDrawn) << "strip, first triangle, mode " << c.mode;
    EXPECT_EQ(AtNdc(0.5f, 0.2f)[0] == 255, c.clockwiseDrawn) << "strip, second triangle, mode " << c.mode;
  }
}

TEST_F(DeviceTest, FogBlendsTowardTheFogColourBySpecularAlpha) {
  ASSERT_EQ(device_->SetRenderState(D3DRENDERSTATE_FOGCOLOR, 0xFF0000FF), S_OK);
  struct Case {
    DWORD fog;
    D3DCOLOR specular;
    Rgb expected;
  };
  for (const Case& c : {Case{1, 0xFFFFFFFF, {255, 255, 255}}, Case{1, 0x00FFFFFF, {0, 0, 255}},
                        Case{1, 0x7FFFFFFF, {127, 127, 255}}, Case{0, 0x00FFFFFF, {255, 255, 255}}}) {
    ASSERT_EQ(device_->SetRenderState(D3DRENDERSTATE_FOGENABLE, c.fog), S_OK);
    ClearAll();
    ASSERT_EQ(DrawQuad(Quad(-1, -1, 1, 1, 0.5f, kWhite, c.specular)), S_OK);
    EXPECT_TRUE(Near(AtNdc(0, 0), c.expected)) << std::hex << c.specular << " fog " << c.fog;
  }

  // Per vertex: full picture at the left end, fog colour alone at the right.
  ASSERT_EQ(device_->SetRenderState(D3DRENDERSTATE_FOGENABLE, 1), S_OK);
  auto quad = Quad(-1, -1, 1, 1, 0.5f, kWhite);
  quad[2].specular = quad[3].specular = 0x00FFFFFF;
  ClearAll();
  ASSERT_EQ(DrawQuad(quad), S_OK);
  EXPECT_TRUE(Near(At(0, 32), {255, 255, 255}, 8));
  EXPECT_TRUE(Near(At(32, 32), {127, 127, 255}, 8));
  EXPECT_TRUE(Near(At(63, 32), {0, 0, 255}, 8));
}

TEST_F(DeviceTest, TextureIsModulatedByTheDiffuseColourAndLightingTurnsItBlack) {
  IDirectDrawSurface7* texture = nullptr;
  const std::vector<std::uint8_t> rgb = {200, 100, 50, 200, 100, 50, 200, 100, 50, 200, 100, 50};
  ASSERT_EQ(D3DXCreateTextureFromFile(device_, nullptr, nullptr, nullptr, nullptr, nullptr, &texture, nullptr,
                                      WriteBmp("orange.bmp", 2, 2, 24, rgb).c_str(), D3DX_FT_DEFAULT),
            S_OK);
  ASSERT_EQ(device_->SetTexture(0, texture), S_OK);
  struct Case {
    D3DCOLOR diffuse;
    Rgb expected;
  };
  for (const Case& c :
       {Case{kWhite, {200, 100, 50}}, Case{0xFFFF00FF, {200, 0, 50}}, Case{0xFF808080, {100, 50, 25}}}) {
    ClearAll();
    ASSERT_EQ(DrawQuad(Quad(-1, -1, 1, 1, 0.5f, c.diffuse)), S_OK);
    EXPECT_TRUE(Near(AtNdc(0, 0), c.expected)) << std::hex << c.diffuse;
  }
  // Without a texture the vertex colour alone; lit (the device's start),
  // by no light, black.
  ASSERT_EQ(device_->SetTexture(0, nullptr), S_OK);
  ClearAll(0xFF404040);
  ASSERT_EQ(DrawQuad(Quad(-1, -1, 1, 1, 0.5f, 0xFF808080)), S_OK);
  EXPECT_TRUE(Near(AtNdc(0, 0), {128, 128, 128}));
  ASSERT_EQ(device_->SetRenderState(D3DRENDERSTATE_LIGHTING, 1), S_OK);
  ASSERT_EQ(DrawQuad(Quad(-1, -1, 1, 1, 0.4f, 0xFF808080)), S_OK);
  EXPECT_TRUE(Near(AtNdc(0, 0), {0, 0, 0}));
  EXPECT_EQ(texture->Release(), 0u);
}

TEST_F(DeviceTest, BlendingWithOneAndOneAdds) {
  ClearAll(0xFF640000);  // (100, 0, 0)
  ASSERT_EQ(device_->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1), S_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE), S_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE), S_OK);
  ASSERT_EQ(DrawQuad(Quad(-1, -1, 1, 1, 0.5f, 0xFF007800)), S_OK);  // (0, 120, 0)
  ASSERT_EQ(DrawQuad(Quad(-1, -1, 0, 1, 0.5f, 0xFF320000)), S_OK);  // (50, 0, 0), left half
  EXPECT_TRUE(Near(AtNdc(-0.5f, 0), {150, 120, 0}));
  EXPECT_TRUE(Near(AtNdc(0.5f, 0), {100, 120, 0}));
  // Off again (the device's start): the last one drawn replaces.
  ASSERT_EQ(device_->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0), S_OK);
  ASSERT_EQ(DrawQuad(Quad(-1, -1, 1, 1, 0.5f, 0xFF320000)), S_OK);
  EXPECT_TRUE(Near(AtNdc(0.5f, 0), {50, 0, 0}));
}

// Texels red, green, blue, white from left to right, sampled at the
// nearest texel.
class WrapTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    const std::vector<std::uint8_t> rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    ASSERT_EQ(
        D3DXCreateTextureFromFile(device_, nullptr, nullptr, nullptr, nullptr, nullptr, &texture_, nullptr,
                                  WriteBmp("strip.bmp", 4, 1, 24, rgb).c_str(), D3DX_FT_DEFAULT),
        S_OK);
    ASSERT_EQ(device_->SetTexture(0, texture_), S_OK);
  }
  void TearDown() override {
    if (texture_) texture_->Release();
    DeviceTest::TearDown();
  }
  // Which texels show along the middle row.
  std::set<Rgb> Row() const {
    std::set<Rgb> seen;
    for (int x = 0; x < Size(); x++) seen.insert(At(x, Size() / 2));
    return seen;
  }
  IDirectDrawSurface7* texture_ = nullptr;
};

TEST_F(WrapTest, UAcrossTheSeamGoesTheShorterWay) {
  // u from 0.9 at the left to 0.1 at the right: the shorter way crosses
  // u = 1 (white, then red); the longer way runs back through the strip.
  const auto quad = Quad(-1, -1, 1, 1, 0.5f, kWhite, kWhite, 0.9f, 0.1f);
  const std::uint16_t list[] = {0, 1, 2, 0, 2, 3};
  const std::set<Rgb> shorter = {{255, 255, 255}, {255, 0, 0}};
  const std::set<Rgb> longer = {{255, 255, 255}, {0, 0, 255}, {0, 255, 0}, {255, 0, 0}};
  for (DWORD wrap : {DWORD(0), D3DWRAP_U}) {
    ASSERT_EQ(device_->SetRenderState(D3DRENDERSTATE_WRAP0, wrap), S_OK);
    ClearAll();
    ASSERT_EQ(DrawQuad(quad), S_OK);
    EXPECT_EQ(Row(), wrap ? shorter : longer) << "fan, wrap " << wrap;
    ClearAll();
    ASSERT_EQ(device_->BeginScene(), S_OK);
    ASSERT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_LVERTEX, quad.data(), 4, list, 6, 0),
              S_OK);
    ASSERT_EQ(device_->EndScene(), S_OK);
    EXPECT_EQ(Row(), wrap ? shorter : longer) << "indexed list, wrap " << wrap;
  }
  // A triangle within half the strip is left as it is: u from 0.1 to 0.4.
  ClearAll();
  ASSERT_EQ(DrawQuad(Quad(-1, -1, 1, 1, 0.5f, kWhite, kWhite, 0.1f, 0.4f)), S_OK);
  EXPECT_EQ(Row(), (std::set<Rgb>{{255, 0, 0}, {0, 255, 0}}));
}

TEST_F(DeviceTest, EachDrawTakesTheStateSetBeforeItWithinAScene) {
  // Four quarters drawn in one scene, the state changing between them:
  // each takes the state in force when it was drawn, also where the text
  // comes before the scene ends.
  const D3DCOLOR fogged = 0x00FFFFFF;
  D3DXMATRIX right;
  D3DXMatrixIdentity(&right);
  right[3][0] = 1;
  ClearAll();
  ASSERT_EQ(device_->SetRenderState(D3DRENDERSTATE_FOGCOLOR, kBlue), S_OK);
  ASSERT_EQ(device_->BeginScene(), S_OK);
  const auto topLeft = Quad(-1, 0, 0, 1, 0.5f, kWhite, fogged),
             bottomLeft = Quad(-1, -1, 0, 0, 0.5f, kWhite, fogged);
  ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_LVERTEX, topLeft.data(), 4, 0), S_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRENDERSTATE_FOGENABLE, 1), S_OK);
  ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_LVERTEX, bottomLeft.data(), 4, 0), S_OK);
  ASSERT_EQ(device_->SetTransform(D3DTRANSFORMSTATE_WORLD, &right), S_OK);  // the same quad, moved right
  ASSERT_EQ(device_->SetRenderState(D3DRENDERSTATE_FOGENABLE, 0), S_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRENDERSTATE_FOGENABLE, 0), S_OK);  // again: changes nothing
  ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_LVERTEX, bottomLeft.data(), 4, 0), S_OK);
  ASSERT_EQ(context_->DrawDebugText(0.75f, 0.75f, 0x00FF0000, "x"), S_OK);  // over what came before
  ASSERT_EQ(device_->SetRenderState(D3DRENDERSTATE_LIGHTING, 1), S_OK);
  ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_LVERTEX, topLeft.data(), 4, 0), S_OK);
  ASSERT_EQ(device_->EndScene(), S_OK);
  EXPECT_TRUE(Near(AtNdc(-0.5f, 0.5f), {255, 255, 255}));
  EXPECT_TRUE(Near(AtNdc(-0.5f, -0.5f), {0, 0, 255}));
  EXPECT_TRUE(Near(AtNdc(0.5f, -0.5f), {255, 255, 255}));
  EXPECT_TRUE(Near(AtNdc(0.5f, 0.5f), {0, 0, 0}));
  EXPECT_EQ(At(48, 50), (Rgb{255, 0, 0}));  // the top-left corner of the x
}

TEST_F(DeviceTest, APointListDrawsOnePixelAPointInItsColourAndFogAfterTheTrianglesBefore) {
  // Pixel centres (x + 0.5, y + 0.5) of the 64-pixel target in normalised
  // coordinates, y down as Direct3D counts pixels.
  auto centre = [](int x, int y, float z, D3DCOLOR diffuse, D3DCOLOR specular) {
    return D3DLVERTEX{(x + 0.5f) / 32 - 1, 1 - (y + 0.5f) / 32, z, 0, diffuse, specular, 0, 0};
  };
  const D3DLVERTEX points[] = {centre(10, 20, 0.5f, kRed, kWhite), centre(40, 5, 0.5f, kWhite, 0x00FFFFFF),
                               centre(30, 30, 0.9f, kGreen, kWhite)};
  ClearAll();
  ASSERT_EQ(device_->SetRenderState(D3DRENDERSTATE_FOGCOLOR, kBlue), S_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRENDERSTATE_FOGENABLE, 1), S_OK);
  ASSERT_EQ(device_->BeginScene(), S_OK);
  // A nearer quad over the third point, still waiting in the batch when
  // the points come: it hides the third point all the same.
  const auto nearer = Quad(-0.1f, -0.1f, 0.1f, 0.1f, 0.2f, kWhite);
  ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_LVERTEX, nearer.data(), 4, 0), S_OK);
  ASSERT_EQ(device_->DrawPrimitive(D3DPT_POINTLIST, D3DFVF_LVERTEX, points, 3, 0), S_OK);
  ASSERT_EQ(device_->EndScene(), S_OK);
  EXPECT_EQ(At(10, 20), (Rgb{255, 0, 0}));
  EXPECT_EQ(At(40, 5), (Rgb{0, 0, 255}));  // wholly fogged
  EXPECT_EQ(At(30, 30), (Rgb{255, 255, 255}));
  // One pixel each: the neighbours stay clear.
  for (auto [x, y] : {std::pair{9, 20}, {11, 20}, {10, 19}, {10, 21}, {39, 5}, {41, 5}})
    EXPECT_EQ(At(x, y), (Rgb{0, 0, 0})) << x << ", " << y;
}

TEST_F(DeviceTest, CallsOutsideTheirPlaceOrWithWrongArgumentsFailWithTheirCode) {
  const auto quad = Quad(-1, -1, 1, 1, 0.5f, kWhite);
  const std::uint16_t beyond[] = {0, 1, 4};
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  ClearAll(0xFF000000);
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_LVERTEX, quad.data(), 4, 0),
            D3DERR_SCENE_NOT_IN_SCENE);
  EXPECT_EQ(device_->EndScene(), D3DERR_SCENE_NOT_IN_SCENE);
  ASSERT_EQ(device_->BeginScene(), S_OK);
  EXPECT_EQ(device_->BeginScene(), D3DERR_SCENE_IN_SCENE);
  const HRESULT invalid[] = {
      device_->DrawPrimitive(D3DPT_TRIANGLEFAN, 0x142, quad.data(), 4, 0),
      device_->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_LVERTEX, nullptr, 4, 0),
      device_->DrawPrimitive(D3DPRIMITIVETYPE(7), D3DFVF_LVERTEX, quad.data(), 4, 0),
      device_->DrawPrimitive(D3DPRIMITIVETYPE(2), D3DFVF_LVERTEX, quad.data(), 4, 0),  // lines
      device_->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_LVERTEX, quad.data(), 4, 1),
      device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_LVERTEX, quad.data(), 4, beyond, 3, 0),
      device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_LVERTEX, quad.data(), 4, nullptr, 3, 0),
      device_->DrawIndexedPrimitive(D3DPT_POINTLIST, D3DFVF_LVERTEX, quad.data(), 4, beyond, 2, 0),
      device_->SetRenderState(D3DRENDERSTATETYPE(8), 1),
      device_->SetRenderState(D3DRENDERSTATE_CULLMODE, 4),
      device_->SetRenderState(D3DRENDERSTATE_SRCBLEND, 11),
      device_->SetRenderState(D3DRENDERSTATE_ZENABLE, 2),
      device_->SetRenderState(D3DRENDERSTATE_WRAP0, 4),
      device_->SetTextureStageState(1, D3DTSS_MAGFILTER, D3DTFG_LINEAR),
      device_->SetTextureStageState(0, D3DTEXTURESTAGESTATETYPE(1), 4),
      device_->SetTextureStageState(0, D3DTSS_MINFILTER, 3),
      device_->SetTexture(1, nullptr),
      device_->SetTransform(D3DTRANSFORMSTATETYPE(4), &identity),
      device_->SetTransform(D3DTRANSFORMSTATE_WORLD, nullptr),
      device_->Clear(0, nullptr, 4, 0, 1, 0),  // stencil
      device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1, 1),
  };
  for (std::size_t i = 0; i < std::size(invalid); i++)
    EXPECT_EQ(invalid[i], DDERR_INVALIDPARAMS) << "call " << i;
  ASSERT_EQ(device_->EndScene(), S_OK);
  // None of them drew anything.
  EXPECT_TRUE(Near(AtNdc(0, 0), {0, 0, 0}));
}

TEST_F(DeviceTest, ALostContextAnswersSurfaceLostUntilMadeAnew) {
  IDirectDraw7* directDraw = context_->GetDD();
  LoseAllContexts();
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  const HRESULT lost[] = {
      device_->BeginScene(),
      device_->EndScene(),
      device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1, 0),
      device_->SetTransform(D3DTRANSFORMSTATE_WORLD, &identity),
      device_->SetRenderState(D3DRENDERSTATE_ZENABLE, 1),
      device_->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR),
      device_->SetTexture(0, nullptr),
      device_->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_LVERTEX, Quad(-1, -1, 1, 1, 0.5f, kWhite).data(), 4,
                             0),
      context_->DrawDebugText(0, 0, kWhite, "x"),
      context_->Resize(32, 32),
      context_->UpdateFrame(0),
  };
  for (std::size_t i = 0; i < std::size(lost); i++) EXPECT_EQ(lost[i], DDERR_SURFACELOST) << "call " << i;
  // The display itself is free: the wait for it ends at once.
  EXPECT_EQ(directDraw->TestCooperativeLevel(), DD_OK);
  directDraw->Release();

  device_->Release();
  context_->Release();
  device_ = nullptr;
  ASSERT_EQ(D3DXCreateContextOnCurrentGL(D3DX_HWLEVEL_2D, kSize, kSize, &context_), S_OK);
  device_ = context_->GetD3DDevice();
  EXPECT_EQ(device_->BeginScene(), S_OK);
  EXPECT_EQ(device_->EndScene(), S_OK);
}

}  // namespace
}  // namespace orvex::d3d::testing
