// Our stand-in for the few Win32 services the program uses.  Every call goes
// to the backend chosen at start-up: the Qt backend for the window programs,
// the recording backend for tests (scripted answers, everything recorded) and
// the console backend for command-line tools (boxes go to standard error).
//
// Owns theMainWindow, the program's one top-level window (null until it is
// created and again once it is destroyed).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvex::platform {

struct WindowObject;  // opaque, owned by the backend
using WindowHandle = WindowObject*;

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const Rect&) const = default;
};

extern WindowHandle theMainWindow;

class Backend {
 public:
  virtual ~Backend() = default;

  // A modal box with no owner window, the text, the caption and one OK button.
  virtual void MessageBox(std::string_view text, std::string_view caption) = 0;
  // The system's wait cursor, until the window's own cursor comes back.
  virtual void SetWaitCursor() {}

  // Milliseconds since some fixed point, wrapping at 2^32.
  virtual std::uint32_t GetTickCount();
  virtual void Sleep(std::uint32_t milliseconds);

  virtual void SetWindowText(WindowHandle window, std::string_view text);
  virtual std::string GetWindowText(WindowHandle window);
  // Client rectangle: (0, 0, width, height).  Window rectangle: the outer
  // rectangle, frame included, in screen coordinates.
  virtual Rect GetClientRect(WindowHandle window);
  virtual Rect GetWindowRect(WindowHandle window);
};

// Installs the backend for the rest of the run (not owned).  With none
// installed the console backend serves.
void SetBackend(Backend* backend);
Backend& CurrentBackend();

// The calls the program makes, in the shape it makes them.
void MessageBox(std::string_view text, std::string_view caption);
void SetWaitCursor();
std::uint32_t GetTickCount();
void Sleep(std::uint32_t milliseconds);
void SetWindowText(WindowHandle window, std::string_view text);
std::string GetWindowText(WindowHandle window);
Rect GetClientRect(WindowHandle window);
Rect GetWindowRect(WindowHandle window);

}  // namespace orvex::platform
