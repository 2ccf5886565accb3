// The rendering tests' offscreen GL context (tools/render/offscreen_context.h)
// with what the tests read back besides the whole buffer: one pixel, one
// depth.
#pragma once

#include <array>
#include <cstdint>

#include "tools/render/offscreen_context.h"

namespace orvex::testing {

class EglContext : public OffscreenContext {
 public:
  using OffscreenContext::OffscreenContext;

  // The colour at (x, y), y counted from the bottom row as GL does.
  std::array<std::uint8_t, 4> Pixel(int x, int y) const;
  // The depth at (x, y) in [0, 1].
  float Depth(int x, int y) const;
};

}  // namespace orvex::testing
