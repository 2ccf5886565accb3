// The hint of an empty view in the OpenGL edition, pixels read back: the
// Direct3D edition's cyan text a tenth of the way in, until a space is
// loaded, leaving the frame's state as it was.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "render_gl/draw_frame.h"
#include "render_gl/overlay_text.h"
#include "space/space.h"
#include "tests/render_gl/gl_fixture.h"
#include "viewer/options.h"

namespace orvex {
namespace {

class HintTest : public testing::GLTest {
 protected:
  static constexpr int kSide = 200;
  HintTest() : GLTest(kSide, kSide) {}
  void SetUp() override {
    GLTest::SetUp();
    glViewport(0, 0, kSide, kSide);
  }
  // Cyan pixels in the rectangle [left, right) x [top, bottom), rows
  // counted from the top as the window shows them.
  int Cyan(int left, int top, int right, int bottom) const {
    int n = 0;
    for (int y = top; y < bottom; y++)
      for (int x = left; x < right; x++) {
        const auto p = gl_.Pixel(x, kSide - 1 - y);
        n += p[0] == 0 && p[1] == 255 && p[2] == 255;
      }
    return n;
  }
};

TEST_F(HintTest, AnEmptyViewShowsTheHintUntilASpaceIsLoaded) {
  ASSERT_EQ(theNumMatrices, 0);
  DrawFrame();
  const int corner = int(kHintCorner * kSide + 0.5f);
  EXPECT_GT(Cyan(corner, corner, kSide, corner + 9), 100);  // one line of glyphs
  EXPECT_EQ(Cyan(0, 0, kSide, corner), 0);
  EXPECT_EQ(Cyan(0, 0, corner, kSide), 0);
  EXPECT_EQ(Cyan(0, corner + 9, kSide, kSide), 0);
  // The frame's own state is as it left it.
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_MODELVIEW);

  theEarthFlag = 0;
  SetTiles({IdentityMatrix()}, {0});
  DrawFrame();
  EXPECT_EQ(Cyan(0, 0, kSide, kSide), 0);
}

}  // namespace
}  // namespace orvex
