/*
 * Gives each device test a fresh GL context with a D3DX context on it, and helpers that draw,
 * clear and read pixels back. SetUp must succeed before the drawing helpers can use device_. A
 * test usually clears, draws a Quad through DrawQuad, then reads with AtNdc or At and compares
 * with Near. Reading turns Direct3D's top-down rows into GL's bottom-up ones in At alone, which
 * AtNdc goes through too.
 */
#include "tests/d3d/d3d_fixture.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "tools/make_textures/bmp_writer.h"

namespace orvex::d3d::testing {

// A failed assertion returns at once, leaving the later pointers null.
void D3DTest::SetUp() {
  ASSERT_TRUE(gl_.Ok()) << gl_.Error();
  ASSERT_EQ(D3DXInitialize(), S_OK);
  ASSERT_EQ(D3DXCreateContextOnCurrentGL(D3DX_HWLEVEL_2D, DWORD(gl_.Width()), DWORD(gl_.Height()), &context_),
            S_OK);
  device_ = context_->GetD3DDevice();
  ASSERT_NE(device_, nullptr);
  // What every frame of the programs sets.
  ASSERT_EQ(device_->SetRenderState(D3DRENDERSTATE_LIGHTING, 0), S_OK);
}

// Runs even after SetUp stopped early, hence the null checks; a test that releases the pointers
// itself must null or replace them.
void D3DTest::TearDown() {
  if (device_) device_->Release();
  if (context_) context_->Release();
  ResetMachine();
}

Rgb D3DTest::At(int x, int y) const {
  // Row 0 is the bottom one in GL: at height 64, y = 0 reads row 63.
  const auto p = gl_.Pixel(x, gl_.Height() - 1 - y);
  return {p[0], p[1], p[2]};
}

Rgb D3DTest::AtNdc(float x, float y) const {
  // At width 64, x = 0 gives 32 and x = 1 gives 64, which the clamp brings back to the last
  // column, 63.
  const int px = std::clamp(int((x + 1) / 2 * float(gl_.Width())), 0, gl_.Width() - 1);
  const int py = std::clamp(int((1 - y) / 2 * float(gl_.Height())), 0, gl_.Height() - 1);
  return At(px, py);
}

void D3DTest::ClearAll(D3DCOLOR colour) {
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, colour, 1, 0), S_OK);
}

std::array<D3DLVERTEX, 4> D3DTest::Quad(float x0, float y0, float x1, float y1, float z, D3DCOLOR diffuse,
                                        D3DCOLOR specular, float u0, float u1) {
  // Bottom-left, top-left, top-right, bottom-right: clockwise on the screen.
  return {{{x0, y0, z, 0, diffuse, specular, u0, 1},
           {x0, y1, z, 0, diffuse, specular, u0, 0},
           {x1, y1, z, 0, diffuse, specular, u1, 0},
           {x1, y0, z, 0, diffuse, specular, u1, 1}}};
}

HRESULT D3DTest::DrawQuad(const std::array<D3DLVERTEX, 4>& quad) {
  if (HRESULT hr = device_->BeginScene(); hr < 0) return hr;
  const HRESULT hr = device_->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_LVERTEX, quad.data(), 4, 0);
  // The scene is ended even when the draw failed, so that the next BeginScene is not refused; the
  // draw's error is then the one returned.
  const HRESULT end = device_->EndScene();
  return hr < 0 ? hr : end;
}

std::string D3DTest::WriteBmp(const std::string& name, int width, int height, int depth,
                              const std::vector<std::uint8_t>& topDown) {
  const std::string path = (dir_.Path() / name).string();
  bmp::WriteFile(path, bmp::Encode(bmp::Make(width, height, std::uint16_t(depth)),
                                   bmp::StoreRows(width, height, depth, topDown)));
  return path;
}

::testing::AssertionResult Near(const Rgb& actual, const Rgb& expected, int tolerance) {
  // The tolerance is inclusive: with 2, 127 matches 129 but not 130.
  for (int c = 0; c < 3; c++)
    if (std::abs(actual[c] - expected[c]) > tolerance)
      return ::testing::AssertionFailure()
             << "(" << actual[0] << ", " << actual[1] << ", " << actual[2] << ") is not (" << expected[0]
             << ", " << expected[1] << ", " << expected[2] << ")";
  return ::testing::AssertionSuccess();
}

}  // namespace orvex::d3d::testing
