// Debug text: real glyphs at the place asked for, in the colour given, on
// a transparent background, whatever the device's state, which it keeps.
#include "tests/d3d/d3d_fixture.h"

namespace orvex::d3d::testing {
namespace {

// "Fp" as it must look, cell by cell (5 columns and a space each, 9 rows:
// 7 above the baseline, 2 below).
constexpr const char* kFp[] = {
    "#####.......",  //
    "#...........",  //
    "#.....####..",  //
    "####..#...#.",  //
    "#.....#...#.",  //
    "#.....#...#.",  //
    "#.....####..",  //
    "......#.....",  //
    "......#.....",  //
};

template <int kBuffer>
class TextTest : public D3DTest {
 protected:
  TextTest() : D3DTest(kBuffer) {}
  // Pixels that differ from the background colour.
  std::vector<std::pair<int, int>> Lit(const Rgb& background) const {
    const std::vector<std::uint8_t> rgba = gl_.Pixels();  // bottom row first
    std::vector<std::pair<int, int>> lit;
    for (int y = 0; y < Size(); y++)
      for (int x = 0; x < Size(); x++) {
        const std::uint8_t* p = &rgba[(std::size_t(Size() - 1 - y) * Size() + x) * 4];
        if (Rgb{p[0], p[1], p[2]} != background) lit.push_back({x, y});
      }
    return lit;
  }
};
using SmallTextTest = TextTest<128>;
using LargeTextTest = TextTest<600>;

TEST_F(SmallTextTest, GlyphsLandAtTheirPlaceOnAnUntouchedBackground) {
  const Rgb grey = {64, 64, 64};
  ClearAll(0xFF404040);
  // The colour's alpha byte is 0, as in the programs' calls: it is not used.
  ASSERT_EQ(context_->DrawDebugText(0.1f, 0.1f, 0x0000FFFF, "Fp"), S_OK);
  const int left = 13, top = 13;  // a tenth of 128, rounded
  for (int y = 0; y < Size(); y++)
    for (int x = 0; x < Size(); x++) {
      const int row = y - top, column = x - left;
      const bool inside = row >= 0 && row < 9 && column >= 0 && column < 12;
      const bool glyph = inside && kFp[row][column] == '#';
      ASSERT_EQ(At(x, y), glyph ? (Rgb{0, 255, 255}) : grey) << x << ", " << y;
    }
}

TEST_F(SmallTextTest, TextIgnoresTheDeviceStateAndKeepsIt) {
  // Fog toward blue, additive blending, a near quad in the depth buffer
  // and a texture: the text is drawn over all of it, in its own colour.
  ASSERT_EQ(device_->SetRenderState(D3DRENDERSTATE_FOGENABLE, 1), S_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRENDERSTATE_FOGCOLOR, 0xFF0000FF), S_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1), S_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE), S_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE), S_OK);
  IDirectDrawSurface7* texture = nullptr;
  ASSERT_EQ(D3DXCreateTextureFromFile(device_, nullptr, nullptr, nullptr, nullptr, nullptr, &texture, nullptr,
                                      WriteBmp("t.bmp", 2, 2, 24, std::vector<std::uint8_t>(12, 128)).c_str(),
                                      D3DX_FT_DEFAULT),
            S_OK);
  ASSERT_EQ(device_->SetTexture(0, texture), S_OK);
  ClearAll(0xFF000000);
  ASSERT_EQ(DrawQuad(Quad(-1, -1, 1, 1, 0.01f, 0xFFFFFFFF, 0x7FFFFFFF)), S_OK);
  const Rgb before = At(100, 100);
  EXPECT_TRUE(Near(before, {64, 64, 191}, 3));
  ASSERT_EQ(context_->DrawDebugText(0, 0, 0x00FF0000, "F"), S_OK);
  EXPECT_EQ(At(0, 0), (Rgb{255, 0, 0}));
  EXPECT_EQ(At(4, 0), (Rgb{255, 0, 0}));
  EXPECT_EQ(At(1, 1), before);

  // The same quad again adds the same once more: every state survived.
  ASSERT_EQ(DrawQuad(Quad(-1, -1, 1, 1, 0.01f, 0xFFFFFFFF, 0x7FFFFFFF)), S_OK);
  EXPECT_TRUE(Near(At(100, 100), {128, 128, 255}, 4));
  texture->Release();
}

TEST_F(LargeTextTest, GlyphsGrowWithTheBufferAndUnknownCharactersShowABox) {
  const Rgb black = {0, 0, 0};
  ClearAll();
  ASSERT_EQ(context_->DrawDebugText(0, 0, 0x00FFFFFF, "F"), S_OK);
  // Twice the size on a 600-pixel buffer: each glyph pixel a 2 x 2 square.
  const auto lit = Lit(black);
  EXPECT_EQ(lit.size(), 4u * 14u);
  EXPECT_EQ(At(9, 0), (Rgb{255, 255, 255}));
  EXPECT_EQ(At(10, 0), black);
  EXPECT_EQ(At(1, 13), (Rgb{255, 255, 255}));
  EXPECT_EQ(At(1, 14), black);

  ClearAll();
  ASSERT_EQ(context_->DrawDebugText(0, 0, 0x00FFFFFF, "\x01"), S_OK);
  EXPECT_EQ(Lit(black).size(), 4u * 20u);  // the outline of the 5 x 7 box
  ClearAll();
  ASSERT_EQ(context_->DrawDebugText(0, 0, 0x00FFFFFF, "  \n"), S_OK);
  EXPECT_TRUE(Lit(black).empty());
  EXPECT_EQ(context_->DrawDebugText(0, 0, 0x00FFFFFF, nullptr), DDERR_INVALIDPARAMS);
}

}  // namespace
}  // namespace orvex::d3d::testing
