// Textures from BMP files: the size and format chosen, the image scaled to
// it, and the failures with their codes and texts.
#include <GL/gl.h>

#include "tests/d3d/d3d_fixture.h"

namespace orvex::d3d::testing {
namespace {

class TextureTest : public D3DTest {
 protected:
  HRESULT Load(const std::string& path, IDirectDrawSurface7** texture, DWORD* width = nullptr,
               DWORD* height = nullptr, D3DX_SURFACEFORMAT* format = nullptr,
               D3DX_FILTERTYPE filter = D3DX_FT_DEFAULT) {
    return D3DXCreateTextureFromFile(device_, nullptr, width, height, format, nullptr, texture, nullptr,
                                     path.c_str(), filter);
  }
  // The texels of a texture, rows from the image's top, red-green-blue.
  std::vector<std::uint8_t> Texels(IDirectDrawSurface7* texture) {
    EXPECT_EQ(device_->SetTexture(0, texture), S_OK);
    std::vector<std::uint8_t> rgb(std::size_t(texture->Width()) * texture->Height() * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    EXPECT_EQ(device_->SetTexture(0, nullptr), S_OK);
    return rgb;
  }
};

TEST_F(TextureTest, SidesBecomePowersOfTwoWithTheImageScaledToThem) {
  // Left third red, the rest blue, 3 x 5: scaled to 4 x 8.
  std::vector<std::uint8_t> rgb;
  for (int y = 0; y < 5; y++)
    for (int x = 0; x < 3; x++)
      rgb.insert(rgb.end(), {std::uint8_t(x == 0 ? 255 : 0), 0, std::uint8_t(x ? 255 : 0)});
  IDirectDrawSurface7* texture = nullptr;
  DWORD width = D3DX_DEFAULT, height = 0;
  D3DX_SURFACEFORMAT format = D3DX_SF_UNKNOWN;
  ASSERT_EQ(Load(WriteBmp("a.bmp", 3, 5, 24, rgb), &texture, &width, &height, &format), S_OK);
  EXPECT_EQ(width, 4u);
  EXPECT_EQ(height, 8u);
  EXPECT_EQ(texture->Width(), 4u);
  EXPECT_EQ(texture->Height(), 8u);
  EXPECT_EQ(format, D3DX_SF_R8G8B8);
  const auto texels = Texels(texture);
  // Texel 0 lies within the red third, texel 1 shares red and blue (a
  // third red), texels 2 and 3 are blue; every row alike.
  for (int y = 0; y < 8; y++) {
    const std::uint8_t* row = &texels[std::size_t(y) * 4 * 3];
    EXPECT_EQ(row[0], 255);
    EXPECT_NEAR(row[3], 85, 1);
    EXPECT_NEAR(row[5], 170, 1);
    EXPECT_EQ(row[6], 0);
    EXPECT_EQ(row[8], 255);
  }
  texture->Release();

  // Nearest texels with the point filter; a size asked for, made a power of two.
  width = 3;
  height = D3DX_DEFAULT;
  ASSERT_EQ(Load(WriteBmp("a.bmp", 3, 5, 24, rgb), &texture, &width, &height, nullptr, D3DX_FT_POINT), S_OK);
  EXPECT_EQ(width, 4u);
  EXPECT_EQ(height, 8u);
  const auto nearest = Texels(texture);
  EXPECT_EQ(nearest[0], 255);  // texel 0's centre, 0.125 of the way, lies in the red third
  EXPECT_EQ(nearest[3], 0);    // texel 1's, 0.375 of the way, beyond it
  EXPECT_EQ(nearest[5], 255);
  texture->Release();

  // A side beyond the largest the layer makes is scaled down to it.
  width = height = 0;
  ASSERT_EQ(
      Load(WriteBmp("wide.bmp", 5000, 1, 8, std::vector<std::uint8_t>(5000, 9)), &texture, &width, &height),
      S_OK);
  EXPECT_EQ(width, 4096u);
  EXPECT_EQ(height, 1u);
  texture->Release();
}

TEST_F(TextureTest, EightBitFilesGiveLuminanceAndTheTopRowIsVZero) {
  IDirectDrawSurface7* texture = nullptr;
  D3DX_SURFACEFORMAT format = D3DX_SF_UNKNOWN;
  ASSERT_EQ(Load(WriteBmp("grey.bmp", 2, 2, 8, {250, 250, 20, 20}), &texture, nullptr, nullptr, &format),
            S_OK);
  EXPECT_EQ(format, D3DX_SF_L8);
  ASSERT_EQ(device_->SetTexture(0, texture), S_OK);
  ClearAll();
  ASSERT_EQ(DrawQuad(Quad(-1, -1, 1, 1, 0.5f, 0xFFFFFFFF)), S_OK);
  EXPECT_TRUE(Near(AtNdc(0, 0.5f), {250, 250, 250}));  // the image's top row at the top of the screen
  EXPECT_TRUE(Near(AtNdc(0, -0.5f), {20, 20, 20}));
  ASSERT_EQ(device_->SetTexture(0, nullptr), S_OK);
  EXPECT_EQ(texture->Release(), 0u);
}

TEST_F(TextureTest, FailuresGiveTheirCodeAndTextAndNoTexture) {
  const std::string good = WriteBmp("good.bmp", 2, 2, 24, std::vector<std::uint8_t>(12, 7));
  const std::string junk = dir_.Write("junk.bmp", "not a bitmap at all");
  int sentinel = 0;
  struct Case {
    const char* what;
    std::string path;
    DWORD flags;
    HRESULT code;
    const char* text;
  };
  const Case cases[] = {
      {"missing", (dir_.Path() / "missing.bmp").string(), 0, D3DXERR_FILENOTFOUND, "D3DXERR_FILENOTFOUND"},
      {"a folder", dir_.Path().string(), 0, D3DXERR_FILENOTFOUND, "D3DXERR_FILENOTFOUND"},
      {"not a BMP file", junk, 0, D3DXERR_INVALIDFILE, "D3DXERR_INVALIDFILE"},
      {"flags", good, 1, DDERR_INVALIDPARAMS, "DDERR_INVALIDPARAMS"},
  };
  for (const Case& c : cases) {
    IDirectDrawSurface7* texture = reinterpret_cast<IDirectDrawSurface7*>(&sentinel);
    DWORD flags = c.flags;
    const HRESULT code = D3DXCreateTextureFromFile(device_, &flags, nullptr, nullptr, nullptr, nullptr,
                                                   &texture, nullptr, c.path.c_str(), D3DX_FT_DEFAULT);
    EXPECT_EQ(code, c.code) << c.what;
    EXPECT_EQ(texture, nullptr) << c.what;
    char text[256];
    D3DXGetErrorString(code, sizeof text, text);
    EXPECT_STREQ(text, c.text) << c.what;
  }
  IDirectDrawSurface7* texture = nullptr;
  EXPECT_EQ(D3DXCreateTextureFromFile(device_, nullptr, nullptr, nullptr, nullptr, nullptr, &texture, nullptr,
                                      nullptr, D3DX_FT_DEFAULT),
            DDERR_INVALIDPARAMS);
  EXPECT_EQ(D3DXCreateTextureFromFile(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &texture, nullptr,
                                      good.c_str(), D3DX_FT_DEFAULT),
            DDERR_INVALIDPARAMS);
  EXPECT_TRUE(backend_->boxes.empty());  // the caller words the failure
  LoseAllContexts();
  EXPECT_EQ(Load(good, &texture), DDERR_SURFACELOST);
  ResetMachine();
  EXPECT_EQ(Load(good, &texture), D3DXERR_NOTINITIALIZED);
  EXPECT_EQ(texture, nullptr);
}

TEST_F(TextureTest, ATextureBelongsToTheContextItWasMadeIn) {
  IDirectDrawSurface7* texture = nullptr;
  ASSERT_EQ(Load(WriteBmp("good.bmp", 2, 2, 24, std::vector<std::uint8_t>(12, 7)), &texture), S_OK);
  ID3DXContext* other = nullptr;
  ASSERT_EQ(D3DXCreateContextOnCurrentGL(D3DX_HWLEVEL_2D, kSize, kSize, &other), S_OK);
  IDirect3DDevice7* otherDevice = other->GetD3DDevice();
  EXPECT_EQ(otherDevice->SetTexture(0, texture), DDERR_INVALIDOBJECT);
  otherDevice->Release();
  other->Release();

  // Set on its own device it lives on with the device's reference; and a
  // texture released after its context is harmless.
  ASSERT_EQ(device_->SetTexture(0, texture), S_OK);
  EXPECT_EQ(texture->AddRef(), 3u);
  device_->Release();
  device_ = nullptr;
  context_->Release();
  context_ = nullptr;
  EXPECT_EQ(texture->Release(), 1u);
  EXPECT_EQ(texture->Width(), 2u);
  EXPECT_EQ(texture->Release(), 0u);
}

}  // namespace
}  // namespace orvex::d3d::testing
