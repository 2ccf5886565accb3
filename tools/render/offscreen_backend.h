// The platform backend of orvex-render: the console backend's boxes (to
// standard error, each one counted), a window that exists only as a
// client size, GL calls that succeed on the offscreen context already
// current, buffers that are never swapped (the picture stays in the
// pbuffer), and a clock that stands still unless the tool moves it, so the
// same input draws the same picture.  Each pump of the main loop calls
// onPump.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/backend_objects.h"
#include "platform/console_backend.h"

namespace orvex {

class OffscreenBackend : public platform::ConsoleBackend {
 public:
  OffscreenBackend(int width, int height) : width_(width), height_(height) {}

  void MessageBox(std::string_view text, std::string_view caption) override;
  std::uint32_t GetTickCount() override { return tick; }
  void Sleep(std::uint32_t) override {}
  platform::Rect GetClientRect(platform::WindowHandle) override { return {0, 0, width_, height_}; }
  platform::Rect GetWindowRect(platform::WindowHandle) override { return {0, 0, width_, height_}; }
  int GetSystemMetrics(platform::SystemMetric metric) override;

  bool CreateNativeWindow(platform::WindowObject& window, int x, int y, int width, int height) override;
  void DestroyNativeWindow(platform::WindowObject&) override {}
  void PumpEvents() override;

  platform::DeviceContext GetDC(platform::WindowHandle window) override;
  int ReleaseDC(platform::WindowHandle, platform::DeviceContext) override { return 1; }
  int ChoosePixelFormat(platform::DeviceContext, const platform::PixelFormatDescriptor&) override {
    return 1;
  }
  bool SetPixelFormat(platform::DeviceContext dc, int format,
                      const platform::PixelFormatDescriptor&) override;
  platform::RenderingContext CreateContext(platform::DeviceContext dc) override;
  bool MakeCurrent(platform::DeviceContext, platform::RenderingContext) override { return true; }
  bool DeleteContext(platform::RenderingContext) override { return true; }
  bool SwapBuffers(platform::DeviceContext) override { return true; }

  std::uint32_t tick = 0;  // the clock, in milliseconds
  int boxes = 0;           // boxes shown so far
  std::function<void()> onPump;

 private:
  int width_, height_;
  std::vector<std::unique_ptr<platform::DeviceContextObject>> dcs_;
  std::vector<std::unique_ptr<platform::RenderingContextObject>> contexts_;
};

}  // namespace orvex
