/*
 * Reads single values back with glReadPixels, which takes them from whichever GL context is
 * current.
 */
#include "tests/support/egl_context.h"

#include <GL/gl.h>

namespace orvex::testing {

std::array<std::uint8_t, 4> EglContext::Pixel(int x, int y) const {
  std::array<std::uint8_t, 4> rgba{};
  // The pack alignment stays set in the context for later reads.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  return rgba;
}

float EglContext::Depth(int x, int y) const {
  float depth = 0;
  glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  return depth;
}

}  // namespace orvex::testing
