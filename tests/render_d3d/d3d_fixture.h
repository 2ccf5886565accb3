// What the Direct3D renderer tests share: an offscreen GL context under the
// recording backend's window, the Direct3D edition's viewer, a folder of
// uniform test textures as the start-up directory, the graphics started on
// it, and hand-made projections that show a globe at distance 1.75 large.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "d3d/d3d.h"
#include "geometry/matrix.h"
#include "platform/recording_backend.h"
#include "tests/support/egl_context.h"
#include "tests/support/temp_dir.h"

namespace orvex::render_d3d::testing {

using Pixel = std::array<std::uint8_t, 4>;

class D3DTest : public ::testing::Test {
 public:
  static constexpr int kSize = 64;
  static constexpr float kZoom = 10;

 protected:
  explicit D3DTest(int size = kSize);
  void SetUp() override;
  void TearDown() override;

  // Writes Textures/name as a 2x2 image of one colour (24 bits) or one grey
  // level (8 bits).
  void WriteTexture(const char* name, std::uint8_t r, std::uint8_t g, std::uint8_t b);
  void WriteGreyTexture(const char* name, std::uint8_t grey);
  // InitGraphics on the test's folder; fails the test unless it returns 0.
  void StartGraphics();

  // A Direct3D projection (depth 0 to 1, eye along +z) enlarged by zoom and
  // moved across the window by shift (normalised device units).
  static Matrix44 Projection(float zoom, float shift = 0);
  static void SetAllProjections(const Matrix44& projection);
  static Matrix44 FlatTranslation(float x, float y, float z);
  static void SetTiles(const std::vector<Matrix44>& tiles, const std::vector<int>& parities);

  // The colour at (x, y), y counted from the top row as the window shows it.
  Pixel At(int x, int y) const { return gl_.Pixel(x, gl_.Height() - 1 - y); }
  int Size() const { return gl_.Width(); }
  // How many pixels have exactly this red, green and blue.
  int CountColour(std::uint8_t r, std::uint8_t g, std::uint8_t b) const;

  platform::ScopedRecordingBackend backend_;
  orvex::testing::EglContext gl_;
  orvex::testing::TempDir dir_;
};

}  // namespace orvex::render_d3d::testing
