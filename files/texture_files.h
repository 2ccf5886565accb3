// The texture table of the complete editions: the program's relative paths
// of the four texture files, slot by slot (Earth in colour, Earth in grey,
// beam, spaceship), looked up with FindDataFile, and the largest texture
// side either renderer makes.  Each renderer loads them its own way.
//
// Also which texture failures have been shown, so that a file that cannot
// be loaded is reported once, not at every rebuild of the graphics: again
// only when the file has changed (appeared, vanished, a new size or
// modification time) or another space has been opened.  Owns
// theTextureFailures.  No GL here.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace orvex {

inline constexpr int kTextureCount = 4;
extern const char* const theTextureFiles[kTextureCount];

// No texture is made larger than this across or down (48 MiB at 24 bits),
// whatever the file and the graphics offer; larger images are reduced.
inline constexpr int kLargestTextureSide = 4096;

// The texture failures shown so far, by path.
class TextureFailures {
 public:
  // Whether the failure to load the file at path is to be shown now; it is
  // remembered as shown.  space is any number that changes when another
  // space is opened (the Dirichlet domain's serial).
  bool FirstFor(const std::string& path, unsigned long space);
  // Everything forgotten, as at start-up.
  void Clear() { shown_.clear(); }

 private:
  // What a file is as far as a failure goes.
  struct Seen {
    bool exists = false;
    std::uintmax_t size = 0;
    std::int64_t modified = 0;  // nanoseconds of the file clock
    unsigned long space = 0;
    bool operator==(const Seen&) const = default;
  };
  std::map<std::string, Seen> shown_;
};

extern TextureFailures theTextureFailures;

}  // namespace orvex
