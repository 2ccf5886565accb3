// Reading a PNG file back in the tests, through libpng (not our writer).
#pragma once

#include <png.h>

#include <string>

#include "files/png_file.h"

namespace orvex::testing {

// The file's pixels as RGB (channels 3) or RGBA (4), top row first; an
// empty picture when it is no PNG file.
inline Picture ReadPng(const std::string& path, int channels = 3) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  Picture picture{int(image.width), int(image.height), channels, {}};
  picture.pixels.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr)) return {};
  return picture;
}

}  // namespace orvex::testing
