// The texture table of the complete editions: the program's relative paths
// of the four texture files, slot by slot (Earth in colour, Earth in grey,
// beam, spaceship), looked up with FindDataFile, and the largest texture
// side either renderer makes.  Each renderer loads them its own way.
//
// Also which texture failures have been shown, so that a file that cannot
// be loaded is reported once, not at every rebuild of the graphics: again
// only when the file has changed (appeared, vanished, a new size or
// modification time) or another space has been opened; and the one
// "Texture Failure" box that lists the failures of a loading of the
// textures.  Owns theTextureFailures.  No GL here.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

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

// The failures of one loading of the textures, shown together in one
// "Texture Failure" box once every texture has been tried: each texture
// that failed, with every place it was looked for.
class TextureFailureBox {
 public:
  // The edition's sentence on the likely cause, for one file and for
  // several ("Most likely the file is missing or invalid.").
  TextureFailureBox(const char* likelyOne, const char* likelySeveral)
      : likelyOne_(likelyOne), likelySeveral_(likelySeveral) {}
  // The texture of the program's relativePath could not be loaded from path
  // (where FindDataFile found it, or where it looked first).  It is listed
  // unless theTextureFailures has shown it for the file as it is and space.
  void Add(const std::string& relativePath, const std::string& path, unsigned long space);
  // The box's text; empty when nothing is listed.  One failure: "Couldn't
  // load texture from file PATH.  " and the likely cause, then, for a file
  // found nowhere, the folders it was looked for in.  Several: "Couldn't
  // load textures from N files.  " and the likely cause, then the files
  // found nowhere with the folders, and each file found that could not be
  // read.
  std::string Text() const;
  // The box, when anything is listed.
  void Show() const;

 private:
  struct Failure {
    std::string path;
    std::vector<std::string> places;  // every place looked, the last the one read when found
    bool found = false;
  };
  const char* likelyOne_;
  const char* likelySeveral_;
  std::vector<Failure> failures_;
};

}  // namespace orvex
