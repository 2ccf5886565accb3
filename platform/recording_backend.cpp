/*
 * Lets a program run with no screen and no user: requests for windows, dialogs, cursor changes and
 * GL calls are written to lists, and the replies come from queues and fields filled in beforehand.
 * Queue an answer before the program asks, because a dialog takes its answer while it is being
 * shown. Window changes reach the program at once through SendMessage, while mouse, wheel, key and
 * menu input is posted and waits for the program's loop. The methods share one window rectangle,
 * one client rectangle, one cursor position and one clock, whichever window is named. The scoped
 * class at the end installs the backend and puts the earlier one back.
 */
#include "platform/recording_backend.h"

#include <algorithm>

namespace orvex::platform {

// Looks the id up with find, so reading a control that has no text gives an empty string and adds
// no entry to the texts that RunDialog records afterwards.
std::string ScriptedDialog::Text(int id) const {
  auto it = dialog_.texts.find(id);
  return it == dialog_.texts.end() ? std::string() : it->second;
}

// Writes straight into the dialog's texts and sends the dialog no message.
void ScriptedDialog::Type(int id, std::string_view text) { dialog_.texts[id] = std::string(text); }

void RecordingBackend::MessageBox(std::string_view text, std::string_view caption) {
  boxes.push_back({std::string(caption), std::string(text)});
  // The box is already in the list when the callback runs, so the callback can count it among the
  // boxes shown.
  if (onBox) onBox(boxes.back());
}

std::optional<int> RecordingBackend::ShowSearchListDialog(SearchListRequest& request) {
  // Taken before any typing, so the record keeps the text the dialog opened with even though
  // request.text changes below.
  RecordedSearchList record{request.owner,   request.caption,     request.prompt, request.okText,
                            request.columns, request.rows.size(), request.text,   {},
                            std::nullopt};
  SearchListAnswer answer;
  if (!searchListAnswers.empty()) {
    answer = std::move(searchListAnswers.front());
    // One answer serves one dialog. With none queued, the default-constructed answer is used.
    searchListAnswers.pop_front();
  }
  // The opening text is searched before anything is typed. This also means listings has at least
  // one entry, which the back() below relies on.
  record.listings.emplace_back(request.text, request.search(request.text, request.context));
  for (const std::string& text : answer.typed) {
    // Each typed string replaces the whole field. The last one stays in the request, where the
    // caller can read it after the dialog.
    request.text = text;
    record.listings.emplace_back(text, request.search(text, request.context));
  }
  const std::vector<int>& listed = record.listings.back().second;
  // choose is a position in the last listing, while the result is the row number found there. If
  // the last listing is {4, 9}, choosing 1 returns 9, and choosing 2 is out of range and returns
  // nothing.
  if (answer.choose && *answer.choose < listed.size()) record.chosen = listed[*answer.choose];
  searchListDialogs.push_back(record);
  return record.chosen;
}

bool RecordingBackend::ShowProgressDialog(ProgressDialogObject& dialog) {
  // A dialog that fails to open leaves no record here, unlike in RunDialog.
  if (Fails("ProgressDialog")) return false;
  progressDialogs.push_back({dialog.owner, dialog.caption, {dialog.text}, tick, true});
  // The map keeps an index, not a pointer, so it stays right when later dialogs make the list
  // grow.
  openProgress_[&dialog] = progressDialogs.size() - 1;
  return true;
}

void RecordingBackend::SetProgressDialogText(ProgressDialogObject& dialog) {
  // Text for a dialog that never opened, or has been closed, is dropped.
  if (auto it = openProgress_.find(&dialog); it != openProgress_.end())
    progressDialogs[it->second].texts.push_back(dialog.text);
}

void RecordingBackend::CloseProgressDialog(ProgressDialogObject& dialog) {
  if (auto it = openProgress_.find(&dialog); it != openProgress_.end()) {
    // The record stays in the list, marked closed. Removing it would shift the indices held for
    // other open dialogs.
    progressDialogs[it->second].open = false;
    openProgress_.erase(it);
  }
}

// Only sets the flag on the open dialogs. They stay open until the program notices and closes
// them.
bool RecordingBackend::CancelProgress() {
  if (openProgress_.empty()) return false;
  for (auto& [dialog, index] : openProgress_) dialog->cancelled = true;
  return true;
}

void RecordingBackend::Sleep(std::uint32_t milliseconds) {
  sleeps.push_back(milliseconds);
  // No real time passes. The clock jumps ahead by the amount asked for, so waits finish at once.
  tick += milliseconds;
}

void RecordingBackend::SetWindowText(WindowHandle window, std::string_view text) {
  // titles keeps the history of texts set on any window, while windowTexts_ holds just the latest
  // for each.
  titles.emplace_back(text);
  windowTexts_[window] = std::string(text);
  Backend::SetWindowText(window, text);
}

std::string RecordingBackend::GetWindowText(WindowHandle window) {
  auto it = windowTexts_.find(window);
  // A text set through this backend wins. A window that has had none falls back on the base class.
  if (it != windowTexts_.end()) return it->second;
  return Backend::GetWindowText(window);
}

Rect RecordingBackend::GetClientRect(WindowHandle) { return clientRect; }
Rect RecordingBackend::GetWindowRect(WindowHandle) { return windowRect; }

int RecordingBackend::GetSystemMetrics(SystemMetric metric) {
  switch (metric) {
    case SystemMetric::ScreenWidth:
      return screenWidth;
    case SystemMetric::ScreenHeight:
      return screenHeight;
    case SystemMetric::SizingFrameWidth:
      return frameX;
    case SystemMetric::SizingFrameHeight:
      return frameY;
    case SystemMetric::CaptionHeight:
      return captionHeight;
    case SystemMetric::MenuHeight:
      return menuHeight;
  }
  return 0;
}

std::string RecordingBackend::GetCurrentDirectory() {
  return fakeDirectory ? *fakeDirectory : Backend::GetCurrentDirectory();
}

bool RecordingBackend::SetCurrentDirectory(const std::string& path) {
  // The attempt is recorded first, so a refused change shows up as well.
  directoryChanges.push_back(path);
  if (Fails("SetCurrentDirectory")) return false;
  // With a fake directory set, the base class is not asked, and GetCurrentDirectory then reports
  // the new path.
  if (fakeDirectory) {
    *fakeDirectory = path;
    return true;
  }
  return Backend::SetCurrentDirectory(path);
}

WindowHandle RecordingBackend::FakeWindow() {
  // One object for the whole run, so its address is the same in every scope.
  static WindowObject fake;
  return &fake;
}

// ---- Windows and the user ---------------------------------------------------------

bool RecordingBackend::CreateNativeWindow(WindowObject& window, int x, int y, int width, int height) {
  // Recorded before the defaults are filled in, so kUseDefault can still be seen in the record,
  // and a failed creation is listed too.
  windows.push_back({window.windowClass.className, window.title, window.style, x, y, width, height});
  if (Fails("CreateWindow")) return false;
  if (x == kUseDefault) x = 0;
  if (y == kUseDefault) y = 0;
  if (width == kUseDefault) width = screenWidth / 2;
  if (height == kUseDefault) height = screenHeight / 2;
  windowRect = {x, y, x + width, y + height};
  const int menu = window.menu ? menuHeight : 0;
  // The client area is what the frame, caption and menu leave of the outer size. With frames of 4,
  // a caption of 19 and a menu of 19, a 640 by 480 window gets 632 by 434. A window smaller than
  // its borders gets 0, not a negative size.
  clientRect = {0, 0, std::max(0, width - 2 * frameX),
                std::max(0, height - captionHeight - menu - 2 * frameY)};
  MinMaxInfo info;
  // Both rectangles are set by now, so a handler that asks for them gets the new values. The
  // minimum size is noted but not applied here; Resize applies it.
  SendMessage(&window, Message::GetMinMaxInfo, 0, reinterpret_cast<LParam>(&info));
  lastMinTrackSize = info.minTrackSize;
  SendMessage(&window, Message::Activate, MakeLong(kActive, 0), 0);
  SendMessage(&window, Message::Size, kSizeRestored,
              static_cast<LParam>(MakeLong(clientRect.Width(), clientRect.Height())));
  return true;
}

// A later window may be allocated at the same address and would otherwise inherit this one's text.
void RecordingBackend::DestroyNativeWindow(WindowObject& window) { windowTexts_.erase(&window); }

void RecordingBackend::PumpEvents() {
  // Counted before the callback, so the callback sees the number of the pump now running.
  ++pumps;
  if (onPump) onPump(pumps);
}

// width and height are the client size wanted, and the minimum applies to the outer size. With
// frames of 4 and caption and menu of 19 each, the borders add 8 and 46. Asking for 100 by 100
// under a minimum of 320 by 200 therefore gives an outer 320 by 200 and a client area of 312 by
// 154. The top left corner stays put.
void RecordingBackend::Resize(WindowHandle window, int width, int height) {
  MinMaxInfo info;
  SendMessage(window, Message::GetMinMaxInfo, 0, reinterpret_cast<LParam>(&info));
  lastMinTrackSize = info.minTrackSize;
  const int menu = GetMenu(window) ? menuHeight : 0;
  const int extraX = 2 * frameX, extraY = captionHeight + menu + 2 * frameY;
  int outerWidth = std::max(width + extraX, info.minTrackSize.x);
  int outerHeight = std::max(height + extraY, info.minTrackSize.y);
  windowRect.right = windowRect.left + outerWidth;
  windowRect.bottom = windowRect.top + outerHeight;
  clientRect = {0, 0, outerWidth - extraX, outerHeight - extraY};
  SendMessage(window, Message::Size, kSizeRestored,
              static_cast<LParam>(MakeLong(clientRect.Width(), clientRect.Height())));
}

// The rectangles are left alone, so Restore can report the client size from before. Size comes
// ahead of Activate here and after it in Restore, the same order the Qt main window uses.
void RecordingBackend::Minimize(WindowHandle window) {
  SendMessage(window, Message::Size, kSizeMinimized, 0);
  SendMessage(window, Message::Activate, MakeLong(kInactive, 1), 0);
}

void RecordingBackend::Restore(WindowHandle window) {
  SendMessage(window, Message::Activate, MakeLong(kActive, 0), 0);
  SendMessage(window, Message::Size, kSizeRestored,
              static_cast<LParam>(MakeLong(clientRect.Width(), clientRect.Height())));
}

Point RecordingBackend::ClientOrigin() const {
  return {windowRect.left + frameX, windowRect.top + frameY + captionHeight + menuHeight};
}

void RecordingBackend::MoveMouse(WindowHandle window, int x, int y, WParam keyFlags) {
  PostMouseButton(window, Message::MouseMove, x, y, keyFlags);
}

// x and y are screen coordinates, and the message carries them relative to the client area. With
// the client origin at 4, 42, a click at 104, 142 arrives as 100, 100. The position is kept for
// GetCursorPos and for the next wheel message.
void RecordingBackend::PostMouseButton(WindowHandle window, Message button, int x, int y, WParam keyFlags) {
  cursorPos = {x, y};
  const Point origin = ClientOrigin();
  PostMessage(window, button, keyFlags,
              static_cast<LParam>(
                  MakeLong(static_cast<unsigned>(x - origin.x), static_cast<unsigned>(y - origin.y))));
}

// Unlike the button messages, this one carries screen coordinates, taken from wherever the cursor
// was last put.
void RecordingBackend::PostWheel(WindowHandle window, int delta, WParam keyFlags) {
  PostMessage(
      window, Message::MouseWheel, MakeLong(static_cast<unsigned>(keyFlags), static_cast<unsigned>(delta)),
      static_cast<LParam>(MakeLong(static_cast<unsigned>(cursorPos.x), static_cast<unsigned>(cursorPos.y))));
}

void RecordingBackend::PostKey(WindowHandle window, KeyCode key) {
  PostMessage(window, Message::KeyDown, key, 1);
}

void RecordingBackend::OpenPopup(WindowHandle window, int position) {
  if (MenuHandle popup = GetSubMenu(GetMenu(window), position)) {
    // Sent, not posted, so the program has finished updating the popup's items when this returns.
    SendMessage(window, Message::InitMenuPopup, reinterpret_cast<WParam>(popup), position);
  }
}

bool RecordingBackend::ChooseMenuItem(WindowHandle window, unsigned id) {
  MenuHandle bar = GetMenu(window);
  for (int position = 0; position < GetMenuItemCount(bar); ++position) {
    if (GetMenuState(GetSubMenu(bar, position), id, kMfByCommand) == kMenuItemNotFound) continue;
    // The popup is opened first, as it would be for a user, so the program's handler runs before
    // the command is posted. The first popup that holds the id is used.
    OpenPopup(window, position);
    return PostMessage(window, Message::Command, MakeLong(id, 0), 0);
  }
  return false;
}

// ---- Dialogs ---------------------------------------------------------------------

bool RecordingBackend::RunDialog(DialogObject& dialog) {
  RecordedDialog record;
  record.name = dialog.dialogTemplate->name;
  record.caption = dialog.dialogTemplate->caption;
  record.owner = dialog.owner;
  if (Fails("DialogBox")) {
    // A dialog that fails to open is still recorded, with no texts from it.
    dialogs.push_back(record);
    return false;
  }
  dialog.Send(Message::InitDialog, 0, 0);
  record.textsAfterInit = dialog.texts;
  // A dialog that ends itself during InitDialog uses no script, which leaves the script for the
  // next dialog.
  if (!dialog.ended && !dialogScripts.empty()) {
    auto script = std::move(dialogScripts.front());
    // Removed before it runs, so a dialog opened from within the script takes the next one. That
    // inner dialog is also recorded ahead of this one, which is added only at the end.
    dialogScripts.pop_front();
    ScriptedDialog scripted(dialog);
    script(scripted);
  }
  record.textsAtEnd = dialog.texts;
  record.ended = dialog.ended;
  // -1 marks a script that left the dialog open. The caller gets false then, just as when the
  // dialog could not open.
  record.result = dialog.ended ? dialog.result : -1;
  dialogs.push_back(record);
  return dialog.ended;
}

std::optional<std::string> RecordingBackend::ShowOpenFileDialog(const OpenFileName& request,
                                                                std::string_view initialName,
                                                                std::string_view initialFolder) {
  openFileDialogs.push_back({request.owner, request.filters, request.filterIndex, std::string(initialName),
                             std::string(initialFolder), request.fileSize, request.defaultExtension,
                             request.flags, request.path != nullptr});
  // The request is on record even when no answer is queued.
  if (openFileAnswers.empty()) return std::nullopt;
  auto answer = openFileAnswers.front();
  openFileAnswers.pop_front();
  return answer;
}

std::optional<std::string> RecordingBackend::ShowSaveFileDialog(const OpenFileName& request,
                                                                std::string_view initialName,
                                                                std::string_view initialFolder) {
  // Save requests go into the same list as open requests, told apart by the final true, but their
  // answers come from a queue of their own.
  openFileDialogs.push_back({request.owner, request.filters, request.filterIndex, std::string(initialName),
                             std::string(initialFolder), request.fileSize, request.defaultExtension,
                             request.flags, request.path != nullptr, true});
  if (saveFileAnswers.empty()) return std::nullopt;
  auto answer = saveFileAnswers.front();
  saveFileAnswers.pop_front();
  return answer;
}

std::optional<ColorRef> RecordingBackend::ShowColorDialog(WindowHandle owner, ColorRef initial,
                                                          std::array<ColorRef, 16>& customColors) {
  // The custom colours are copied as they came in, before the answer may overwrite the caller's
  // array.
  colorDialogs.push_back({owner, initial, customColors});
  if (colorAnswers.empty()) return std::nullopt;
  ColorAnswer answer = colorAnswers.front();
  colorAnswers.pop_front();
  if (answer.customColors) customColors = *answer.customColors;
  return answer.color;
}

// ---- Mouse and cursor ------------------------------------------------------------

bool RecordingBackend::GrabMouse(WindowHandle) {
  cursorCalls.push_back("SetCapture");
  return true;
}

void RecordingBackend::UngrabMouse(WindowHandle) { cursorCalls.push_back("ReleaseCapture"); }

void RecordingBackend::SetCursorVisible(bool visible) {
  cursorCalls.push_back(visible ? "ShowCursor 1" : "ShowCursor 0");
}

void RecordingBackend::HideCursorUntilUpdate() { cursorCalls.push_back("HideCursor"); }

bool RecordingBackend::GetCursorPos(Point& point) {
  point = cursorPos;
  return true;
}

bool RecordingBackend::SetCursorPos(int x, int y) {
  cursorCalls.push_back("SetCursorPos " + std::to_string(x) + " " + std::to_string(y));
  // A refused move is still logged, but the cursor position stays as it was.
  if (Fails("SetCursorPos")) return false;
  cursorPos = {x, y};
  return true;
}

// ---- GL ----------------------------------------------------------------------------

DeviceContext RecordingBackend::GetDC(WindowHandle window) {
  glCalls.push_back("GetDC");
  if (Fails("GetDC")) return nullptr;
  dcs_.push_back(std::make_unique<DeviceContextObject>());
  dcs_.back()->window = window;
  // The backend owns the object. The handle is good until ReleaseDC erases it or the backend goes.
  return dcs_.back().get();
}

int RecordingBackend::ReleaseDC(WindowHandle window, DeviceContext dc) {
  glCalls.push_back("ReleaseDC");
  if (Fails("ReleaseDC")) return 0;
  auto it = std::find_if(dcs_.begin(), dcs_.end(), [dc](const auto& p) { return p.get() == dc; });
  // An unknown context, or one obtained for another window, is refused and nothing is freed.
  if (it == dcs_.end() || (*it)->window != window) return 0;
  dcs_.erase(it);
  return 1;
}

int RecordingBackend::ChoosePixelFormat(DeviceContext, const PixelFormatDescriptor& request) {
  glCalls.push_back("ChoosePixelFormat");
  pixelFormatRequests.push_back(request);
  if (Fails("ChoosePixelFormat")) return 0;
  // Each success gives a new number, so a test can tell one choice from another; 0 is kept for
  // failure.
  return ++nextPixelFormat_;
}

bool RecordingBackend::SetPixelFormat(DeviceContext dc, int format, const PixelFormatDescriptor&) {
  glCalls.push_back("SetPixelFormat");
  if (Fails("SetPixelFormat")) return false;
  dc->pixelFormat = format;
  return true;
}

RenderingContext RecordingBackend::CreateContext(DeviceContext dc) {
  glCalls.push_back("wglCreateContext");
  // A pixel format of 0 counts as not set, so SetPixelFormat must have succeeded on this device
  // context first.
  if (Fails("wglCreateContext") || dc->pixelFormat == 0) return nullptr;
  contexts_.push_back(std::make_unique<RenderingContextObject>());
  contexts_.back()->dc = dc;
  return contexts_.back().get();
}

bool RecordingBackend::MakeCurrent(DeviceContext, RenderingContext context) {
  glCalls.push_back(context ? "wglMakeCurrent" : "wglMakeCurrent none");
  return !Fails("wglMakeCurrent");
}

bool RecordingBackend::DeleteContext(RenderingContext context) {
  glCalls.push_back("wglDeleteContext");
  if (Fails("wglDeleteContext")) return false;
  // Deleting a context that is not in the list, for example a second time, returns false.
  return std::erase_if(contexts_, [context](const auto& p) { return p.get() == context; }) > 0;
}

bool RecordingBackend::SwapBuffers(DeviceContext) {
  glCalls.push_back("SwapBuffers");
  return !Fails("SwapBuffers");
}

// The current backend is remembered before the new one replaces it, so scopes can nest as long as
// they end in reverse order.
ScopedRecordingBackend::ScopedRecordingBackend() : previous_(&CurrentBackend()) {
  ResetPlatformState();
  AdoptWindow(RecordingBackend::FakeWindow());
  SetBackend(&backend_);
}

ScopedRecordingBackend::~ScopedRecordingBackend() {
  // The state is reset while the recording backend is still installed, and only then does the
  // previous one return.
  ResetPlatformState();
  SetBackend(previous_);
}

}  // namespace orvex::platform
