// Our stand-in for the Win32, WGL and common-dialog services the programs
// use.  Every call goes to the backend chosen at start-up: the Qt backend for
// the window programs, the recording backend for tests (scripted answers,
// everything recorded) and the console backend for command-line tools (boxes
// go to standard error, there is no window).
//
// The shape follows Win32: one window class and window, a window procedure
// fed messages whose two parameters are packed as Win32 packs them, a queue
// peeked without blocking, menus and dialogs built from templates
// (platform/resources.h), modal boxes and dialogs, mouse capture and the
// cursor, and the GL context on the window's device context.
//
// Owns theMainWindow, the program's one top-level window (null until it is
// created and again once it is destroyed), the message queue and the
// registered window classes.
#pragma once

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/resources.h"

namespace orvex::platform {

struct WindowObject;  // one per window or dialog; see platform/backend_objects.h
using WindowHandle = WindowObject*;
struct MenuObject;
using MenuHandle = MenuObject*;
struct DeviceContextObject;
using DeviceContext = DeviceContextObject*;
struct RenderingContextObject;
using RenderingContext = RenderingContextObject*;

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const Rect&) const = default;
};

struct Point {
  int x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

// How a main window is shown besides its normal place and size.
enum class WindowState { Normal, Maximized, FullScreen };

extern WindowHandle theMainWindow;

// ---- Messages ---------------------------------------------------------------

using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;

enum class Message : std::uint32_t {
  Null = 0,
  Destroy,        // sent by DestroyWindow, before the window goes
  Size,           // wParam: SizeType; lParam: client width (low), height (high), in device pixels
  Activate,       // wParam: ActivateState (low), minimized 0/1 (high)
  Close,          // the close box or the system menu's Close; dialogs: the close box
  GetMinMaxInfo,  // lParam: MinMaxInfo*, to be filled in
  DisplayChange,  // wParam: bits per pixel; lParam: screen width (low), height (high)
  KeyDown,        // wParam: KeyCode; lParam: repeat count (low)
  Char,           // wParam: the character (made by TranslateMessage)
  Command,        // wParam: command or control id (low), 0 for menus (high)
  InitMenuPopup,  // wParam: the popup's MenuHandle; lParam: its position (low)
  MouseMove,      // wParam: key flags; lParam: client x (low), y (high), signed
  LButtonDown,    // as MouseMove
  RButtonDown,
  MButtonDown,
  MouseWheel,      // wParam: key flags (low), signed delta, 120 a notch (high); lParam: screen x, y
  CaptureChanged,  // sent to the window losing the capture; lParam: the new owner or 0
  InitDialog,      // dialogs only: sent once before the dialog shows
  Quit,            // wParam: the code handed to PostQuitMessage; never dispatched
};

enum SizeType : WParam { kSizeRestored = 0, kSizeMinimized = 1, kSizeMaximized = 2 };
enum ActivateState : WParam { kInactive = 0, kActive = 1, kClickActive = 2 };

// Key flags of mouse messages.
enum KeyFlags : WParam {
  kMkLButton = 0x0001,
  kMkRButton = 0x0002,
  kMkShift = 0x0004,
  kMkControl = 0x0008,
  kMkMButton = 0x0010,
};

// Key codes of KeyDown.  Letters and digits are their upper-case characters.
enum KeyCode : WParam {
  kKeyUnknown = 0,
  kKeyEscape = 0x1B,
  kKeySpace = 0x20,
  kKeyLeft = 0x25,
  kKeyUp = 0x26,
  kKeyRight = 0x27,
  kKeyDown = 0x28,
};

inline constexpr int kWheelDelta = 120;

// Packing as Win32 packs: two 16-bit halves of one parameter.
constexpr std::uintptr_t MakeLong(unsigned low, unsigned high) {
  return (static_cast<std::uintptr_t>(high & 0xFFFF) << 16) | (low & 0xFFFF);
}
constexpr unsigned LoWord(std::uintptr_t value) { return static_cast<unsigned>(value & 0xFFFF); }
constexpr unsigned HiWord(std::uintptr_t value) { return static_cast<unsigned>((value >> 16) & 0xFFFF); }
// The signed halves (mouse coordinates, wheel delta).
constexpr int SignedLoWord(std::uintptr_t value) { return static_cast<std::int16_t>(LoWord(value)); }
constexpr int SignedHiWord(std::uintptr_t value) { return static_cast<std::int16_t>(HiWord(value)); }
constexpr int GetWheelDelta(WParam wParam) { return SignedHiWord(wParam); }

struct MinMaxInfo {
  Point maxSize;
  Point maxPosition;
  Point minTrackSize;  // smallest outer size the user can drag the window to
  Point maxTrackSize;  // largest; 0 across or down: no bound there
};

struct Msg {
  WindowHandle window = nullptr;
  Message message = Message::Null;
  WParam wParam = 0;
  LParam lParam = 0;
};

using WindowProc = LResult (*)(WindowHandle window, Message message, WParam wParam, LParam lParam);
// A dialog procedure returns non-zero when it handled the message.
using DialogProc = std::intptr_t (*)(WindowHandle dialog, Message message, WParam wParam, LParam lParam);

// ---- Window class and window ------------------------------------------------

enum ClassStyle : unsigned { kCsVRedraw = 0x0001, kCsHRedraw = 0x0002, kCsOwnDC = 0x0020 };
enum class Background { None, Black };

struct WindowClass {
  unsigned style = 0;
  WindowProc proc = nullptr;
  const Icon* icon = nullptr;           // not owned; must outlive the window
  const CursorImage* cursor = nullptr;  // null: the system's arrow
  Background background = Background::Black;
  const MenuTemplate* menu = nullptr;
  std::string className;
};

enum WindowStyle : unsigned { kWsOverlappedWindow = 0x00CF0000, kWsVisible = 0x10000000 };
inline constexpr int kUseDefault = INT_MIN;

enum class SystemMetric {
  ScreenWidth,
  ScreenHeight,
  SizingFrameWidth,   // FX
  SizingFrameHeight,  // FY
  CaptionHeight,      // C
  MenuHeight,         // M
};

// ---- GL on the window ----------------------------------------------------------

enum PixelFormatFlags : std::uint32_t {
  kPfdDoubleBuffer = 0x01,
  kPfdDrawToWindow = 0x04,
  kPfdSupportOpenGL = 0x20,
};
enum PixelType : std::uint8_t { kPfdTypeRgba = 0, kPfdTypeColorIndex = 1 };
enum LayerType : std::uint8_t { kPfdMainPlane = 0 };

// The request handed to ChoosePixelFormat; fields not named are 0.
struct PixelFormatDescriptor {
  std::uint16_t size = 40;
  std::uint16_t version = 1;
  std::uint32_t flags = 0;
  std::uint8_t pixelType = kPfdTypeRgba;
  std::uint8_t colorBits = 0;
  std::uint8_t alphaBits = 0;
  std::uint8_t accumBits = 0;
  std::uint8_t depthBits = 0;
  std::uint8_t stencilBits = 0;
  std::uint8_t auxBuffers = 0;
  std::uint8_t layerType = kPfdMainPlane;
  bool operator==(const PixelFormatDescriptor&) const = default;
};

// ---- Common dialogs --------------------------------------------------------------

struct FileFilter {
  std::string description;  // "Generator files (*.gen)"
  std::string pattern;      // "*.gen", or several separated by ';'
};

// What a file dialog names the type of a file: the description of the
// first filter whose patterns match its name (in any letter case), without
// the patterns in brackets; empty when none does.  The program's own name
// stands whatever the desktop's file-type database calls the suffix.
std::string FilterTypeName(const std::vector<FileFilter>& filters, std::string_view fileName);

enum OpenFileFlags : unsigned { kOfnNoChangeDir = 0x0008 };
inline constexpr std::size_t kMaxPath = 260;

// The file-open dialog's request.  file is the caller's buffer of fileSize
// characters (kept between uses: its content is offered as the initial
// name); on confirmation it receives the chosen path, NUL-terminated.
// A caller that gives path instead has no limit: the string is the buffer,
// of any length.  The dialog opens in the folder of the buffer's path;
// when the buffer holds no path (empty, or a bare name), in initialDir;
// without one, in the working directory.
struct OpenFileName {
  WindowHandle owner = nullptr;
  std::vector<FileFilter> filters;
  int filterIndex = 1;  // 1-based
  char* file = nullptr;
  std::size_t fileSize = 0;
  std::string* path = nullptr;  // when set, used in place of file and fileSize
  std::string initialDir;
  std::string defaultExtension;  // without the dot, e.g. "gen"
  unsigned flags = 0;
};

using ColorRef = std::uint32_t;  // 0x00BBGGRR
constexpr ColorRef Rgb(unsigned r, unsigned g, unsigned b) {
  return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}

enum ChooseColorFlags : unsigned { kCcRgbInit = 0x0001 };

// The colour dialog's request.  customColors are the caller's 16 colours,
// numbered along the rows of the dialog's 2 × 8 grid; the user's edits are
// written back to them whether or not the choice is confirmed.
struct ChooseColorRequest {
  WindowHandle owner = nullptr;
  ColorRef result = 0;  // initial colour in, chosen colour out
  ColorRef* customColors = nullptr;
  unsigned flags = 0;
};

// ---- The progress dialog ---------------------------------------------------------

// A modeless dialog over its owner for work that goes on in the background:
// a caption, a line of text and a Cancel button (Esc and the close box
// cancel too).  It takes no focus and the program's loop goes on while it
// is up: frames run and the main window keeps its keys and menus.  The
// backend sets `cancelled` when the user cancels; the program reads it
// when it likes and closes the dialog itself.
struct ProgressDialogObject {
  WindowHandle owner = nullptr;
  std::string caption;
  std::string text;
  bool cancelled = false;
  void* native = nullptr;
};

// ---- The search-list dialog -------------------------------------------------------
// A modal dialog of a search field over a list of rows, each a few columns
// of text under their headings.  As the user types, the list shows the rows
// that `search` gives for the text, in the order it gives them; Enter (the
// row selected, else the first listed), the OK button or a double-click
// chooses one, Esc, Cancel or the close box cancel.
struct SearchListRequest {
  WindowHandle owner = nullptr;
  std::string caption;
  std::string prompt;                          // the field's label: "Search:"
  std::string okText = "OK";                   // the button that chooses: "Open"
  std::vector<std::string> columns;            // headings
  std::vector<std::vector<std::string>> rows;  // each row's texts, a text a column
  // The rows listed for a search text (indices into rows), called as the
  // user types, with whatever was typed (of any length, any bytes).
  std::vector<int> (*search)(std::string_view text, const void* context) = nullptr;
  const void* context = nullptr;
  // The text the field starts with; on return the last text typed, whether
  // a row was chosen or not.
  std::string text;
};

// ---- The backend -------------------------------------------------------------------

struct DialogObject;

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
  // The outer rectangle the window has when restored (also while it is
  // maximized or minimized), in the units CreateWindow takes; by default
  // the window rectangle.
  virtual Rect GetNormalWindowRect(WindowHandle window) { return GetWindowRect(window); }
  // Maximized or full screen (also while minimized from there), or
  // normal; by default what SetWindowState last set.
  virtual WindowState GetWindowState(WindowHandle window);
  virtual void SetWindowState(WindowHandle window, WindowState state);
  // The screens' rectangles in screen coordinates; by default one screen
  // of the metrics' size at (0, 0), none when they are 0.
  virtual std::vector<Rect> GetScreenRects();

  // The rest has defaults that fail or do nothing, so that the console
  // backend needs none of it.
  virtual int GetSystemMetrics(SystemMetric metric);
  virtual std::string GetCurrentDirectory();
  virtual bool SetCurrentDirectory(const std::string& path);

  // Windows.  The common layer makes the WindowObject and its menu; the
  // backend shows it.  CreateNativeWindow sends the messages of creation
  // (GetMinMaxInfo, Activate, Size) itself.
  virtual bool CreateNativeWindow(WindowObject& window, int x, int y, int width, int height);
  virtual void DestroyNativeWindow(WindowObject& window);
  // Lets the backend turn its own events into messages (PostMessage) and,
  // while a popup menu is open, waits until it closes or a message comes.
  virtual void PumpEvents() {}
  virtual bool IsModalLoopActive() { return false; }
  virtual void MenuCheckChanged(MenuObject& menu, std::size_t index);

  // Dialogs.  RunDialog sends InitDialog and runs until EndDialog.
  virtual bool RunDialog(DialogObject& dialog);
  // EndDialog was called: the dialog is to close once the procedure returns.
  virtual void EndNativeDialog(DialogObject&) {}
  // The common layer keeps the controls' texts (DialogObject::texts, which a
  // backend updates as the user edits a field); this shows a new one.
  virtual void SetDialogItemText(DialogObject&, int, std::string_view) {}

  // The common dialogs: the raw choice, before the common layer applies the
  // default extension and the buffer; nullopt when cancelled.  The open
  // dialog shows initialName (the buffer's content) in initialFolder
  // (empty: the working directory).
  virtual std::optional<std::string> ShowOpenFileDialog(const OpenFileName& request,
                                                        std::string_view initialName,
                                                        std::string_view initialFolder);
  // The file-save dialog, in the same way: initialName proposed in
  // initialFolder; the user confirms replacing a file that exists.
  virtual std::optional<std::string> ShowSaveFileDialog(const OpenFileName& request,
                                                        std::string_view initialName,
                                                        std::string_view initialFolder);
  virtual std::optional<ColorRef> ShowColorDialog(WindowHandle owner, ColorRef initial,
                                                  std::array<ColorRef, 16>& customColors);
  // The search-list dialog: the row chosen, or nullopt when cancelled (the
  // request's text updated either way).  Without a screen none is shown.
  virtual std::optional<int> ShowSearchListDialog(SearchListRequest&) { return std::nullopt; }
  // The progress dialog: shown (false when it cannot be), its text
  // changed, closed.  Without a screen nothing is shown.
  virtual bool ShowProgressDialog(ProgressDialogObject&) { return false; }
  virtual void SetProgressDialogText(ProgressDialogObject&) {}
  virtual void CloseProgressDialog(ProgressDialogObject&) {}

  // Mouse and cursor.  The common layer keeps who holds the capture and
  // sends CaptureChanged; the backend calls CaptureLost() when the system
  // takes the capture away.
  virtual bool GrabMouse(WindowHandle window);
  virtual void UngrabMouse(WindowHandle window);
  virtual void SetCursorVisible(bool visible);
  virtual void HideCursorUntilUpdate();
  virtual bool GetCursorPos(Point& point);
  virtual bool SetCursorPos(int x, int y);

  // GL.
  virtual DeviceContext GetDC(WindowHandle window);
  virtual int ReleaseDC(WindowHandle window, DeviceContext dc);
  virtual int ChoosePixelFormat(DeviceContext dc, const PixelFormatDescriptor& request);
  virtual bool SetPixelFormat(DeviceContext dc, int format, const PixelFormatDescriptor& request);
  virtual RenderingContext CreateContext(DeviceContext dc);
  virtual bool MakeCurrent(DeviceContext dc, RenderingContext context);
  virtual bool DeleteContext(RenderingContext context);
  virtual bool SwapBuffers(DeviceContext dc);
};

// Installs the backend for the rest of the run (not owned).  With none
// installed the console backend serves.
void SetBackend(Backend* backend);
Backend& CurrentBackend();

// ---- The calls the program makes, in the shape it makes them ---------------------

void MessageBox(std::string_view text, std::string_view caption);
void SetWaitCursor();
std::uint32_t GetTickCount();
void Sleep(std::uint32_t milliseconds);
void SetWindowText(WindowHandle window, std::string_view text);
std::string GetWindowText(WindowHandle window);
Rect GetClientRect(WindowHandle window);
Rect GetWindowRect(WindowHandle window);
Rect GetNormalWindowRect(WindowHandle window);
WindowState GetWindowState(WindowHandle window);
void SetWindowState(WindowHandle window, WindowState state);
std::vector<Rect> GetScreenRects();
int GetSystemMetrics(SystemMetric metric);
// The outer size of the programs' window, from the system metrics: the
// sizing frame on each side, the caption and the menu bar around a client
// area of clientWidth × clientHeight.
Point WindowSizeForClient(int clientWidth, int clientHeight);

// The working directory.  GetCurrentDirectory copies it, NUL-terminated, into
// buffer and returns its length; when it does not fit it leaves buffer alone
// and returns the size needed, terminator included (0 on failure).
unsigned GetCurrentDirectory(unsigned bufferSize, char* buffer);
bool SetCurrentDirectory(const char* path);

// Window class and window.  RegisterClass fails for an empty name, a missing
// procedure or a name already registered.  CreateWindow returns null when the
// class is unknown or the backend cannot make the window; the size is the
// outer size (frame, caption and menu bar included).
bool RegisterClass(const WindowClass& windowClass);
WindowHandle CreateWindow(std::string_view className, std::string_view title, unsigned style, int x, int y,
                          int width, int height);
bool DestroyWindow(WindowHandle window);
bool IsWindow(WindowHandle window);

// Messages.  PeekMessage never blocks (except while a popup menu is open: see
// IsModalLoopActive); with kPmRemove it takes the message off the queue.  The
// quit message comes after every message posted before it.
enum PeekFlags : unsigned { kPmNoRemove = 0, kPmRemove = 1 };
bool PeekMessage(Msg& msg, unsigned flags = kPmRemove);
bool TranslateMessage(const Msg& msg);
LResult DispatchMessage(const Msg& msg);
bool PostMessage(WindowHandle window, Message message, WParam wParam, LParam lParam);
LResult SendMessage(WindowHandle window, Message message, WParam wParam, LParam lParam);
void PostQuitMessage(int exitCode);
LResult DefWindowProc(WindowHandle window, Message message, WParam wParam, LParam lParam);
// True while a menu, a dialog or a message box is open: the program's own
// loop runs no frame then.  PeekMessage already waits while a popup menu is
// open, and dialogs and boxes run loops of their own, so a loop in Win32's
// shape needs no check of its own.
bool IsModalLoopActive();
// The programs' main loop: peek, translate and dispatch every pending
// message, and call idle (one frame) whenever the queue is empty; returns
// once the quit message comes.
void RunMessageLoop(void (*idle)());

// Menus.  GetMenu gives the window's menu bar; its popups are its sub-menus.
enum MenuFlags : unsigned {
  kMfByCommand = 0x0000,
  kMfByPosition = 0x0400,
  kMfUnchecked = 0x0000,
  kMfChecked = 0x0008,
};
inline constexpr unsigned kMenuItemNotFound = 0xFFFFFFFF;
MenuHandle GetMenu(WindowHandle window);
MenuHandle GetSubMenu(MenuHandle menu, int position);
int GetMenuItemCount(MenuHandle menu);
// By command the item is searched in menu and its popups.  Returns the
// previous state (kMfChecked or kMfUnchecked), or kMenuItemNotFound.
unsigned CheckMenuItem(MenuHandle menu, unsigned idOrPosition, unsigned flags);
// kMfChecked when checked, 0 when not, kMenuItemNotFound when absent.
unsigned GetMenuState(MenuHandle menu, unsigned idOrPosition, unsigned flags);
std::string GetMenuItemText(MenuHandle menu, unsigned idOrPosition, unsigned flags);

// Modal dialogs.  DialogBox runs the dialog (owned by owner) until EndDialog
// and returns EndDialog's result, or -1 when it cannot be shown.  Enter gives
// the Command of the default button; Esc and the close box give Cancel
// (kIdCancel) in dialogs with kDialogSysMenu only; the close box first sends
// Close, and a procedure that does not handle it gets Cancel.
std::intptr_t DialogBox(const DialogTemplate& dialogTemplate, WindowHandle owner, DialogProc proc);
bool EndDialog(WindowHandle dialog, std::intptr_t result);
// Copies at most maxCount - 1 characters and a terminator; returns the count.
unsigned GetDlgItemText(WindowHandle dialog, int id, char* buffer, int maxCount);
bool SetDlgItemText(WindowHandle dialog, int id, std::string_view text);

// The file-open dialog.  True when the user confirmed; the buffer then holds
// the path, with the default extension added to a name typed without one.
// A path that does not fit leaves the buffer alone and gives false.  Without
// kOfnNoChangeDir the working directory becomes the chosen file's folder.
bool GetOpenFileName(OpenFileName& request);
// The file-save dialog, with the same request and in the same way: the
// buffer's name is proposed, the default extension is added to a name typed
// without one.  The console backend has none: it gives false.
bool GetSaveFileName(OpenFileName& request);
// The colour dialog.  True when the user confirmed; result then holds the
// colour.  With kCcRgbInit the dialog starts at result.
bool ChooseColor(ChooseColorRequest& request);

// The search-list dialog: the row chosen (an index into request.rows), or
// -1 when the user cancelled or none could be shown; request.text holds the
// last search typed.
int SearchListDialog(SearchListRequest& request);
// The progress dialog, shown while the object lives.  SetText changes the
// line (the backend is told only of a change); Cancelled tells whether the
// user has cancelled.  The dialog counts as no modal loop.
class ProgressDialog {
 public:
  ProgressDialog(WindowHandle owner, std::string_view caption, std::string_view text);
  ~ProgressDialog();
  ProgressDialog(const ProgressDialog&) = delete;
  ProgressDialog& operator=(const ProgressDialog&) = delete;
  void SetText(std::string_view text);
  bool Cancelled() const { return object_.cancelled; }
  bool Shown() const { return shown_; }

 private:
  Backend* backend_;  // the one that showed it
  ProgressDialogObject object_;
  bool shown_ = false;
};

// Mouse capture and cursor, in screen coordinates.  Capture changed is sent to
// the holder whenever the capture goes: ReleaseCapture, another SetCapture,
// or the system taking it (the window losing focus).
WindowHandle SetCapture(WindowHandle window);  // returns the previous holder
bool ReleaseCapture();
WindowHandle GetCapture();
// The display counter: shown while >= 0; returns the new count.
int ShowCursor(bool show);
// Win32's SetCursor(NULL): blank until the next cursor update, which is the
// next mouse move while the mouse is not captured (the class cursor then).
void HideCursor();
bool GetCursorPos(Point& point);
bool SetCursorPos(int x, int y);

// GL on the window's device context.  Each returns 0, null or false on
// failure, as WGL does.
DeviceContext GetDC(WindowHandle window);
int ReleaseDC(WindowHandle window, DeviceContext dc);
int ChoosePixelFormat(DeviceContext dc, const PixelFormatDescriptor& request);
bool SetPixelFormat(DeviceContext dc, int format, const PixelFormatDescriptor& request);
RenderingContext wglCreateContext(DeviceContext dc);
bool wglMakeCurrent(DeviceContext dc, RenderingContext context);  // (null, null): none current
bool wglDeleteContext(RenderingContext context);
bool SwapBuffers(DeviceContext dc);

// The request the programs make: double-buffered RGBA on a window, 24 colour
// and 8 alpha bits, 16 depth bits.
PixelFormatDescriptor StandardPixelFormat();

// The programs' way to a GL context on their window, in five steps: GetDC,
// ChoosePixelFormat and SetPixelFormat with the standard request,
// wglCreateContext, wglMakeCurrent.  The first step that fails shows its box
// ("GetDC() failed", "ChoosePixelFormat() failed", ...) and the call returns
// false at once; dc and rc then hold what was made, for ReleaseWindowGL.
bool InitWindowGL(WindowHandle window, DeviceContext& dc, RenderingContext& rc);
// Undoes InitWindowGL, a partial one too: no context current, rc deleted,
// dc released; both null afterwards.
void ReleaseWindowGL(WindowHandle window, DeviceContext& dc, RenderingContext& rc);

}  // namespace orvex::platform
