// The texture table of the complete editions: the program's relative paths
// of the four texture files, slot by slot (Earth in colour, Earth in grey,
// beam, spaceship), looked up with FindDataFile.  Each renderer loads them
// its own way.  No GL here.
#pragma once

namespace orvex {

inline constexpr int kTextureCount = 4;
extern const char* const theTextureFiles[kTextureCount];

}  // namespace orvex
