// The fog rule of the viewing geometry, which every renderer uses: how
// bright a tile looks from the viewer, by the geometry of the space and the
// hemisphere pass.
#pragma once

namespace orvex {

// Brightness in [0, 1] of a point at position seen from reference (both
// homogeneous 4-vectors) in theGeometry.  distance, when given, receives the
// distance for the Earth's level of detail: in a spherical space a distance
// beyond pi/2 is replaced by pi minus it (seen through the back hemisphere).
float FogFactor(const float position[4], const float reference[4], int pass, float* distance = nullptr);

}  // namespace orvex
