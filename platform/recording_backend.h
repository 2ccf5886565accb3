// The backend of the tests: a fake clock, scripted answers for every dialog
// and box, and a record of every box, title, sleep, cursor call and GL call,
// so that a test reads back what the user would see.  Any call named in
// `failing` fails the way the platform reports failure.
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "platform/backend_objects.h"
#include "platform/platform.h"

namespace orvex::platform {

struct RecordedBox {
  std::string caption;
  std::string text;
  bool operator==(const RecordedBox&) const = default;
};

struct RecordedWindow {
  std::string className;
  std::string title;
  unsigned style = 0;
  int x = 0, y = 0, width = 0, height = 0;
};

struct RecordedDialog {
  std::string name;  // the template's resource name
  std::string caption;
  WindowHandle owner = nullptr;
  std::map<int, std::string> textsAfterInit;  // control texts once InitDialog returned
  std::map<int, std::string> textsAtEnd;
  bool ended = false;
  std::intptr_t result = -1;
};

struct RecordedOpenFile {
  WindowHandle owner = nullptr;
  std::vector<FileFilter> filters;
  int filterIndex = 0;
  std::string initialName;    // the buffer's content when the dialog opened
  std::string initialFolder;  // where it opened; empty: the working directory
  std::size_t fileSize = 0;
  std::string defaultExtension;
  unsigned flags = 0;
  bool anyLength = false;  // the caller's string, not a buffer of fileSize
  bool save = false;       // the file-save dialog
};

struct RecordedProgressDialog {
  WindowHandle owner = nullptr;
  std::string caption;
  std::vector<std::string> texts;  // the first one and every change, in order
  std::uint32_t shownAt = 0;       // the fake clock when it showed
  bool open = true;
};

struct RecordedColorDialog {
  WindowHandle owner = nullptr;
  ColorRef initial = 0;
  std::array<ColorRef, 16> customColors{};
};

struct RecordedSearchList {
  WindowHandle owner = nullptr;
  std::string caption, prompt, okText;
  std::vector<std::string> columns;
  std::size_t rows = 0;
  std::string initialText;
  // Each text searched, the one the field started with first, and the rows
  // it listed.
  std::vector<std::pair<std::string, std::vector<int>>> listings;
  std::optional<int> chosen;  // the row chosen; nullopt: cancelled
};

// What the user does in a search-list dialog: types each text in turn
// (replacing the field's), then chooses the row at `choose` in the last
// list shown (Enter on the first: 0), or cancels (nullopt, or a place the
// list does not have).
struct SearchListAnswer {
  std::vector<std::string> typed;
  std::optional<std::size_t> choose;
};

struct ColorAnswer {
  std::optional<ColorRef> color;                         // nullopt: cancel
  std::optional<std::array<ColorRef, 16>> customColors;  // the user's edits
};

// What a dialog script sees: the running dialog, after InitDialog.
class ScriptedDialog {
 public:
  explicit ScriptedDialog(DialogObject& dialog) : dialog_(dialog) {}
  const DialogTemplate& Template() const { return *dialog_.dialogTemplate; }
  WindowHandle Handle() { return dialog_.Handle(); }
  std::string Text(int id) const;
  void Type(int id, std::string_view text);  // the user replaces the field's text
  void Press(int id) { dialog_.PressButton(id); }
  void PressEnter() { dialog_.PressEnter(); }
  void PressEscape() { dialog_.PressEscape(); }
  void PressCloseBox() { dialog_.PressCloseBox(); }
  bool Ended() const { return dialog_.ended; }

 private:
  DialogObject& dialog_;
};

class RecordingBackend : public Backend {
 public:
  void MessageBox(std::string_view text, std::string_view caption) override;
  void SetWaitCursor() override { waitCursorCalls++; }
  std::uint32_t GetTickCount() override { return tick; }
  // Sleeping advances the fake clock by the time slept.
  void Sleep(std::uint32_t milliseconds) override;
  void SetWindowText(WindowHandle window, std::string_view text) override;
  std::string GetWindowText(WindowHandle window) override;
  Rect GetClientRect(WindowHandle window) override;
  Rect GetWindowRect(WindowHandle window) override;
  int GetSystemMetrics(SystemMetric metric) override;
  std::string GetCurrentDirectory() override;
  bool SetCurrentDirectory(const std::string& path) override;

  bool CreateNativeWindow(WindowObject& window, int x, int y, int width, int height) override;
  void DestroyNativeWindow(WindowObject& window) override;
  void PumpEvents() override;

  bool RunDialog(DialogObject& dialog) override;
  std::optional<std::string> ShowOpenFileDialog(const OpenFileName& request, std::string_view initialName,
                                                std::string_view initialFolder) override;
  std::optional<std::string> ShowSaveFileDialog(const OpenFileName& request, std::string_view initialName,
                                                std::string_view initialFolder) override;
  std::optional<ColorRef> ShowColorDialog(WindowHandle owner, ColorRef initial,
                                          std::array<ColorRef, 16>& customColors) override;
  std::optional<int> ShowSearchListDialog(SearchListRequest& request) override;
  bool ShowProgressDialog(ProgressDialogObject& dialog) override;
  void SetProgressDialogText(ProgressDialogObject& dialog) override;
  void CloseProgressDialog(ProgressDialogObject& dialog) override;

  bool GrabMouse(WindowHandle window) override;
  void UngrabMouse(WindowHandle window) override;
  void SetCursorVisible(bool visible) override;
  void HideCursorUntilUpdate() override;
  bool GetCursorPos(Point& point) override;
  bool SetCursorPos(int x, int y) override;

  DeviceContext GetDC(WindowHandle window) override;
  int ReleaseDC(WindowHandle window, DeviceContext dc) override;
  int ChoosePixelFormat(DeviceContext dc, const PixelFormatDescriptor& request) override;
  bool SetPixelFormat(DeviceContext dc, int format, const PixelFormatDescriptor& request) override;
  RenderingContext CreateContext(DeviceContext dc) override;
  bool MakeCurrent(DeviceContext dc, RenderingContext context) override;
  bool DeleteContext(RenderingContext context) override;
  bool SwapBuffers(DeviceContext dc) override;

  // A window handle for tests that need one without creating a window; it
  // counts as a window but has no procedure.
  static WindowHandle FakeWindow();

  // ---- The user, for tests ----
  // Drags the window's frame to a client size of width × height (the
  // minimum tracking size from GetMinMaxInfo holds) and sends Size.
  void Resize(WindowHandle window, int width, int height);
  void Minimize(WindowHandle window);  // Size (minimized) and Activate with the minimized word
  void Restore(WindowHandle window);
  // Posts, as the system would, with the cursor at screen (x, y).
  void MoveMouse(WindowHandle window, int x, int y, WParam keyFlags = 0);
  void PostMouseButton(WindowHandle window, Message button, int x, int y, WParam keyFlags = 0);
  void PostWheel(WindowHandle window, int delta, WParam keyFlags = 0);
  void PostKey(WindowHandle window, KeyCode key);
  // Opens popup `position` of the window's menu bar (sends InitMenuPopup).
  void OpenPopup(WindowHandle window, int position);
  // Opens the popup holding item `id` and chooses the item (posts Command).
  bool ChooseMenuItem(WindowHandle window, unsigned id);
  // The system takes the capture away (another window, focus lost).
  void LoseCapture() { CaptureLost(); }
  // The client area's top-left corner in screen coordinates.
  Point ClientOrigin() const;
  // Presses Cancel on the progress dialog that is open; false when none is.
  bool CancelProgress();

  // ---- The record ----
  std::vector<RecordedBox> boxes;
  std::vector<std::string> titles;  // every title set, in order
  std::vector<std::uint32_t> sleeps;
  int waitCursorCalls = 0;
  std::vector<RecordedWindow> windows;
  std::vector<RecordedDialog> dialogs;
  std::vector<RecordedOpenFile> openFileDialogs;
  std::vector<RecordedColorDialog> colorDialogs;
  std::vector<RecordedProgressDialog> progressDialogs;
  std::vector<RecordedSearchList> searchListDialogs;
  // "SetCapture", "ReleaseCapture", "ShowCursor 0" / "ShowCursor 1",
  // "HideCursor", "SetCursorPos x y", in order.
  std::vector<std::string> cursorCalls;
  // "GetDC", "ChoosePixelFormat", "SetPixelFormat", "wglCreateContext",
  // "wglMakeCurrent", "wglMakeCurrent none", "wglDeleteContext",
  // "SwapBuffers", "ReleaseDC", in order (failed calls too).
  std::vector<std::string> glCalls;
  std::vector<PixelFormatDescriptor> pixelFormatRequests;
  std::vector<std::string> directoryChanges;
  Point lastMinTrackSize;
  int pumps = 0;

  // ---- The script ----
  std::uint32_t tick = 0;
  Rect clientRect{0, 0, 691, 691};
  Rect windowRect{16, 16, 16 + 699, 16 + 736};
  int screenWidth = 1024, screenHeight = 768;
  int frameX = 4, frameY = 4, captionHeight = 18, menuHeight = 19;
  Point cursorPos{512, 384};
  // When set, the working directory is this string and changing it changes
  // only the string; otherwise the process's own is used.
  std::optional<std::string> fakeDirectory;
  // Calls that fail: "CreateWindow", "DialogBox", "GetDC", "ChoosePixelFormat",
  // "SetPixelFormat", "wglCreateContext", "wglMakeCurrent", "wglDeleteContext",
  // "SwapBuffers", "ReleaseDC", "SetCurrentDirectory", "SetCursorPos",
  // "ProgressDialog".
  std::set<std::string> failing;
  // Each dialog runs the next script once InitDialog has been handled; a
  // dialog without a script, or whose script does not end it, is shown as
  // failed (DialogBox gives -1), so a test never hangs.
  std::deque<std::function<void(ScriptedDialog&)>> dialogScripts;
  std::deque<std::optional<std::string>> openFileAnswers;  // nullopt or none left: cancel
  std::deque<std::optional<std::string>> saveFileAnswers;  // the same for the save dialog
  std::deque<ColorAnswer> colorAnswers;                    // none left: cancel
  std::deque<SearchListAnswer> searchListAnswers;          // none left: cancel
  // Called at every PeekMessage with the number of the pump (from 1): lets
  // a test post messages or quit after so many frames.
  std::function<void(int)> onPump;
  // Called with every box as it is shown.
  std::function<void(const RecordedBox&)> onBox;

 private:
  bool Fails(const std::string& call) const { return failing.count(call) > 0; }
  std::map<WindowHandle, std::string> windowTexts_;
  std::map<ProgressDialogObject*, std::size_t> openProgress_;  // -> progressDialogs
  std::vector<std::unique_ptr<DeviceContextObject>> dcs_;
  std::vector<std::unique_ptr<RenderingContextObject>> contexts_;
  int nextPixelFormat_ = 0;
};

// Installs a fresh recording backend for the lifetime of the object, with
// the platform's state (classes, windows, queue, capture) reset on the way
// in and out, and the console backend again afterwards.
class ScopedRecordingBackend {
 public:
  ScopedRecordingBackend();
  ~ScopedRecordingBackend();
  ScopedRecordingBackend(const ScopedRecordingBackend&) = delete;
  ScopedRecordingBackend& operator=(const ScopedRecordingBackend&) = delete;
  RecordingBackend* operator->() { return &backend_; }
  RecordingBackend& operator*() { return backend_; }

 private:
  RecordingBackend backend_;
  Backend* previous_;
};

}  // namespace orvex::platform
