/*
 * Sets up an offscreen OpenGL context step by step and reads its colour buffer back. The
 * constructor goes from display to config, context, pbuffer and current binding, and stops at the
 * first failure with a message in error_, so ok_ is true only after the last step. The readers use
 * whichever context is current on the calling thread, so an object's pixels must be read while its
 * own context is current.
 */
#include "tools/render/offscreen_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

// Mesa's software renderer keeps a block per context once feedback mode
// has returned primitives and does not free it with the context; that is
// the driver's, not ours (seen by the leak checker of a sanitizer build).
extern "C" const char* __lsan_default_suppressions() { return "leak:swrast_dri.so\n"; }

namespace orvex {

namespace {

// The process's one display: terminating it would unload the driver, and
// the leak checker could then not name what the driver keeps.
EGLDisplay Display(std::string& error) {
  // A static local runs the lambda once, so a failed attempt is remembered and not tried again.
  // Each later call with no display still fills in its own error text.
  static EGLDisplay display = [&]() -> EGLDisplay {
    // An extension function has to be looked up at run time; a null result means that this EGL
    // cannot offer the platform.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) return EGL_NO_DISPLAY;
    EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (d == EGL_NO_DISPLAY) return EGL_NO_DISPLAY;
    EGLint major, minor;
    if (!eglInitialize(d, &major, &minor)) return EGL_NO_DISPLAY;
    return d;
  }();
  if (display == EGL_NO_DISPLAY) error = "no surfaceless EGL display";
  return display;
}

}  // namespace

// A failed constructor leaves a usable object: members not reached keep their null values, which
// the destructor tests before it destroys anything.
OffscreenContext::OffscreenContext(int width, int height) : width_(width), height_(height) {
  EGLDisplay display = Display(error_);
  if (display == EGL_NO_DISPLAY) return;
  if (!eglBindAPI(EGL_OPENGL_API)) {
    error_ = "eglBindAPI failed";
    return;
  }
  // 24 depth bits, as the programs ask for, or 16 where that is all there is.
  EGLConfig config;
  EGLint count = 0;
  for (EGLint depth : {24, 16}) {
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT,
                                       EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_ALPHA_SIZE,
                                       8,
                                       EGL_DEPTH_SIZE,
                                       depth,
                                       EGL_NONE};
    // eglChooseConfig can succeed with no match, so count is tested as well. The first depth that
    // gives a config ends the loop.
    if (eglChooseConfig(display, configAttributes, &config, 1, &count) && count > 0) break;
  }
  if (count < 1) {
    error_ = "no EGL config";
    return;
  }
  const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                      2,
                                      EGL_CONTEXT_MINOR_VERSION,
                                      1,
                                      EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                      EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                      EGL_NONE};
  context_ = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
  if (context_ == EGL_NO_CONTEXT) {
    error_ = "eglCreateContext failed";
    return;
  }
  const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
  surface_ = eglCreatePbufferSurface(display, config, surfaceAttributes);
  if (surface_ == EGL_NO_SURFACE) {
    error_ = "eglCreatePbufferSurface failed";
    return;
  }
  if (!eglMakeCurrent(display, surface_, surface_, context_)) {
    error_ = "eglMakeCurrent failed";
    return;
  }
  glViewport(0, 0, width, height);
  ok_ = true;
}

OffscreenContext::~OffscreenContext() {
  std::string ignored;
  EGLDisplay display = Display(ignored);
  if (display == EGL_NO_DISPLAY) return;
  // The context is released first, since EGL puts off destroying a context or surface that is
  // still current.
  eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (surface_ != EGL_NO_SURFACE) eglDestroySurface(display, surface_);
  if (context_ != EGL_NO_CONTEXT) eglDestroyContext(display, context_);
}

std::vector<std::uint8_t> OffscreenContext::Pixels() const {
  std::vector<std::uint8_t> rgba(std::size_t(width_) * height_ * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  return rgba;
}

Picture OffscreenContext::ReadPicture() const {
  std::vector<std::uint8_t> rgb(std::size_t(width_) * height_ * 3);
  // Rows are packed without padding to match the vector. At a width of 691 a row has 2073 bytes;
  // the default alignment of 4 would make it 2076 and write past the end.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  return PictureFromBottomUpRows(width_, height_, 3, rgb.data());
}

}  // namespace orvex
