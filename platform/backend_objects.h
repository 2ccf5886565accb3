// The objects behind the handles of platform/platform.h, for the backends
// only (the programs see opaque handles).  The common layer owns them; a
// backend hangs its native object on `native`.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace orvex::platform {

struct MenuObject {
  struct Item {
    std::string text;
    unsigned id = 0;
    bool checked = false;
    std::unique_ptr<MenuObject> popup;  // set for a popup of the menu bar
  };
  std::vector<Item> items;
  MenuObject* parent = nullptr;
  int positionInParent = -1;
  void* native = nullptr;
};

std::unique_ptr<MenuObject> BuildMenu(const MenuTemplate& menuTemplate);

struct WindowObject {
  WindowClass windowClass;  // copy of the registered class (pointers not owned)
  std::string title;
  unsigned style = 0;
  std::unique_ptr<MenuObject> menu;
  DialogObject* dialog = nullptr;           // set for dialogs
  WindowState state = WindowState::Normal;  // what the default backend keeps
  void* native = nullptr;
};

struct DialogObject {
  const DialogTemplate* dialogTemplate = nullptr;
  DialogProc proc = nullptr;
  WindowHandle owner = nullptr;
  WindowObject window;               // the dialog's handle is &window
  std::map<int, std::string> texts;  // control id -> text
  bool ended = false;
  std::intptr_t result = 0;
  void* native = nullptr;

  WindowHandle Handle() { return &window; }
  // Sends to the dialog procedure.
  std::intptr_t Send(Message message, WParam wParam, LParam lParam);
  // The keys and the close box, with the rules of DialogBox.
  void PressButton(int id);
  void PressEnter();
  void PressEscape();
  void PressCloseBox();
  bool AllowsCancel() const;
  int DefaultButtonId() const;
};

struct DeviceContextObject {
  WindowHandle window = nullptr;
  int pixelFormat = 0;
  void* native = nullptr;
};

struct RenderingContextObject {
  DeviceContext dc = nullptr;
  void* native = nullptr;
};

// For backends: the system took the capture away (focus lost, another
// program grabbed the mouse).  Sends CaptureChanged to the holder.
void CaptureLost();

// For backends: the window's class cursor is to be restored (a mouse move
// arrived while the mouse is not captured).  True when the cursor was hidden
// by HideCursor and is to come back now.
bool TakeCursorUpdate();
bool CursorHiddenUntilUpdate();

// For backends: a posted message waits in the queue.
bool MessagesPending();

}  // namespace orvex::platform

namespace orvex::platform {

// For tests: forgets every class, window, queued message, capture and
// cursor state, without sending anything.
void ResetPlatformState();
// Makes a window object that the common layer did not create count as a
// window (IsWindow true), e.g. a test's stand-in window.
void AdoptWindow(WindowObject* window);

}  // namespace orvex::platform
