// The four textures of the complete OpenGL edition, bound directly to the
// fixed texture names 1 to 4 (names are not generated): slot i of
// theTextureFiles is name i + 1.
#pragma once

namespace orvex {

enum TextureName : unsigned int {
  kEarthColorTexture = 1,
  kEarthGreyTexture = 2,
  kBeamTexture = 3,
  kSpaceshipTexture = 4,
};

// Returns to theStartDirectory, then reads and uploads the four textures,
// each at most as large as GL takes and kLargestTextureSide; a file that
// cannot be read is reported (once, theTextureFailures; every such file in
// one box) and its name stays without an image.  Needs the GL context current.
void LoadTextures();
// Unbinds texture name 0 and deletes names 1 to 4, one call each.
void DeleteTextures();

}  // namespace orvex
