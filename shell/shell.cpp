#include "shell/shell.h"

#include "shell/resources.h"
#include "viewer/frame.h"
#include "viewer/navigation.h"

namespace orvex {

using namespace platform;

const Edition* theShellEdition = nullptr;

namespace {

const char* theStartFile = nullptr;

bool InitGraphics(GraphicsStart start) { return theShellEdition->initGraphics(start); }
void ShutDownGraphics() { theShellEdition->shutDownGraphics(); }
void Resize(int width, int height) { theShellEdition->resize(width, height); }

void Frame() {
  AdvanceFrame();
  theShellEdition->draw();
}

void Ready() {
  if (theStartFile && *theStartFile && theShellEdition->openStartFile)
    theShellEdition->openStartFile(theStartFile);
}

}  // namespace

int RunOrvex(const Edition& edition, const char* startFile) {
  theShellEdition = &edition;
  UseEdition(edition.core);
  theStartFile = startFile;

  // Without the scene no window is made and nothing is shown.
  if (edition.createScene()) {
    static const ProgramHandlers handlers{InitGraphics, ShutDownGraphics,  Resize, Frame,
                                          Ready,        HandleShellMessage};
    const ProgramWindow window{kWindowClassName, edition.windowTitle, edition.classStyle, &edition.icon(),
                               &OrvexCursor(),   &edition.menu(),     edition.placement};
    RunProgram(window, handlers);
  }
  edition.deleteScene();
  theStartFile = nullptr;
  return 0;
}

void HandleMenuCommand(unsigned command, WindowHandle window) {
  const Edition& edition = *theShellEdition;
  if (command == edition.exitCommand)
    PostQuitMessage(0);
  else if (command == edition.instructionsCommand)
    DialogBox(edition.instructionsDialog(), window, SimpleDialogProc);
  else if (command == edition.aboutCommand)
    DialogBox(edition.aboutDialog(), window, SimpleDialogProc);
  else
    edition.command(command, window);
}

bool HandleShellMessage(WindowHandle window, Message message, WParam wParam, LParam) {
  const Edition& edition = *theShellEdition;
  switch (message) {
    case Message::KeyDown:
      switch (wParam) {
        case kKeyEscape:
          ReleaseCapture();
          break;
        case kKeySpace:
          StopMotion();
          break;
        case kKeyUp:
          IncreaseSpeed();
          break;
        case kKeyDown:
          DecreaseSpeed();
          break;
        default:
          break;
      }
      return true;
    case Message::Command:
      HandleMenuCommand(LoWord(wParam), window);
      return true;
    case Message::InitMenuPopup:
      edition.setCheckMarks(reinterpret_cast<MenuHandle>(wParam));
      return true;
    case Message::MouseMove:
      SteerWithMouse(window, (wParam & kMkControl) != 0);
      return true;
    case Message::LButtonDown:
      StartMouseSteering(window);
      return true;
    case Message::RButtonDown:
      ReleaseCapture();
      return true;
    case Message::MButtonDown:
      if (!edition.wheelAndMiddleButton) return false;
      StopMotion();
      return true;
    case Message::MouseWheel:
      if (!edition.wheelAndMiddleButton) return false;
      ChangeSpeedByWheel(GetWheelDelta(wParam));
      return true;
    case Message::CaptureChanged:
      StopSteering();
      return true;
    default:
      return false;
  }
}

std::intptr_t SimpleDialogProc(WindowHandle dialog, Message message, WParam wParam, LParam) {
  switch (message) {
    case Message::InitDialog:
      return 1;  // the dialog sets the focus
    case Message::Command:
      if (LoWord(wParam) == static_cast<unsigned>(kIdOk)) {
        EndDialog(dialog, kIdOk);
        return 1;
      }
      return 0;
    default:
      return 0;
  }
}

void ResetShellState() {
  theShellEdition = nullptr;
  theStartFile = nullptr;
  ResetProgramState();
}

}  // namespace orvex
