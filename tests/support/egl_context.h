// An offscreen OpenGL context for rendering tests and benchmarks: Mesa's
// surfaceless EGL platform, one display for the whole process (never
// terminated), and a fresh compatibility-profile 2.1 context with an RGBA
// 8888 pbuffer and a 24-bit depth buffer (16 where that is all there is)
// per object.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace orvex::testing {

class EglContext {
 public:
  // Makes the context current on its pbuffer and sets the viewport to it.
  EglContext(int width, int height);
  ~EglContext();
  EglContext(const EglContext&) = delete;
  EglContext& operator=(const EglContext&) = delete;

  // False (with Error() telling why) when no context could be made.
  bool Ok() const { return ok_; }
  const std::string& Error() const { return error_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

  // The colour at (x, y), y counted from the bottom row as GL does.
  std::array<std::uint8_t, 4> Pixel(int x, int y) const;
  // The whole colour buffer, rows bottom up, RGBA.
  std::vector<std::uint8_t> Pixels() const;
  // The depth at (x, y) in [0, 1].
  float Depth(int x, int y) const;

 private:
  bool ok_ = false;
  std::string error_;
  int width_, height_;
  void* context_ = nullptr;
  void* surface_ = nullptr;
};

}  // namespace orvex::testing
