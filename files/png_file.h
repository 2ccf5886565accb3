// Pictures out: an 8-bit RGB or RGBA image, top row first, written as a PNG
// file.  The bytes depend on the pixels alone (no time, no text chunks, one
// fixed compression), so the same picture always makes the same file.  The
// file is written whole or not at all (files/replace_file.h): a failure
// leaves whatever was there before and no partial file, and a device or a
// FIFO is written as it is.  No GL and no boxes here; the caller words the
// failure.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "files/replace_file.h"

namespace orvex {

struct Picture {
  int width = 0, height = 0;
  int channels = 3;                  // 3: RGB, 4: RGBA
  std::vector<std::uint8_t> pixels;  // width * height * channels bytes, top row first
  bool operator==(const Picture&) const = default;
};

// The PNG file's bytes; empty when the picture is malformed (no pixels, a
// size that does not match, channels other than 3 or 4).
std::vector<std::uint8_t> EncodePng(const Picture& picture);

// Writes the picture to path.  Returns an empty string on success, else the
// reason in a few words ("No such file or directory", "the disk is
// full", "is a folder", ...).
std::string WritePngFile(const std::string& path, const Picture& picture,
                         FifoReader fifo = FifoReader::Required);
// The same onto an open descriptor (standard output).
std::string WritePng(int fd, const Picture& picture);

// Turns rows read bottom up (as GL reads them) into a picture, top row
// first.
Picture PictureFromBottomUpRows(int width, int height, int channels, const std::uint8_t* rows);

}  // namespace orvex
