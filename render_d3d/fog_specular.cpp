#include "render_d3d/fog_specular.h"

#include "viewer/fog.h"

namespace orvex::render_d3d {

d3d::D3DCOLOR FogSpecular(const float a[4], const float b[4], int pass, float* distance) {
  const float f = FogFactor(a, b, pass, distance) * 255;
  // A factor outside [0, 1] (not a number included) is held to the range.
  const d3d::DWORD alpha = f >= 255 ? 255 : f > 0 ? d3d::DWORD(f) : 0;
  return (alpha << 24) | 0x00FFFFFF;
}

}  // namespace orvex::render_d3d
