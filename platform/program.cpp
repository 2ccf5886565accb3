/*
 * Runs a window program from its description and a table of handlers. RunProgram records the
 * table, makes the window, starts graphics, handles messages until the quit message, then takes
 * everything down again. Messages reach MainWindowProc, which reads the same table, so it must be
 * set before the window is made and kept until the window is destroyed. The minimized flag,
 * written there on activation, holds back ReinitGraphics.
 */
#include "platform/program.h"

#include <algorithm>
#include <cstdint>

namespace orvex::platform {

int theWindowIsMinimized = 0;
DeviceContext theDeviceContext = nullptr;
RenderingContext theRenderingContext = nullptr;

namespace {

// The program being run; its handlers are plain functions.
const ProgramHandlers* theHandlers = nullptr;

}  // namespace

MainWindowSize ComputeMainWindowSize() {
  const int w = GetSystemMetrics(SystemMetric::ScreenWidth), h = GetSystemMetrics(SystemMetric::ScreenHeight);
  const Point frame = WindowSizeForClient(0, 0);  // 2·FX wide, C + M + 2·FY high
  // The frame comes off before the comparison, so the client area is the square, not the window.
  // On a 1920 × 1080 screen with a frame of 8 × 58, s is min(1880, 990) = 990 and the outer size
  // 998 × 1048.
  const int s = std::min(w - frame.x - 32, h - frame.y - 32);
  return {s, s + frame.x, s + frame.y};
}

Point OuterSizeFor(const WindowPlacement& placement) {
  // One side set to kLargestSquare is enough: the other side is then ignored.
  if (placement.clientWidth == kLargestSquare || placement.clientHeight == kLargestSquare) {
    const MainWindowSize size = ComputeMainWindowSize();
    return {size.outerWidth, size.outerHeight};
  }
  return WindowSizeForClient(placement.clientWidth, placement.clientHeight);
}

void CreateMainWindow(const ProgramWindow& window) {
  WindowClass windowClass;
  windowClass.style = window.classStyle;
  windowClass.proc = MainWindowProc;
  windowClass.icon = window.icon;
  windowClass.cursor = window.cursor;
  windowClass.background = Background::Black;
  windowClass.menu = window.menu;
  windowClass.className = window.className;
  RegisterClass(windowClass);

  const Point size = OuterSizeFor(window.placement);
  theMainWindow = CreateWindow(window.className, window.title, kWsOverlappedWindow | kWsVisible,
                               window.placement.x, window.placement.y, size.x, size.y);
  if (window.placement.state != WindowState::Normal) SetWindowState(theMainWindow, window.placement.state);
}

LResult MainWindowProc(WindowHandle window, Message message, WParam wParam, LParam lParam) {
  const ProgramHandlers* handlers = theHandlers;
  if (!handlers) return DefWindowProc(window, message, wParam, lParam);
  auto observe = [&] {
    if (handlers->observe) handlers->observe(message, wParam, lParam);
  };
  switch (message) {
    case Message::Destroy:
      observe();
      theMainWindow = nullptr;
      return 0;
    case Message::Size:
      observe();
      handlers->resize(static_cast<int>(LoWord(static_cast<std::uintptr_t>(lParam))),
                       static_cast<int>(HiWord(static_cast<std::uintptr_t>(lParam))));
      return 0;
    case Message::Activate:
      observe();
      theWindowIsMinimized = static_cast<int>(HiWord(wParam));
      return 0;
    case Message::Close:
      observe();
      // Only the quit message is posted, so the window and its graphics are still there when
      // RunProgram calls ending.
      PostQuitMessage(0);
      return 0;
    case Message::GetMinMaxInfo:
      observe();
      reinterpret_cast<MinMaxInfo*>(lParam)->minTrackSize =
          WindowSizeForClient(kMinClientSide, kMinClientSide);
      reinterpret_cast<MinMaxInfo*>(lParam)->maxTrackSize =
          WindowSizeForClient(kMaxClientSide, kMaxClientSide);
      return 0;
    case Message::DisplayChange:
      observe();
      ReinitGraphics();
      return 0;
    default:
      if (handlers->message && handlers->message(window, message, wParam, lParam)) return 0;
      return DefWindowProc(window, message, wParam, lParam);
  }
}

void ReinitGraphics() {
  if (theWindowIsMinimized || !theHandlers) return;
  theHandlers->shutDownGraphics();
  if (!theHandlers->initGraphics(GraphicsStart::Rebuild)) {
    MessageBox("Can't reinitialize graphics.  Bye.", "We're cooked.");
    // The loop ends on this, and RunProgram then calls shutDownGraphics on whatever the failed
    // start left behind.
    PostQuitMessage(0);
  }
}

int RunProgram(const ProgramWindow& window, const ProgramHandlers& handlers) {
  theHandlers = &handlers;
  CreateMainWindow(window);
  if (handlers.initGraphics(GraphicsStart::StartUp)) {
    if (handlers.ready) handlers.ready();
    RunMessageLoop(handlers.frame);
    if (handlers.ending) handlers.ending();
  }
  // Also reached when initGraphics failed, to release a partial start. It comes before
  // DestroyWindow because the graphics context belongs to the window.
  handlers.shutDownGraphics();
  if (theMainWindow) DestroyWindow(theMainWindow);
  // Cleared only after DestroyWindow: without handlers MainWindowProc would not reach the case
  // that sets theMainWindow to null.
  theHandlers = nullptr;
  return 0;
}

bool InitMainWindowGL() { return InitWindowGL(theMainWindow, theDeviceContext, theRenderingContext); }

void ReleaseMainWindowGL() { ReleaseWindowGL(theMainWindow, theDeviceContext, theRenderingContext); }

void ResetProgramState() {
  theHandlers = nullptr;
  theWindowIsMinimized = 0;
  theDeviceContext = nullptr;
  theRenderingContext = nullptr;
  theMainWindow = nullptr;
}

}  // namespace orvex::platform
