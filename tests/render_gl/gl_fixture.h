// What the renderer tests share: an offscreen context per test, the
// recording backend with a window, the viewer and space state reset, hand-
// made projections that show a globe at distance 1.75 large, and reading
// primitives back through GL's feedback mode.
#pragma once

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <vector>

#include "geometry/matrix.h"
#include "platform/recording_backend.h"
#include "tests/support/egl_context.h"

namespace orvex::testing {

class GLTest : public ::testing::Test {
 public:
  static constexpr int kSize = 64;
  static constexpr float kZoom = 10;

 protected:
  GLTest() : GLTest(kSize, kSize) {}
  // A frame of another size: one context per test, as a second context in
  // the process can trip the leak checker at exit.
  GLTest(int width, int height) : gl_(width, height) {}
  void SetUp() override;
  void TearDown() override;

  // The pass-0 projection enlarged by zoom, moved across the window by
  // shift (in normalised device units).
  static Matrix44 Projection(float zoom, float shift = 0);
  static void SetAllProjections(const Matrix44& projection);
  static Matrix44 FlatTranslationZ(float z);
  static void SetTiles(const std::vector<Matrix44>& tiles, const std::vector<int>& parities);
  // Uploads a uniform luminance (grey) or colour texture of 2x2 texels
  // under a name, as the loader would.
  static void UploadTexture(unsigned int name, unsigned char grey);
  static void UploadTexture(unsigned int name, unsigned char r, unsigned char g, unsigned char b);

  platform::ScopedRecordingBackend backend_;
  EglContext gl_;
};

// One primitive that feedback mode reported: window position and texture
// coordinate of each vertex.
struct FeedbackVertex {
  float x, y, z, s, t;
};
using FeedbackPolygon = std::vector<FeedbackVertex>;

// Runs draw in feedback mode and returns the polygons GL would rasterize.
template <typename Draw>
std::vector<FeedbackPolygon> Feedback(Draw&& draw);
std::vector<FeedbackPolygon> ParseFeedback(const std::vector<float>& buffer, int count);
// Triangles among the polygons (a quadrilateral counts two).
int TriangleCount(const std::vector<FeedbackPolygon>& polygons);

template <typename Draw>
std::vector<FeedbackPolygon> Feedback(Draw&& draw) {
  std::vector<float> buffer(1 << 20);
  glFeedbackBuffer(GLsizei(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
  glRenderMode(GL_FEEDBACK);
  draw();
  const int count = glRenderMode(GL_RENDER);
  EXPECT_GE(count, 0) << "feedback buffer overflow";
  return ParseFeedback(buffer, count);
}

}  // namespace orvex::testing
