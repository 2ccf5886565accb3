// orvex-platform-demo: a small program on the platform layer's program
// skeleton, the one the real shells run on (window, loop, the common
// messages), for the end-to-end tests of the layer.
// It logs what it receives on standard output, one line per event, and draws
// a clear colour that the View > Red toggle changes.  Help > Progress...
// shows a progress dialog that counts the frames until it is cancelled.
#include <GL/gl.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/platform.h"
#include "platform/program.h"
#include "platform/qt/qt_backend.h"

namespace {

using namespace orvex::platform;

// The menu template, HandleMenuCommand and the ticks set on InitMenuPopup share these ids, so they
// must stay distinct.
constexpr unsigned kOpen = 100, kColour = 101, kExit = 102, kRed = 200, kFrameCounter = 201, kDialog = 300,
                   kBox = 301, kBusyBox = 302, kProgress = 303;
constexpr int kEditId = 1000;
constexpr char kTitle[] = "Orvex Platform Demo";

int theRedFlag = 0;
int theFrameCounterFlag = 0;
int theSteeringFlag = 0;
// Screen position the pointer is put back to while steering. It is set on LButtonDown, before
// theSteeringFlag goes on.
Point theSteeringCenter;
unsigned long theFrames = 0;
char theFilePath[kMaxPath] = "";
ColorRef theCustomColors[16];
// Help > Progress...: counts the frames until cancelled.
std::unique_ptr<ProgressDialog> theProgress;

void Log(const std::string& line) {
  std::printf("%s\n", line.c_str());
  // Flushed per line so that a reader at the other end of a pipe gets each event as it happens.
  std::fflush(stdout);
}

const MenuTemplate& DemoMenu() {
  // Built on the first call and kept until the program exits, so the returned reference stays
  // valid for windows that refer to it.
  static const MenuTemplate menu{
      "DemoMenu",
      {{"&File", {{"&Open...", kOpen}, {"&Colour...", kColour}, {"", 0}, {"E&xit", kExit}}},
       {"&View", {{"&Red", kRed}, {"&Frame Counter", kFrameCounter}}},
       {"&Help",
        {{"&Dialog...", kDialog},
         {"&Box...", kBox},
         {"B&usy Box...", kBusyBox},
         {"&Progress...", kProgress}}}}};
  return menu;
}

const DialogTemplate& DemoDialog() {
  static const DialogTemplate dialog{
      "DemoDialog",
      "Demo Dialog",
      kDialogModalFrame | kDialogCaption | kDialogSetFont | kDialogSysMenu,
      32,
      32,
      160,
      60,
      "MS Sans Serif",
      8,
      {{ControlClass::StaticLeft, kStaticId, "Some text", 0, 8, 10, 60, 8},
       {ControlClass::Edit, kEditId, "", kEditRight | kEditAutoHScroll | kTabStop, 72, 8, 60, 12},
       {ControlClass::DefaultButton, kIdOk, "OK", kTabStop, 20, 38, 50, 14},
       {ControlClass::Button, kIdCancel, "Cancel", kTabStop, 90, 38, 50, 14}}};
  return dialog;
}

// A 32 × 32 starburst of eight rays around an empty centre, white with a
// black outline, hot spot in the middle.
const CursorImage& DemoCursor() {
  static const CursorImage cursor = [] {
    CursorImage c;
    c.name = "DemoCursor";
    // One bit per pixel, 4 bytes per row, 32 rows. An AND bit of 1 with an XOR bit of 0 leaves the
    // screen as it is, so the cursor starts fully transparent.
    c.andMask.assign(32 * 4, 0xFF);
    c.xorMask.assign(32 * 4, 0x00);
    auto set = [&c](int x, int y, bool white) {
      if (x < 0 || y < 0 || x >= 32 || y >= 32) return;
      // The leftmost pixel of a byte is its highest bit: x = 10, y = 3 gives byte 3*4+1 = 13 and
      // bit 7-2 = 5.
      const int byte = y * 4 + x / 8, bit = 7 - x % 8;
      c.andMask[byte] &= static_cast<std::uint8_t>(~(1 << bit));  // opaque: black unless made white
      if (white) c.xorMask[byte] |= static_cast<std::uint8_t>(1 << bit);
    };
    const int dirs[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    for (auto& d : dirs) {  // black outline first, then the white rays over it
      // The black strokes run from r = 4 to 14 and the white ones from 5 to 13, which leaves black
      // at both ends of a ray. For the ray (1,0) the offset o moves only y, so the stroke is three
      // pixels wide.
      for (int r = 4; r <= 14; ++r) {
        for (int o = -1; o <= 1; ++o)
          set(16 + d[0] * r + (d[1] ? o : 0), 16 + d[1] * r + (d[0] ? o : 0), false);
      }
    }
    for (auto& d : dirs) {
      for (int r = 5; r <= 13; ++r) set(16 + d[0] * r, 16 + d[1] * r, true);
    }
    return c;
  }();
  return cursor;
}

// A disc: blue with a black rim on a transparent background.
const Icon& DemoIcon() {
  static const Icon icon = [] {
    Icon result{"DemoIcon", {}};
    for (int size : {32, 16}) {
      IconImage image{size, size, std::vector<std::uint32_t>(static_cast<std::size_t>(size * size), 0)};
      // The centre lies between pixels because the size is even: size 32 gives c = 15.5 and r =
      // 15.5, size 16 gives 7.5 for both.
      const double c = (size - 1) / 2.0, r = size / 2.0 - 0.5;
      for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
          const double d2 = (x - c) * (x - c) + (y - c) * (y - c);
          // Squared distances avoid a square root. At size 32, pixels from 14 to 15.5 away from
          // the centre form the black rim, nearer ones are blue, and those outside keep the value
          // 0.
          if (d2 <= r * r)
            image.pixels[y * size + x] = d2 >= (r - 1.5) * (r - 1.5) ? 0xFF000000u : 0xFF2050E0u;
        }
      }
      result.images.push_back(std::move(image));
    }
    return result;
  }();
  return icon;
}

// Returns 1 for what it has handled and 0 otherwise. Close is not handled, so
// DialogObject::PressCloseBox gets 0 and goes on to press Cancel, which ends the dialog through
// the branch below.
std::intptr_t DemoDialogProc(WindowHandle dialog, Message message, WParam wParam, LParam) {
  switch (message) {
    case Message::InitDialog:
      SetDlgItemText(dialog, kEditId, "12.5");
      return 1;
    case Message::Command:
      if (LoWord(wParam) == kIdOk) {
        // GetDlgItemText cuts the text to 31 bytes here and adds the terminator.
        char text[32];
        GetDlgItemText(dialog, kEditId, text, sizeof text);
        Log(std::string("dialog ok ") + text);
        EndDialog(dialog, kIdOk);
        return 1;
      }
      if (LoWord(wParam) == kIdCancel) {
        Log("dialog cancel");
        EndDialog(dialog, kIdCancel);
        return 1;
      }
      return 0;
    default:
      return 0;
  }
}

void HandleMenuCommand(unsigned command, WindowHandle window) {
  switch (command) {
    case kOpen: {
      OpenFileName request;
      request.owner = theMainWindow;
      request.filters = {{"Generator files (*.gen)", "*.gen"}, {"Matrix files (*.mat)", "*.mat"}};
      // The same buffer supplies the starting name and receives the choice. Once it holds a path
      // such as /a/b.gen, the dialog opens in /a and initialDir is no longer used.
      request.file = theFilePath;
      request.fileSize = sizeof theFilePath;
      request.initialDir = "/";  // until a file has been chosen
      request.defaultExtension = "gen";
      if (GetOpenFileName(request)) {
        char directory[kMaxPath];
        GetCurrentDirectory(sizeof directory, directory);
        Log(std::string("open ") + theFilePath + " cwd " + directory);
      } else {
        Log("open cancelled");
      }
      break;
    }
    case kColour: {
      ChooseColorRequest request;
      request.owner = theMainWindow;
      request.result = Rgb(255, 0, 0);
      // ChooseColor refuses a null pointer here and writes the sixteen entries back even when
      // cancelled, so edited custom colours survive to the next opening.
      request.customColors = theCustomColors;
      // Without this flag the dialog would start from colour 0 and ignore the value in result.
      request.flags = kCcRgbInit;
      char line[64];
      if (ChooseColor(request)) {
        std::snprintf(line, sizeof line, "colour %06x", static_cast<unsigned>(request.result));
      } else {
        std::snprintf(line, sizeof line, "colour cancelled");
      }
      Log(line);
      break;
    }
    case kExit:
      // The loop sees Quit only after the messages already queued have been handled.
      PostQuitMessage(0);
      break;
    case kRed:
      theRedFlag = !theRedFlag;
      break;
    case kFrameCounter:
      theFrameCounterFlag = !theFrameCounterFlag;
      // Frame stops writing the count once the flag is off, so the title has to be put back here
      // or the last count would stay.
      if (!theFrameCounterFlag) SetWindowText(window, kTitle);
      break;
    case kDialog:
      DialogBox(DemoDialog(), window, DemoDialogProc);
      break;
    case kBox:
      MessageBox("Frames stop while this box is open.", "Demo Box");
      break;
    case kBusyBox:  // as a long read that fails: the wait cursor, then a box
      SetWaitCursor();
      MessageBox("The wait cursor goes at the next mouse move.", "Demo Busy Box");
      break;
    case kProgress:
      // While a progress dialog exists the command keeps it and does not open a second one. The
      // log line is written in both cases.
      if (!theProgress) theProgress = std::make_unique<ProgressDialog>(window, "Demo Progress", "Frames 0");
      Log("progress shown");
      break;
    default:
      break;
  }
}

// The skeleton's own messages, logged before it acts on them.
void Observe(Message message, WParam wParam, LParam lParam) {
  switch (message) {
    case Message::Size:
      Log("size " + std::to_string(LoWord(lParam)) + " " + std::to_string(HiWord(lParam)));
      break;
    case Message::Activate:
      Log("activate " + std::to_string(LoWord(wParam)) + " " + std::to_string(HiWord(wParam)));
      break;
    case Message::Close:
      Log("close");
      break;
    default:
      break;
  }
}

void Resize(int width, int height) {
  // glViewport needs a current context, so sizes that arrive before there is one are skipped.
  // InitGraphics sets the first viewport from the client area.
  if (theMainWindow && theRenderingContext) glViewport(0, 0, width, height);
}

// Returns true for every message it has a case for, even when nothing is done, and false for the
// rest.
bool HandleMessage(WindowHandle window, Message message, WParam wParam, LParam lParam) {
  switch (message) {
    case Message::KeyDown:
      Log("key " + std::to_string(wParam));
      // Ending the capture is enough to stop steering: ReleaseCapture sends CaptureChanged, whose
      // case clears the flag.
      if (wParam == kKeyEscape) ReleaseCapture();
      return true;
    case Message::Command:
      Log("command " + std::to_string(LoWord(wParam)));
      HandleMenuCommand(LoWord(wParam), window);
      return true;
    case Message::InitMenuPopup: {
      auto popup = reinterpret_cast<MenuHandle>(wParam);
      // The ticks follow the flags when a popup opens, not when the flags change. If the popup
      // lacks an item, CheckMenuItem finds nothing and changes nothing.
      CheckMenuItem(popup, kRed, theRedFlag ? kMfChecked : kMfUnchecked);
      CheckMenuItem(popup, kFrameCounter, theFrameCounterFlag ? kMfChecked : kMfUnchecked);
      Log("popup " + std::to_string(LoWord(lParam)));
      return true;
    }
    case Message::MouseMove: {
      if (!theSteeringFlag) return true;
      Point p;
      GetCursorPos(p);
      // Putting the pointer back can itself cause a mouse move. That move finds the pointer at the
      // centre and stops here, so it logs no empty step.
      if (p == theSteeringCenter) return true;
      // Recentring after each move makes every step relative and keeps the pointer from reaching a
      // screen edge. With the centre at (200,200) and the pointer at (207,196), the line reads
      // "steer 7 -4".
      SetCursorPos(theSteeringCenter.x, theSteeringCenter.y);
      char line[96];
      std::snprintf(line, sizeof line, "steer %d %d %s", p.x - theSteeringCenter.x, p.y - theSteeringCenter.y,
                    (wParam & kMkControl) ? "roll" : "turn");
      Log(line);
      return true;
    }
    case Message::LButtonDown: {
      // The capture comes before hiding the cursor: while it is held TakeCursorUpdate returns
      // false, so moves do not bring the cursor back.
      SetCapture(window);
      HideCursor();
      const Rect r = GetWindowRect(window);
      theSteeringCenter = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
      SetCursorPos(theSteeringCenter.x, theSteeringCenter.y);
      theSteeringFlag = 1;
      Log("steering on");
      return true;
    }
    case Message::RButtonDown:
      Log("rbutton");
      ReleaseCapture();
      return true;
    case Message::MButtonDown:
      Log("mbutton");
      return true;
    case Message::MouseWheel:
      Log("wheel " + std::to_string(GetWheelDelta(wParam)));
      return true;
    case Message::CaptureChanged:
      // Escape, the right button and a capture lost to the system all end here. The flag is tested
      // first so that a capture change without steering logs nothing.
      if (theSteeringFlag) Log("steering off");
      theSteeringFlag = 0;
      return true;
    default:
      return false;
  }
}

bool InitGraphics(GraphicsStart) {
  // This has to succeed first, because the viewport call below works on the current context.
  if (!InitMainWindowGL()) return false;
  const Rect client = GetClientRect(theMainWindow);
  glViewport(0, 0, client.Width(), client.Height());
  return true;
}

void ShutDownGraphics() { ReleaseMainWindowGL(); }

void AdvanceFrame() {
  static std::uint32_t previous = GetTickCount();
  // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is 32
  // ms.
  std::uint32_t elapsed = GetTickCount() - previous;
  // Holds frames at least 35 ms apart: if 20 ms have passed, it sleeps for 15. The message loop
  // calls its idle function without a pause, so the pacing has to happen here.
  if (elapsed < 35) Sleep(35 - elapsed);
  previous = GetTickCount();
  ++theFrames;
}

void Frame() {
  AdvanceFrame();
  if (theProgress && theProgress->Cancelled()) {
    theProgress.reset();
    Log("progress cancelled");
  } else if (theProgress) {
    theProgress->SetText("Frames " + std::to_string(theFrames));
  }
  // Checked after the progress text is updated, so the count goes on while the window is
  // minimized.
  if (!theMainWindow || theWindowIsMinimized) return;
  if (theRedFlag) {
    glClearColor(0.8f, 0.1f, 0.1f, 1.0f);
  } else {
    glClearColor(0.1f, 0.2f, 0.6f, 1.0f);
  }
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glFlush();
  SwapBuffers(theDeviceContext);
  if (theFrameCounterFlag) SetWindowText(theMainWindow, "Frames " + std::to_string(theFrames));
}

int Entry() {
  for (auto& c : theCustomColors) c = Rgb(255, 255, 255);
  const ProgramWindow window{"Orvex Demo Class", kTitle,      kCsHRedraw | kCsVRedraw, &DemoIcon(),
                             &DemoCursor(),      &DemoMenu(), {16, 16, 400, 400}};
  const ProgramHandlers handlers{InitGraphics,         ShutDownGraphics, Resize, Frame,
                                 [] { Log("ready"); }, HandleMessage,    Observe};
  RunProgram(window, handlers);
  theProgress.reset();  // with the backend still there
  Log("exit");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  auto backend = MakeQtBackend(argc, argv);
  SetBackend(backend.get());
  const int code = Entry();
  // The Qt backend is destroyed when main returns, so the console backend takes over first and
  // theBackend does not point at a dead object.
  SetBackend(nullptr);
  return code;
}
