// An OpenGL context without a window or a display: Mesa's surfaceless EGL
// platform, one display for the whole process (never terminated: that
// would unload the driver), and a fresh compatibility-profile 2.1 context
// with an RGBA 8888 pbuffer and a 24-bit depth buffer (16 where that is
// all there is) per object.  orvex-render draws into it; the rendering
// tests and benchmarks do too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "files/png_file.h"

namespace orvex {

class OffscreenContext {
 public:
  // Makes the context current on its pbuffer and sets the viewport to it.
  OffscreenContext(int width, int height);
  ~OffscreenContext();
  OffscreenContext(const OffscreenContext&) = delete;
  OffscreenContext& operator=(const OffscreenContext&) = delete;

  // False (with Error() telling why) when no context could be made.
  bool Ok() const { return ok_; }
  const std::string& Error() const { return error_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

  // The whole colour buffer, rows bottom up, RGBA.
  std::vector<std::uint8_t> Pixels() const;
  // The colour buffer as a picture: RGB, top row first.
  Picture ReadPicture() const;

 private:
  bool ok_ = false;
  std::string error_;
  int width_, height_;
  void* context_ = nullptr;
  void* surface_ = nullptr;
};

}  // namespace orvex
