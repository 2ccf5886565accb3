// Fog as the Direct3D edition hands it to the device: the shared fog factor
// packed as a vertex's specular colour, whose alpha byte is the fog factor
// (255 the vertex's own colour, 0 the fog colour alone).
#pragma once

#include "d3d/d3d.h"

namespace orvex::render_d3d {

// FogFactor of the homogeneous points a and b (either order) in theGeometry
// and pass, times 255 truncated, in the top byte; the low three bytes 0xFF.
// distance, when not null, receives FogFactor's distance.
d3d::D3DCOLOR FogSpecular(const float a[4], const float b[4], int pass, float* distance = nullptr);

}  // namespace orvex::render_d3d
