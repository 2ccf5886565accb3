// Triangles of many tiles in world coordinates, waiting to be drawn through
// the layer with one indexed call: what lets a pass draw every visible Earth
// and every visible beam in a few calls.  Owns nothing program-wide.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "d3d/d3d.h"

namespace orvex::render_d3d {

// Triangles in world coordinates waiting to be drawn with one indexed call
// (the world matrix the identity), culled with cullMode.
struct PrimitiveQueue {
  static constexpr std::size_t kVertices = 1 << 16;
  d3d::DWORD cullMode;
  std::vector<d3d::D3DLVERTEX> vertices;
  std::vector<std::uint16_t> indices;

  // Whether n more vertices fit.
  bool Fits(std::size_t n) const { return vertices.size() + n <= kVertices; }
  // Draws what waits with texture and wrap (a failing call throws, as
  // CheckResult does) and empties the queue.
  void Draw(d3d::IDirect3DDevice7* device, d3d::IDirectDrawSurface7* texture, d3d::DWORD wrap);
};

}  // namespace orvex::render_d3d
