#include "files/texture_files.h"

namespace orvex {

const char* const theTextureFiles[kTextureCount] = {
    "Textures\\EarthColor.bmp",
    "Textures\\EarthGrey.bmp",
    "Textures\\Beam.bmp",
    "Textures\\Spaceship.bmp",
};

}  // namespace orvex
