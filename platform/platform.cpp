/*
 * A windowing layer with Win32-style calls: it keeps classes, windows, messages, capture and
 * cursor state itself and leaves the native work to the current backend. RunMessageLoop pulls
 * messages through PeekMessage, which lets the backend pump its events first, and DispatchMessage
 * passes them through SendMessage to a window's or dialog's procedure. Handles are plain pointers,
 * checked against the table of live windows. All of it shares one unlocked State, so the calls
 * belong on one thread. The backend should be chosen before windows are made, since later calls
 * for a window go to whichever backend is then current.
 */
#include "platform/platform.h"

#include <fnmatch.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <thread>

#include "platform/backend_objects.h"
#include "platform/console_backend.h"

namespace orvex::platform {

WindowHandle theMainWindow = nullptr;

namespace {

ConsoleBackend theConsoleBackend;
// Not null at any time: it starts at the console backend, and SetBackend puts that back when given
// null. The forwarding functions call through it unchecked for that reason.
Backend* theBackend = &theConsoleBackend;

// The common layer's state: registered classes, live windows, the queue,
// the capture and the cursor's display counter.
struct State {
  // The transparent comparison lets CreateWindow look a class up by string_view without building a
  // string.
  std::map<std::string, WindowClass, std::less<>> classes;
  std::map<WindowObject*, std::unique_ptr<WindowObject>> windows;  // null value: adopted
  std::deque<Msg> queue;
  // Quitting is a flag and not a queue entry, so that PeekMessage can hand out the waiting
  // messages first.
  bool quitPosted = false;
  int quitCode = 0;
  WindowHandle capture = nullptr;
  int cursorCount = 0;
  bool cursorHiddenUntilUpdate = false;
  // A depth and not a flag, because a message box may open from inside a dialog.
  int modalDepth = 0;
};

// Built on first use, so it is ready even for code that runs during static initialization.
State& TheState() {
  static State state;
  return state;
}

// Compares the pointer with the table's keys and does not dereference it, so a handle whose window
// is gone can still be asked about.
bool Alive(WindowHandle window) { return window && TheState().windows.count(window) > 0; }

// Modal loops of the common layer (dialogs, boxes, common dialogs).
struct ModalScope {
  // The count goes down again on every way out of the scope, an exception included; otherwise
  // IsModalLoopActive would stay true.
  ModalScope() { TheState().modalDepth++; }
  ~ModalScope() { TheState().modalDepth--; }
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;
};

// By position, looks at the given menu's own items; by id, searches its popups depth first and
// returns the first match. owner and index are written when an item is found, and owner is the
// menu that directly holds it, which may be a popup of the one passed in.
MenuObject::Item* FindItem(MenuHandle menu, unsigned idOrPosition, unsigned flags, MenuObject** owner,
                           std::size_t* index) {
  if (!menu) return nullptr;
  if (flags & kMfByPosition) {
    if (idOrPosition >= menu->items.size()) return nullptr;
    *owner = menu;
    *index = idOrPosition;
    return &menu->items[idOrPosition];
  }
  for (std::size_t i = 0; i < menu->items.size(); ++i) {
    auto& item = menu->items[i];
    // An entry that opens a popup is not matched by its own id; the search goes into the popup
    // instead. An entry with id 0 and no text is passed over, so a search for id 0 does not stop
    // at it.
    if (item.popup) {
      if (auto* found = FindItem(item.popup.get(), idOrPosition, flags, owner, index)) return found;
    } else if (item.id == idOrPosition && !(item.id == 0 && item.text.empty())) {
      *owner = menu;
      *index = i;
      return &item;
    }
  }
  return nullptr;
}

}  // namespace

void SetBackend(Backend* backend) { theBackend = backend ? backend : &theConsoleBackend; }
Backend& CurrentBackend() { return *theBackend; }

// ---- Backend defaults ----------------------------------------------------------

std::uint32_t Backend::GetTickCount() {
  using namespace std::chrono;
  // The steady clock does not jump when the system time is set.
  const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  // The count wraps after about 49.7 days (2^32 ms). The unsigned difference of two ticks is still
  // right across one wrap.
  return static_cast<std::uint32_t>(ms);
}

void Backend::Sleep(std::uint32_t milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Keeps the title in the window object alone; a handle that is not alive is ignored.
void Backend::SetWindowText(WindowHandle window, std::string_view text) {
  if (Alive(window)) window->title = std::string(text);
}
std::string Backend::GetWindowText(WindowHandle window) {
  return Alive(window) ? window->title : std::string();
}
Rect Backend::GetClientRect(WindowHandle) { return {}; }
Rect Backend::GetWindowRect(WindowHandle) { return {}; }
// Gives the description of the first filter with a pattern that matches the name, letter case
// ignored, cut before " (". For the pattern "*.bmp;*.png" described as "Pictures (*.bmp)", the
// name "A.PNG" gives "Pictures". Empty when no filter matches.
std::string FilterTypeName(const std::vector<FileFilter>& filters, std::string_view fileName) {
  const std::string name(fileName);
  for (const FileFilter& filter : filters) {
    std::string_view patterns = filter.pattern;
    while (!patterns.empty()) {
      // Without a further semicolon find gives npos, which min turns into the length, so the last
      // pattern needs no semicolon after it.
      const std::size_t end = std::min(patterns.find(';'), patterns.size());
      const std::string pattern(patterns.substr(0, end));
      // The clamp matters for the last pattern, where end + 1 lies past the end and remove_prefix
      // must not go there.
      patterns.remove_prefix(std::min(end + 1, patterns.size()));
      if (pattern.empty() || ::fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) != 0) continue;
      std::string description = filter.description;
      if (const std::size_t bracket = description.find(" ("); bracket != std::string::npos)
        description.erase(bracket);
      return description;
    }
  }
  return {};
}

// Dereferences the handle as it is; the free GetWindowState tests it before calling here.
WindowState Backend::GetWindowState(WindowHandle window) { return window->state; }
void Backend::SetWindowState(WindowHandle window, WindowState state) { window->state = state; }

std::vector<Rect> Backend::GetScreenRects() {
  const int w = GetSystemMetrics(SystemMetric::ScreenWidth), h = GetSystemMetrics(SystemMetric::ScreenHeight);
  // A backend that reports no screen size gives an empty list instead of one empty rectangle.
  if (w <= 0 || h <= 0) return {};
  return {Rect{0, 0, w, h}};
}
int Backend::GetSystemMetrics(SystemMetric) { return 0; }

std::string Backend::GetCurrentDirectory() {
  // The buffer doubles while getcwd reports ERANGE. An error of another kind, or a buffer already
  // past 1 MiB, gives an empty string, so 2 MiB is the largest size tried.
  std::vector<char> buffer(4096);
  while (!::getcwd(buffer.data(), buffer.size())) {
    if (errno != ERANGE || buffer.size() > (1u << 20)) return {};
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}
bool Backend::SetCurrentDirectory(const std::string& path) { return ::chdir(path.c_str()) == 0; }

// Refusing here makes CreateWindow return null under a backend that does not override this.
bool Backend::CreateNativeWindow(WindowObject&, int, int, int, int) { return false; }
void Backend::DestroyNativeWindow(WindowObject&) {}
void Backend::MenuCheckChanged(MenuObject&, std::size_t) {}
// Not shown, which DialogBox turns into -1.
bool Backend::RunDialog(DialogObject&) { return false; }
// No choice reads as a cancelled dialog, and RunFileDialog returns false for it.
std::optional<std::string> Backend::ShowOpenFileDialog(const OpenFileName&, std::string_view,
                                                       std::string_view) {
  return std::nullopt;
}
std::optional<std::string> Backend::ShowSaveFileDialog(const OpenFileName&, std::string_view,
                                                       std::string_view) {
  return std::nullopt;
}
std::optional<ColorRef> Backend::ShowColorDialog(WindowHandle, ColorRef, std::array<ColorRef, 16>&) {
  return std::nullopt;
}
bool Backend::GrabMouse(WindowHandle) { return true; }
void Backend::UngrabMouse(WindowHandle) {}
void Backend::SetCursorVisible(bool) {}
void Backend::HideCursorUntilUpdate() {}
bool Backend::GetCursorPos(Point&) { return false; }
bool Backend::SetCursorPos(int, int) { return false; }
DeviceContext Backend::GetDC(WindowHandle) { return nullptr; }
int Backend::ReleaseDC(WindowHandle, DeviceContext) { return 0; }
int Backend::ChoosePixelFormat(DeviceContext, const PixelFormatDescriptor&) { return 0; }
bool Backend::SetPixelFormat(DeviceContext, int, const PixelFormatDescriptor&) { return false; }
RenderingContext Backend::CreateContext(DeviceContext) { return nullptr; }
bool Backend::MakeCurrent(DeviceContext, RenderingContext) { return false; }
bool Backend::DeleteContext(RenderingContext) { return false; }
bool Backend::SwapBuffers(DeviceContext) { return false; }

// ---- Plain forwarding ------------------------------------------------------------

void MessageBox(std::string_view text, std::string_view caption) {
  // Makes IsModalLoopActive true for as long as the box is up.
  ModalScope modal;
  theBackend->MessageBox(text, caption);
}
void SetWaitCursor() { theBackend->SetWaitCursor(); }
std::uint32_t GetTickCount() { return theBackend->GetTickCount(); }
void Sleep(std::uint32_t milliseconds) { theBackend->Sleep(milliseconds); }
void SetWindowText(WindowHandle window, std::string_view text) { theBackend->SetWindowText(window, text); }
std::string GetWindowText(WindowHandle window) { return theBackend->GetWindowText(window); }
Rect GetClientRect(WindowHandle window) { return theBackend->GetClientRect(window); }
Rect GetWindowRect(WindowHandle window) { return theBackend->GetWindowRect(window); }
Rect GetNormalWindowRect(WindowHandle window) { return theBackend->GetNormalWindowRect(window); }
WindowState GetWindowState(WindowHandle window) {
  return IsWindow(window) ? theBackend->GetWindowState(window) : WindowState::Normal;
}
void SetWindowState(WindowHandle window, WindowState state) {
  if (IsWindow(window)) theBackend->SetWindowState(window, state);
}
std::vector<Rect> GetScreenRects() { return theBackend->GetScreenRects(); }
int GetSystemMetrics(SystemMetric metric) { return theBackend->GetSystemMetrics(metric); }

// The frame counts on both sides, the caption and the menu once. A client area of 640 by 480 with
// frames of 4, a caption of 20 and a menu of 18 needs a window of 648 by 526.
Point WindowSizeForClient(int clientWidth, int clientHeight) {
  const int fx = GetSystemMetrics(SystemMetric::SizingFrameWidth),
            fy = GetSystemMetrics(SystemMetric::SizingFrameHeight);
  const int c = GetSystemMetrics(SystemMetric::CaptionHeight), m = GetSystemMetrics(SystemMetric::MenuHeight);
  return {clientWidth + 2 * fx, clientHeight + c + m + 2 * fy};
}

// On success returns the length without the terminator; when buffer is null or too small, the size
// needed with it, and nothing is written. "/tmp" gives 4 in a buffer of 5 bytes but 5 in one of 4,
// so a result below bufferSize means success. 0 means that the folder is unknown.
unsigned GetCurrentDirectory(unsigned bufferSize, char* buffer) {
  const std::string path = theBackend->GetCurrentDirectory();
  if (path.empty()) return 0;
  if (!buffer || path.size() + 1 > bufferSize) return static_cast<unsigned>(path.size() + 1);
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  return static_cast<unsigned>(path.size());
}

// Null has to stop here, because the backend takes a std::string, which cannot be built from a
// null pointer.
bool SetCurrentDirectory(const char* path) { return path && *path && theBackend->SetCurrentDirectory(path); }

// ---- Windows ---------------------------------------------------------------------

bool RegisterClass(const WindowClass& windowClass) {
  auto& classes = TheState().classes;
  // A second registration of a name is refused, and the first stays as it was.
  if (windowClass.className.empty() || !windowClass.proc || classes.count(windowClass.className))
    return false;
  classes.emplace(windowClass.className, windowClass);
  return true;
}

WindowHandle CreateWindow(std::string_view className, std::string_view title, unsigned style, int x, int y,
                          int width, int height) {
  auto& state = TheState();
  auto it = state.classes.find(className);
  if (it == state.classes.end()) return nullptr;
  auto owned = std::make_unique<WindowObject>();
  WindowObject* window = owned.get();
  window->windowClass = it->second;
  window->title = std::string(title);
  window->style = style;
  if (window->windowClass.menu) window->menu = BuildMenu(*window->windowClass.menu);
  // The window enters the table before its native part is made, so that messages sent to it during
  // creation reach its procedure. On failure, erasing the entry also frees the object.
  state.windows.emplace(window, std::move(owned));
  if (!theBackend->CreateNativeWindow(*window, x, y, width, height)) {
    state.windows.erase(window);
    return nullptr;
  }
  return window;
}

bool DestroyWindow(WindowHandle window) {
  auto& state = TheState();
  // A dialog's window is part of the DialogObject on DialogBox's stack and ends with EndDialog,
  // not here.
  if (!Alive(window) || window->dialog) return false;
  // Done while the window is still alive; otherwise its CaptureChanged would be dropped by
  // SendMessage.
  if (state.capture == window) ReleaseCapture();
  // The procedure gets Destroy while the native window still exists, so it can release what
  // depends on it, such as a device context.
  SendMessage(window, Message::Destroy, 0, 0);
  theBackend->DestroyNativeWindow(*window);
  // No queued message may keep the pointer once the object is freed below.
  std::erase_if(state.queue, [window](const Msg& m) { return m.window == window; });
  // Frees a window made by CreateWindow; for an adopted one the entry goes and the object stays
  // with its owner.
  state.windows.erase(window);
  return true;
}

bool IsWindow(WindowHandle window) { return Alive(window); }

std::unique_ptr<MenuObject> BuildMenu(const MenuTemplate& menuTemplate) {
  auto bar = std::make_unique<MenuObject>();
  int position = 0;
  for (const auto& popupTemplate : menuTemplate.popups) {
    MenuObject::Item item;
    item.text = popupTemplate.text;
    item.popup = std::make_unique<MenuObject>();
    // The raw back pointer stays valid because the bar lives on the heap and just its unique_ptr
    // moves on return.
    item.popup->parent = bar.get();
    // Gives the popup its place in the bar, counted from 0, so that a backend can find it from the
    // popup alone.
    item.popup->positionInParent = position++;
    for (const auto& itemTemplate : popupTemplate.items) {
      item.popup->items.push_back({itemTemplate.text, itemTemplate.id, false, nullptr});
    }
    bar->items.push_back(std::move(item));
  }
  return bar;
}

// The null value means that the table does not own the window: erasing the entry leaves the object
// alone, and the caller must keep it alive meanwhile.
void AdoptWindow(WindowObject* window) {
  if (window) TheState().windows.emplace(window, nullptr);
}

void ResetPlatformState() {
  TheState() = State();  // frees the windows made here; adopted ones are not ours
}

// ---- Messages --------------------------------------------------------------------

bool PeekMessage(Msg& msg, unsigned flags) {
  // Pumping comes first, so that messages the backend posts now are seen by this same call.
  theBackend->PumpEvents();
  auto& state = TheState();
  if (!state.queue.empty()) {
    msg = state.queue.front();
    if (flags & kPmRemove) state.queue.pop_front();
    return true;
  }
  // Quit is handed out once the queue is empty, so messages posted before or even after
  // PostQuitMessage are still delivered. Without kPmRemove the flag stays set and the next call
  // reports Quit again.
  if (state.quitPosted) {
    msg = Msg{nullptr, Message::Quit, static_cast<WParam>(state.quitCode), 0};
    if (flags & kPmRemove) state.quitPosted = false;
    return true;
  }
  return false;
}

// Escape and Space alone produce a Char, with the key code unchanged as its character. It is
// posted, so it comes after the messages already waiting.
bool TranslateMessage(const Msg& msg) {
  if (msg.message != Message::KeyDown) return false;
  if (msg.wParam != kKeyEscape && msg.wParam != kKeySpace) return false;
  return PostMessage(msg.window, Message::Char, msg.wParam, msg.lParam);
}

LResult DispatchMessage(const Msg& msg) {
  if (msg.message == Message::Quit) return 0;
  return SendMessage(msg.window, msg.message, msg.wParam, msg.lParam);
}

// A null window is accepted, but DispatchMessage has nowhere to deliver such a message and yields
// 0. A handle that is no longer alive is refused.
bool PostMessage(WindowHandle window, Message message, WParam wParam, LParam lParam) {
  if (window && !Alive(window)) return false;
  TheState().queue.push_back({window, message, wParam, lParam});
  return true;
}

// Calls the procedure directly, ahead of whatever is queued, and returns its answer. Dialogs are
// tried first because their window has no class procedure; a window that is not alive answers 0.
LResult SendMessage(WindowHandle window, Message message, WParam wParam, LParam lParam) {
  if (!Alive(window)) return 0;
  if (window->dialog) return window->dialog->Send(message, wParam, lParam);
  if (!window->windowClass.proc) return DefWindowProc(window, message, wParam, lParam);
  return window->windowClass.proc(window, message, wParam, lParam);
}

// Only records the request, and a later call replaces the exit code. The loop ends when
// PeekMessage hands out the Quit.
void PostQuitMessage(int exitCode) {
  auto& state = TheState();
  state.quitPosted = true;
  state.quitCode = exitCode;
}

LResult DefWindowProc(WindowHandle window, Message message, WParam, LParam) {
  // A window whose procedure passes Close on is destroyed, so one that wants to stay open must
  // answer Close itself.
  if (message == Message::Close) DestroyWindow(window);
  return 0;
}

bool IsModalLoopActive() { return TheState().modalDepth > 0 || theBackend->IsModalLoopActive(); }

// idle is called each time no message waits, again and again without a pause, so it must do the
// waiting itself when there is no work. The exit code in the Quit message is not passed on to the
// caller.
void RunMessageLoop(void (*idle)()) {
  for (;;) {
    Msg msg;
    if (PeekMessage(msg, kPmRemove)) {
      if (msg.message == Message::Quit) break;
      TranslateMessage(msg);
      DispatchMessage(msg);
    } else {
      idle();
    }
  }
}

// ---- Menus -----------------------------------------------------------------------

MenuHandle GetMenu(WindowHandle window) { return Alive(window) ? window->menu.get() : nullptr; }

// Also null for an item that opens no popup.
MenuHandle GetSubMenu(MenuHandle menu, int position) {
  if (!menu || position < 0 || static_cast<std::size_t>(position) >= menu->items.size()) return nullptr;
  return menu->items[position].popup.get();
}

int GetMenuItemCount(MenuHandle menu) { return menu ? static_cast<int>(menu->items.size()) : -1; }

// Sets or clears the check mark and returns the state before the call, or kMenuItemNotFound.
unsigned CheckMenuItem(MenuHandle menu, unsigned idOrPosition, unsigned flags) {
  MenuObject* owner = nullptr;
  std::size_t index = 0;
  auto* item = FindItem(menu, idOrPosition, flags, &owner, &index);
  if (!item) return kMenuItemNotFound;
  const unsigned previous = item->checked ? kMfChecked : kMfUnchecked;
  const bool checked = (flags & kMfChecked) != 0;
  // The backend hears of real changes alone, with the menu that directly holds the item and its
  // position there.
  if (item->checked != checked) {
    item->checked = checked;
    theBackend->MenuCheckChanged(*owner, index);
  }
  return previous;
}

unsigned GetMenuState(MenuHandle menu, unsigned idOrPosition, unsigned flags) {
  MenuObject* owner = nullptr;
  std::size_t index = 0;
  auto* item = FindItem(menu, idOrPosition, flags, &owner, &index);
  if (!item) return kMenuItemNotFound;
  return item->checked ? static_cast<unsigned>(kMfChecked) : 0u;
}

std::string GetMenuItemText(MenuHandle menu, unsigned idOrPosition, unsigned flags) {
  MenuObject* owner = nullptr;
  std::size_t index = 0;
  auto* item = FindItem(menu, idOrPosition, flags, &owner, &index);
  return item ? item->text : std::string();
}

// ---- Dialogs ---------------------------------------------------------------------

DialogRect MapDialogRect(const DialogRect& units, int averageCharWidth, int charHeight) {
  // Dialog units are quarters of the average character width across and eighths of the character
  // height down. The product is rounded to the nearest pixel, halves away from zero: 7 units at a
  // width of 6 are 10.5 and become 11, and 10 units at a height of 13 are 16.25 and become 16.
  auto mul = [](int a, int b, int c) {
    return static_cast<int>(std::lround(static_cast<double>(a) * b / c));
  };
  return {mul(units.x, averageCharWidth, 4), mul(units.y, charHeight, 8),
          mul(units.width, averageCharWidth, 4), mul(units.height, charHeight, 8)};
}

std::intptr_t DialogObject::Send(Message message, WParam wParam, LParam lParam) {
  return proc ? proc(Handle(), message, wParam, lParam) : 0;
}

// Sends the Command a click would send, with the control's id in the low word. Once the dialog has
// ended nothing more is sent.
void DialogObject::PressButton(int id) {
  if (!ended) Send(Message::Command, MakeLong(static_cast<unsigned>(id), 0), 0);
}

void DialogObject::PressEnter() { PressButton(DefaultButtonId()); }

// A dialog without a system menu cannot be cancelled, so Escape does nothing there.
void DialogObject::PressEscape() {
  if (AllowsCancel()) PressButton(kIdCancel);
}

void DialogObject::PressCloseBox() {
  if (!AllowsCancel() || ended) return;
  // The procedure sees Close first, and a nonzero answer means it has dealt with it. Otherwise the
  // close box acts as Cancel, unless the Close handler has already ended the dialog.
  if (Send(Message::Close, 0, 0) == 0) PressButton(kIdCancel);
}

bool DialogObject::AllowsCancel() const { return dialogTemplate && (dialogTemplate->style & kDialogSysMenu); }

// The first default button in template order, or kIdOk when the template has none.
int DialogObject::DefaultButtonId() const {
  if (dialogTemplate) {
    for (const auto& control : dialogTemplate->controls) {
      if (control.kind == ControlClass::DefaultButton) return control.id;
    }
  }
  return kIdOk;
}

// Runs a dialog to its end and returns the value given to EndDialog. The answer is -1 when proc is
// null, the owner is not alive, the backend could not show the dialog, or it came back without
// EndDialog having been called.
std::intptr_t DialogBox(const DialogTemplate& dialogTemplate, WindowHandle owner, DialogProc proc) {
  if (!proc || (owner && !Alive(owner))) return -1;
  DialogObject dialog;
  dialog.dialogTemplate = &dialogTemplate;
  dialog.proc = proc;
  dialog.owner = owner;
  dialog.window.dialog = &dialog;
  dialog.window.title = dialogTemplate.caption;
  for (const auto& control : dialogTemplate.controls) {
    // Controls with kStaticId get no entry, so SetDlgItemText refuses that id and GetDlgItemText
    // gives an empty text.
    if (control.id != kStaticId) dialog.texts[control.id] = control.text;
  }
  auto& state = TheState();
  // The value is null because the dialog lives on this stack and must not be freed by the table.
  // The entry makes the handle alive, so that SendMessage and EndDialog work on it.
  state.windows.emplace(dialog.Handle(), nullptr);
  bool shown;
  {
    ModalScope modal;
    shown = theBackend->RunDialog(dialog);
  }
  // The dialog goes away on return, so its address is taken out of the table, the capture and the
  // queue.
  state.windows.erase(dialog.Handle());
  if (state.capture == dialog.Handle()) state.capture = nullptr;
  std::erase_if(state.queue, [&dialog](const Msg& m) { return m.window == dialog.Handle(); });
  return shown && dialog.ended ? dialog.result : -1;
}

// Records the result and tells the backend once; the call returns normally, and DialogBox comes
// back when RunDialog does. A second call still replaces the result.
bool EndDialog(WindowHandle dialog, std::intptr_t result) {
  if (!Alive(dialog) || !dialog->dialog) return false;
  DialogObject& object = *dialog->dialog;
  object.result = result;
  if (!object.ended) {
    object.ended = true;
    theBackend->EndNativeDialog(object);
  }
  return true;
}

unsigned GetDlgItemText(WindowHandle dialog, int id, char* buffer, int maxCount) {
  if (!buffer || maxCount <= 0) return 0;
  // Set first, so that the failures below leave an empty string behind.
  buffer[0] = '\0';
  if (!Alive(dialog) || !dialog->dialog) return 0;
  const auto& texts = dialog->dialog->texts;
  const auto it = texts.find(id);
  if (it == texts.end()) return 0;
  // One byte is kept for the terminator: "hello" with maxCount 4 becomes "hel", and 3 is returned.
  const std::size_t count = std::min(it->second.size(), static_cast<std::size_t>(maxCount - 1));
  std::memcpy(buffer, it->second.data(), count);
  buffer[count] = '\0';
  return static_cast<unsigned>(count);
}

bool SetDlgItemText(WindowHandle dialog, int id, std::string_view text) {
  if (!Alive(dialog) || !dialog->dialog) return false;
  DialogObject& object = *dialog->dialog;
  // The ids are those DialogBox took from the template; no new one can be added here.
  if (!object.texts.count(id)) return false;
  theBackend->SetDialogItemText(object, id, text);
  object.texts[id] = std::string(text);
  return true;
}

// ---- Common dialogs ------------------------------------------------------------------

namespace {

// Serves both file dialogs. The starting path comes from request.path when that is set, else from
// the buffer request.file, and the choice goes back to the same one. False means cancelled, no
// usable name, or a buffer that is missing or too small.
bool RunFileDialog(OpenFileName& request, bool save) {
  if (!request.path && (!request.file || request.fileSize == 0)) return false;
  // The buffer is read up to fileSize at most, as it may hold no terminator.
  const std::string initial =
      request.path ? *request.path : std::string(request.file, ::strnlen(request.file, request.fileSize));
  const std::size_t initialSlash = initial.find_last_of('/');
  // The dialog opens in the folder of the starting path: "/a/b.txt" gives "/a", "/b.txt" gives
  // "/", and "b.txt", with no folder, gives initialDir.
  const std::string folder = initialSlash == std::string::npos ? request.initialDir
                             : initialSlash == 0               ? std::string("/")
                                                               : initial.substr(0, initialSlash);
  std::optional<std::string> choice;
  {
    ModalScope modal;
    choice = save ? theBackend->ShowSaveFileDialog(request, initial, folder)
                  : theBackend->ShowOpenFileDialog(request, initial, folder);
  }
  if (!choice || choice->empty()) return false;
  std::string path = *choice;
  const std::size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty()) return false;
  // The extension is added when the name has no dot at all: with "bmp", "pic" becomes "pic.bmp"
  // and "a.b" stays. Only the name is searched, so a dot in a folder does not count.
  if (!request.defaultExtension.empty() && name.find('.') == std::string::npos) {
    path += '.';
    path += request.defaultExtension;
  }
  if (request.path) {
    *request.path = path;
  } else {
    // A path that does not fit is refused whole, and the buffer keeps its old content.
    if (path.size() + 1 > request.fileSize) return false;
    std::memcpy(request.file, path.c_str(), path.size() + 1);
  }
  // slash was found before the extension was added, but that went on at the end, so the position
  // still holds.
  if (!(request.flags & kOfnNoChangeDir) && slash != std::string::npos) {
    theBackend->SetCurrentDirectory(slash == 0 ? std::string("/") : path.substr(0, slash));
  }
  return true;
}

}  // namespace

bool GetOpenFileName(OpenFileName& request) { return RunFileDialog(request, false); }
bool GetSaveFileName(OpenFileName& request) { return RunFileDialog(request, true); }

int SearchListDialog(SearchListRequest& request) {
  if (!request.search) return -1;
  std::optional<int> chosen;
  {
    ModalScope modal;
    chosen = theBackend->ShowSearchListDialog(request);
  }
  // A row outside the list counts as no choice, so the caller can index rows with a result of 0 or
  // more. The check uses the rows as they are after the dialog.
  if (!chosen || *chosen < 0 || static_cast<std::size_t>(*chosen) >= request.rows.size()) return -1;
  return *chosen;
}

// Keeps the backend that shows the dialog, so that text changes and closing go to the same one
// even if SetBackend is called meanwhile. No ModalScope is held, since the caller goes on working
// while the dialog is up.
ProgressDialog::ProgressDialog(WindowHandle owner, std::string_view caption, std::string_view text)
    : backend_(theBackend) {
  object_.owner = owner;
  object_.caption = caption;
  object_.text = text;
  shown_ = backend_->ShowProgressDialog(object_);
}

ProgressDialog::~ProgressDialog() {
  if (shown_) backend_->CloseProgressDialog(object_);
}

void ProgressDialog::SetText(std::string_view text) {
  // An unchanged text is dropped, so a caller may report often without causing a redraw each time.
  if (text == object_.text) return;
  object_.text = text;
  if (shown_) backend_->SetProgressDialogText(object_);
}

bool ChooseColor(ChooseColorRequest& request) {
  if (!request.customColors) return false;
  std::array<ColorRef, 16> custom;
  // customColors must point to 16 entries; the dialog works on a copy of them.
  std::copy_n(request.customColors, 16, custom.begin());
  std::optional<ColorRef> choice;
  {
    ModalScope modal;
    choice = theBackend->ShowColorDialog(request.owner,
                                         (request.flags & kCcRgbInit) ? request.result : ColorRef{0}, custom);
  }
  // Written back before the choice is looked at, so edits to the custom colours are kept even when
  // the dialog is cancelled.
  std::copy(custom.begin(), custom.end(), request.customColors);
  if (!choice) return false;
  // Keeps the three colour bytes and clears the top one: 0xFF102030 becomes 0x00102030.
  request.result = *choice & 0x00FFFFFF;
  return true;
}

// ---- Mouse and cursor ------------------------------------------------------------------

WindowHandle SetCapture(WindowHandle window) {
  auto& state = TheState();
  const WindowHandle previous = state.capture;
  // A window that is not alive, or one that already holds the capture, changes nothing and sends
  // nothing.
  if (!Alive(window) || previous == window) return previous;
  if (previous) theBackend->UngrabMouse(previous);
  theBackend->GrabMouse(window);
  state.capture = window;
  // Sent last, so that a handler calling GetCapture already sees the new holder, whose handle is
  // also in lParam.
  if (previous) SendMessage(previous, Message::CaptureChanged, 0, reinterpret_cast<LParam>(window));
  return previous;
}

bool ReleaseCapture() {
  auto& state = TheState();
  const WindowHandle previous = state.capture;
  if (!previous) return true;
  // Cleared before the message goes out, so that a handler which calls ReleaseCapture again
  // returns at once instead of recursing.
  state.capture = nullptr;
  theBackend->UngrabMouse(previous);
  SendMessage(previous, Message::CaptureChanged, 0, 0);
  return true;
}

void CaptureLost() { ReleaseCapture(); }

WindowHandle GetCapture() { return TheState().capture; }

// The cursor shows while the count is 0 or more, so hides and shows must balance. Two hides from 0
// give -2; one show gives -1, still hidden, and the next gives 0.
int ShowCursor(bool show) {
  auto& state = TheState();
  state.cursorCount += show ? 1 : -1;
  theBackend->SetCursorVisible(state.cursorCount >= 0);
  return state.cursorCount;
}

// Independent of ShowCursor's count: this hiding lasts until TakeCursorUpdate clears the flag.
void HideCursor() {
  TheState().cursorHiddenUntilUpdate = true;
  theBackend->HideCursorUntilUpdate();
}

bool TakeCursorUpdate() {
  auto& state = TheState();
  // While a window holds the capture the flag is left set, so the cursor comes back at the first
  // update after release.
  if (state.capture || !state.cursorHiddenUntilUpdate) return false;
  state.cursorHiddenUntilUpdate = false;
  return true;
}

// A pending quit counts as well, so that a backend waiting for events does not sleep through it.
bool MessagesPending() { return !TheState().queue.empty() || TheState().quitPosted; }

bool CursorHiddenUntilUpdate() { return TheState().cursorHiddenUntilUpdate; }

bool GetCursorPos(Point& point) { return theBackend->GetCursorPos(point); }
bool SetCursorPos(int x, int y) { return theBackend->SetCursorPos(x, y); }

// ---- GL ----------------------------------------------------------------------------------

DeviceContext GetDC(WindowHandle window) { return Alive(window) ? theBackend->GetDC(window) : nullptr; }
int ReleaseDC(WindowHandle window, DeviceContext dc) { return dc ? theBackend->ReleaseDC(window, dc) : 0; }
int ChoosePixelFormat(DeviceContext dc, const PixelFormatDescriptor& request) {
  return dc ? theBackend->ChoosePixelFormat(dc, request) : 0;
}
bool SetPixelFormat(DeviceContext dc, int format, const PixelFormatDescriptor& request) {
  // A format of 0 is what ChoosePixelFormat returns on failure, so it is refused here.
  return dc && format > 0 && theBackend->SetPixelFormat(dc, format, request);
}
RenderingContext wglCreateContext(DeviceContext dc) { return dc ? theBackend->CreateContext(dc) : nullptr; }
bool wglMakeCurrent(DeviceContext dc, RenderingContext context) {
  // A context needs a device context, but null for both is let through: that is how
  // ReleaseWindowGL detaches the current context.
  if (context && !dc) return false;
  return theBackend->MakeCurrent(dc, context);
}
bool wglDeleteContext(RenderingContext context) { return context && theBackend->DeleteContext(context); }
bool SwapBuffers(DeviceContext dc) { return dc && theBackend->SwapBuffers(dc); }

PixelFormatDescriptor StandardPixelFormat() {
  PixelFormatDescriptor pfd;
  pfd.flags = kPfdDrawToWindow | kPfdSupportOpenGL | kPfdDoubleBuffer;
  pfd.pixelType = kPfdTypeRgba;
  pfd.colorBits = 24;
  pfd.alphaBits = 8;
  pfd.depthBits = 24;  // 16 is taken where that is all there is
  pfd.layerType = kPfdMainPlane;
  return pfd;
}

// Each step needs the result of the one before, and the first failure is reported in a box and
// ends the work. dc and rc then keep what was obtained, for ReleaseWindowGL to free. rc is written
// at the context step and not before, so it should be null on entry.
bool InitWindowGL(WindowHandle window, DeviceContext& dc, RenderingContext& rc) {
  if (!(dc = GetDC(window))) {
    MessageBox("Can't get a device context to initialize OpenGL.", "GetDC() failed");
    return false;
  }
  const PixelFormatDescriptor request = StandardPixelFormat();
  const int format = ChoosePixelFormat(dc, request);
  if (format == 0) {
    MessageBox("Can't get a pixel format to initialize OpenGL.", "ChoosePixelFormat() failed");
    return false;
  }
  if (!SetPixelFormat(dc, format, request)) {
    MessageBox("Can't set the pixel format to initialize OpenGL.", "SetPixelFormat() failed");
    return false;
  }
  if (!(rc = wglCreateContext(dc))) {
    MessageBox("Can't get an OpenGL rendering context.", "wglCreateContext() failed");
    return false;
  }
  if (!wglMakeCurrent(dc, rc)) {
    MessageBox("Can't set the current rendering context.", "wglMakeCurrent() failed");
    return false;
  }
  return true;
}

// Undoes InitWindowGL in reverse: the context is detached, then deleted, then its device context
// released. It copes with a half-finished set-up, and as both handles are nulled, a second call
// has nothing left to free.
void ReleaseWindowGL(WindowHandle window, DeviceContext& dc, RenderingContext& rc) {
  wglMakeCurrent(nullptr, nullptr);
  if (rc) {
    wglDeleteContext(rc);
    rc = nullptr;
  }
  if (dc) {
    ReleaseDC(window, dc);
    dc = nullptr;
  }
}

}  // namespace orvex::platform
