// The skeleton every window program here runs on, written once: the window
// class and the window from a description, the graphics context started and
// stopped by the program's handlers, the main loop, shut-down, and the
// messages every program handles alike (destroy, size, activate, close,
// minimum size, display change).  Owns theWindowIsMinimized, and the GL
// context of the OpenGL programs: theDeviceContext and theRenderingContext
// (theMainWindow is the platform's own).  No GL calls and nothing of the
// viewer here: shell/shell.h builds the flying programs on it, and the
// platform's demonstration program uses it as it stands.
#pragma once

#include "platform/platform.h"

namespace orvex::platform {

// Set from the minimized word of the last activation message: no drawing
// and no graphics rebuild while it is set.
extern int theWindowIsMinimized;
// The OpenGL programs' context on theMainWindow (InitMainWindowGL).
extern DeviceContext theDeviceContext;
extern RenderingContext theRenderingContext;

// Where the window goes: its top-left corner (kUseDefault: the platform's
// choice) and its client size (kLargestSquare: the largest square that
// leaves 32 pixels of screen beside and below a window at (16, 16)).
inline constexpr int kLargestSquare = -1;
// The smallest client area the user can drag the window to: a square of
// this side.
inline constexpr int kMinClientSide = 192;
// The largest client side the renderers can draw (Mesa's software renderer
// takes at most 16384 pixels a side, and crashes beyond it): the window is
// never made or dragged larger.
inline constexpr int kMaxClientSide = 16384;
struct WindowPlacement {
  int x, y;
  int clientWidth, clientHeight;
  WindowState state = WindowState::Normal;  // applied once the window is made
};
inline constexpr WindowPlacement kSquareAt16{16, 16, kLargestSquare, kLargestSquare};
inline constexpr WindowPlacement kClient400AtDefault{kUseDefault, kUseDefault, 400, 400};

// The window a program asks for.  The resources must outlive the run.
struct ProgramWindow {
  const char* className;
  const char* title;
  unsigned classStyle;  // kCsHRedraw, kCsVRedraw, kCsOwnDC
  const Icon* icon;
  const CursorImage* cursor;
  const MenuTemplate* menu;
  WindowPlacement placement;
};

// Whether graphics start at start-up or again after a display change or a
// lost device (some editions report a failure differently then).
enum class GraphicsStart { StartUp, Rebuild };

// What a program does in its own way.  Every handler but message and
// observe must be given.
struct ProgramHandlers {
  // Makes the graphics context on theMainWindow; on failure shows its box
  // and returns false (what it made stays for shutDownGraphics).
  bool (*initGraphics)(GraphicsStart start);
  // Releases what initGraphics made; safe after a partial one.
  void (*shutDownGraphics)();
  // The size message: the client's new width and height.
  void (*resize)(int width, int height);
  // One frame, run whenever the queue is empty: advance, then draw.
  void (*frame)();
  // Run once graphics have started, before the first message is handled.
  void (*ready)() = nullptr;
  // Every message the skeleton does not handle itself; false sends it to
  // the default window procedure.
  bool (*message)(WindowHandle window, Message message, WParam wParam, LParam lParam) = nullptr;
  // Shown each message the skeleton handles, before it acts (a log).
  void (*observe)(Message message, WParam wParam, LParam lParam) = nullptr;
  // Run once the loop has ended on the quit message, while the window and
  // the graphics are still there (what the program keeps for its next run).
  void (*ending)() = nullptr;
};

// The whole run: the window, initGraphics, ready, the main loop, ending,
// then shutDownGraphics and the window destroyed.  A window that cannot be made
// leaves theMainWindow null, and initGraphics then fails at its first step.
// Returns the exit code, always 0.
int RunProgram(const ProgramWindow& window, const ProgramHandlers& handlers);

// The client side and outer size of the largest square (kSquareAt16).
struct MainWindowSize {
  int client, outerWidth, outerHeight;
};
MainWindowSize ComputeMainWindowSize();
// The outer size a placement asks for.
Point OuterSizeFor(const WindowPlacement& placement);

// Registers the class (once: a second registration fails and the first
// stands) and creates the window; stores the handle in theMainWindow.
void CreateMainWindow(const ProgramWindow& window);

// The window procedure of every program run by RunProgram.
LResult MainWindowProc(WindowHandle window, Message message, WParam wParam, LParam lParam);

// After a display change or a lost device: the graphics made anew, unless
// minimized; if that fails, "Can't reinitialize graphics.  Bye." in a
// "We're cooked." box and the quit message.
void ReinitGraphics();

// The OpenGL programs' first graphics steps and last ones: InitWindowGL and
// ReleaseWindowGL on theMainWindow with theDeviceContext and
// theRenderingContext.
bool InitMainWindowGL();
void ReleaseMainWindowGL();

// Back to the state before start-up (for tests): no handlers, not
// minimized, no GL context, no main window.
void ResetProgramState();

}  // namespace orvex::platform
