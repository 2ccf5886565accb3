/*
 * Stands in for a window system by answering the program's calls from a fixed client size and by
 * sending the messages a real window would cause. Handle objects made here belong to the backend
 * and live as long as it does.
 */
#include "tools/render/offscreen_backend.h"

namespace orvex {

using namespace platform;

void OffscreenBackend::MessageBox(std::string_view text, std::string_view caption) {
  boxes++;
  ConsoleBackend::MessageBox(text, caption);
}

int OffscreenBackend::GetSystemMetrics(SystemMetric metric) {
  switch (metric) {
    case SystemMetric::ScreenWidth:
      // The screen is larger than the picture, so a 691-pixel client area sees a width of 755.
      return width_ + 64;
    case SystemMetric::ScreenHeight:
      return height_ + 64;
    default:
      return 0;  // no frame, caption or menu bar around the client area
  }
}

bool OffscreenBackend::CreateNativeWindow(WindowObject& window, int, int, int, int) {
  MinMaxInfo info;
  SendMessage(&window, Message::GetMinMaxInfo, 0, reinterpret_cast<LParam>(&info));
  SendMessage(&window, Message::Activate, MakeLong(kActive, 0), 0);
  // The size sent is the picture's; the requested one is ignored.
  SendMessage(&window, Message::Size, kSizeRestored, static_cast<LParam>(MakeLong(width_, height_)));
  return true;
}

void OffscreenBackend::PumpEvents() {
  if (onPump) onPump();
}

DeviceContext OffscreenBackend::GetDC(WindowHandle window) {
  // Held by pointer, so earlier handles stay valid when the vector grows.
  dcs_.push_back(std::make_unique<DeviceContextObject>());
  dcs_.back()->window = window;
  return dcs_.back().get();
}

bool OffscreenBackend::SetPixelFormat(DeviceContext dc, int format, const PixelFormatDescriptor&) {
  dc->pixelFormat = format;
  return true;
}

RenderingContext OffscreenBackend::CreateContext(DeviceContext dc) {
  contexts_.push_back(std::make_unique<RenderingContextObject>());
  contexts_.back()->dc = dc;
  return contexts_.back().get();
}

}  // namespace orvex
