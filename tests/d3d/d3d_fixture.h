// What the layer's tests share: an offscreen GL context with a context of
// the layer made on it at the software level, its device, vertices and
// pixels read back in Direct3D's screen orientation.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "d3d/d3d.h"
#include "d3d/d3d_testing.h"
#include "platform/recording_backend.h"
#include "tests/support/egl_context.h"
#include "tests/support/temp_dir.h"

namespace orvex::d3d::testing {

using Rgb = std::array<int, 3>;

class D3DTest : public ::testing::Test {
 public:
  static constexpr int kSize = 64;

 protected:
  explicit D3DTest(int size = kSize) : gl_(size, size) {}
  void SetUp() override;
  void TearDown() override;

  // The colour at pixel (x, y) counted from the top-left corner, as
  // Direct3D counts.
  Rgb At(int x, int y) const;
  // The colour where the point (x, y) of normalised device coordinates
  // lands (y up, as a projection leaves it).
  Rgb AtNdc(float x, float y) const;
  int Size() const { return gl_.Width(); }

  // Clears the target to colour and the depth buffer to 1 inside a scene.
  void ClearAll(D3DCOLOR colour = 0xFF000000);
  // A quad of the two triangles (x0, y0)-(x1, y1) at depth z, clockwise on
  // the screen (kept under the device's culling); texture coordinates run
  // from u0 at the left to u1 at the right, v from 0 at the top to 1.
  static std::array<D3DLVERTEX, 4> Quad(float x0, float y0, float x1, float y1, float z, D3DCOLOR diffuse,
                                        D3DCOLOR specular = 0xFFFFFFFF, float u0 = 0, float u1 = 1);
  // Draws a quad as a triangle fan between BeginScene and EndScene.
  HRESULT DrawQuad(const std::array<D3DLVERTEX, 4>& quad);
  // A BMP file of the given size and depth from top-down pixels (red-green-
  // blue, or grey for 8 bits).
  std::string WriteBmp(const std::string& name, int width, int height, int depth,
                       const std::vector<std::uint8_t>& topDown);

  platform::ScopedRecordingBackend backend_;
  orvex::testing::EglContext gl_;
  orvex::testing::TempDir dir_;
  ID3DXContext* context_ = nullptr;
  IDirect3DDevice7* device_ = nullptr;
};

// Near equality of colours, within one step or two of rounding.
::testing::AssertionResult Near(const Rgb& actual, const Rgb& expected, int tolerance = 2);

}  // namespace orvex::d3d::testing
