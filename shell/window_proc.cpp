// The window procedure, the menu commands and the dialog procedures.
#include <GL/gl.h>

#include <array>
#include <string>

#include "render_gl/draw_frame.h"
#include "shell/resources.h"
#include "shell/shell.h"
#include "viewer/options.h"

namespace orvex {

using namespace platform;

namespace {

// Any nonzero flag becomes 0, so the result is always 0 or 1.
void Toggle(int& flag) { flag = flag ? 0 : 1; }

// Every popup that opens shows the flags' current state on its items; the
// items of other popups are left alone.
void SetCheckMarks(MenuHandle popup) {
  // Built anew at each call, since the array holds copies of the flags. A new toggle command needs
  // an entry here as well as a case in HandleMenuCommand.
  const std::array<std::pair<unsigned, int>, 6> marks{{{kCommandEarth, theEarthFlag},
                                                       {kCommandBeams, theBeamsFlag},
                                                       {kCommandFog, theFogFlag},
                                                       {kCommandStereo, theStereoFlag},
                                                       {kCommandBackHemisphere, theBackHemisphereFlag},
                                                       {kCommandFrameRate, theFrameRateFlag}}};
  for (const auto& [id, flag] : marks)
    CheckMenuItem(popup, id, kMfByCommand | (flag ? kMfChecked : kMfUnchecked));
}

// The dialog writes the chosen path straight into theSpaceFilePath, which is both its starting
// value and its result. When the dialog returns false, nothing is loaded.
void OpenSpaceFile() {
  OpenFileName request;
  request.owner = theMainWindow;
  request.filters = {{"Generator files (*.gen)", "*.gen"}, {"Matrix files (*.mat)", "*.mat"}};
  request.filterIndex = 1;
  request.file = theSpaceFilePath;
  // Gives the capacity only because theSpaceFilePath is an array; with a pointer it would be the
  // pointer's size.
  request.fileSize = sizeof theSpaceFilePath;
  // Until a file has been chosen the buffer holds no path and the dialog
  // opens where the sample spaces are; afterwards at the last file chosen.
  request.initialDir = FindSampleSpacesFolder();
  request.defaultExtension = "gen";
  request.flags = 0;  // the working directory follows the chosen file
  if (GetOpenFileName(request)) LoadSpaceFile(theSpaceFilePath);
}

}  // namespace

// Handled messages return 0 and do not reach DefWindowProc; all the others are passed on to it
// unchanged.
LResult MainWindowProc(WindowHandle window, Message message, WParam wParam, LParam lParam) {
  switch (message) {
    case Message::Destroy:
      // Cleared so that later code can test the pointer; the Size case, for one, then leaves the
      // viewport alone.
      theMainWindow = nullptr;
      return 0;
    case Message::Size:
      // The projections are rebuilt even while theMainWindow is null, but the viewport is set only
      // with a window. The client width is the low word of lParam and the height the high word:
      // 0x01E00280 means 640 by 480.
      BuildProjections();
      if (theMainWindow)
        glViewport(0, 0, static_cast<GLsizei>(LoWord(static_cast<std::uintptr_t>(lParam))),
                   static_cast<GLsizei>(HiWord(static_cast<std::uintptr_t>(lParam))));
      return 0;
    case Message::Activate:
      // The high word is nonzero when the window is minimized; the low word, which tells
      // activation from deactivation, is not used.
      theWindowIsMinimized = static_cast<int>(HiWord(wParam));
      return 0;
    case Message::Close:
      // Only asks the message loop to end. DefWindowProc would destroy the window at this point,
      // so the message must not be passed on to it.
      PostQuitMessage(0);
      return 0;
    case Message::GetMinMaxInfo:  // a client area of at least 192 × 192
      // The minimum is a whole-window size, so the client size has to be converted first. The
      // result is written into the caller's structure, through the pointer in lParam.
      reinterpret_cast<MinMaxInfo*>(lParam)->minTrackSize = WindowSizeForClient(192, 192);
      return 0;
    case Message::DisplayChange:
      ReinitGraphics();
      return 0;
    case Message::KeyDown:
      switch (wParam) {
        case kKeyEscape:
          // Gives up the capture without touching the steering itself, which the CaptureChanged
          // case stops; the right button works the same way.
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
      return 0;
    case Message::Command:
      HandleMenuCommand(LoWord(wParam), window);
      return 0;
    case Message::InitMenuPopup:
      // For this message wParam carries the handle of the popup about to open, not a command id.
      SetCheckMarks(reinterpret_cast<MenuHandle>(wParam));
      return 0;
    case Message::MouseMove:
      SteerWithMouse(window, (wParam & kMkControl) != 0);
      return 0;
    case Message::LButtonDown:
      StartMouseSteering(window);
      return 0;
    case Message::RButtonDown:
      ReleaseCapture();
      return 0;
    case Message::MButtonDown:
      StopMotion();
      return 0;
    case Message::MouseWheel:
      ChangeSpeedByWheel(GetWheelDelta(wParam));
      return 0;
    case Message::CaptureChanged:
      // The single place where steering stops, whichever way the capture was lost.
      StopSteering();
      return 0;
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

void HandleMenuCommand(unsigned command, WindowHandle window) {
  switch (command) {
    case kCommandOpen:
      OpenSpaceFile();
      break;
    case kCommandExit:
      PostQuitMessage(0);
      break;
    case kCommandEarth:
      Toggle(theEarthFlag);
      break;
    case kCommandBeams:
      Toggle(theBeamsFlag);
      break;
    case kCommandFog:
      Toggle(theFogFlag);
      break;
    case kCommandStereo:
      Toggle(theStereoFlag);
      break;
    case kCommandPerspective:
      // The viewing distances change only if the dialog procedure confirms them, so nothing is
      // left to do here once the box closes.
      DialogBox(EnvironmentDialog(), window, ViewingDistancesDialogProc);
      break;
    case kCommandBackHemisphere:
      Toggle(theBackHemisphereFlag);
      break;
    case kCommandFrameRate:
      Toggle(theFrameRateFlag);
      // The plain title is put back at each toggle, whether the flag goes on or off. The pointer
      // is tested because the command can be handled without an edition set.
      if (theShellEdition && theShellEdition->viewer.frameRateInTitle)
        SetWindowText(window, theShellEdition->windowTitle);
      break;
    case kCommandInstructions:
      DialogBox(InstructionsDialog(), window, SimpleDialogProc);
      break;
    case kCommandAbout:
      DialogBox(AboutDialog(), window, SimpleDialogProc);
      break;
    default:  // Fog Color... belongs to the Direct3D edition
      break;
  }
}

std::intptr_t SimpleDialogProc(WindowHandle dialog, Message message, WParam wParam, LParam) {
  switch (message) {
    case Message::InitDialog:
      return 1;  // the dialog sets the focus
    case Message::Command:
      // Only the OK id closes the box; any other command returns 0 and leaves it open.
      if (LoWord(wParam) == static_cast<unsigned>(kIdOk)) {
        EndDialog(dialog, kIdOk);
        return 1;
      }
      return 0;
    default:
      return 0;
  }
}

// Fills the fields when the box opens and stores them only on OK. Fields and texts are matched by
// index, so the order of theViewingDistanceFields is also the order ConfirmViewingDistances
// receives.
std::intptr_t ViewingDistancesDialogProc(WindowHandle dialog, Message message, WParam wParam, LParam) {
  switch (message) {
    case Message::InitDialog:
      for (const ViewingDistanceField& field : theViewingDistanceFields)
        SetDlgItemText(dialog, field.id, FormatViewingDistance(field));
      return 1;
    case Message::Command:
      switch (LoWord(wParam)) {
        case kIdOk: {
          std::array<std::string, 4> texts;
          // Reads one text for each slot of the array, so theViewingDistanceFields needs at least
          // four entries.
          for (std::size_t i = 0; i < texts.size(); ++i) {
            char text[32];  // at most 31 characters are read
            GetDlgItemText(dialog, theViewingDistanceFields[i].id, text, sizeof text);
            // Copied into a string because the buffer is reused for the next field.
            texts[i] = text;
          }
          // All texts have been read by now, so ConfirmViewingDistances works on the copies and
          // needs nothing from the dialog.
          EndDialog(dialog, kIdOk);
          ConfirmViewingDistances(texts);  // stores, then rebuilds the projections
          return 1;
        }
        case kIdCancel:
          // Leaves without reading the fields, so the stored distances stay as they were.
          EndDialog(dialog, kIdCancel);
          return 1;
        default:
          return 0;
      }
    default:
      return 0;
  }
}

}  // namespace orvex
