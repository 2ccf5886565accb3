/*
 * Runs one edition from start to end and routes window messages to the shared flight controls or
 * the edition's own handlers. RunOrvex stores the edition in theShellEdition, makes the scene,
 * reads the settings and hands a table of functions to RunProgram; the functions in that table
 * find the edition through the global, so it must be set first. HandleShellMessage sorts the
 * messages and passes menu commands to HandleMenuCommand. SaveSettings writes back what RunOrvex
 * kept in theKeptSettings.
 */
#include "shell/shell.h"

#include <cstdio>
#include <optional>

#include "shell/resources.h"
#include "viewer/frame.h"
#include "viewer/navigation.h"

namespace orvex {

using namespace platform;

// Borrowed from RunOrvex's caller; the Edition must stay alive for as long as handlers may be
// called.
const Edition* theShellEdition = nullptr;

namespace {

const char* theStartFile = nullptr;
const char* theStartCensus = nullptr;
// What the settings file held at start-up, when this run keeps settings.
std::optional<Settings> theKeptSettings;

bool InitGraphics(GraphicsStart start) { return theShellEdition->graphics.init(start); }
void ShutDownGraphics() { theShellEdition->graphics.shutDown(); }
void Resize(int width, int height) { theShellEdition->graphics.resize(width, height); }

void Frame() {
  // The hook comes first so that whatever it changes is in place for this frame's step and
  // drawing.
  if (theShellEdition->commands.everyFrame) theShellEdition->commands.everyFrame();
  AdvanceFrame();
  theShellEdition->graphics.draw();
}

void Ready() {
  // An empty file name counts as none given. With both a file and a census name the file is opened
  // first, then the census manifold.
  if (theStartFile && *theStartFile && theShellEdition->commands.openStartFile)
    theShellEdition->commands.openStartFile(theStartFile);
  if (theStartCensus && theShellEdition->commands.openStartCensus)
    theShellEdition->commands.openStartCensus(theStartCensus);
}

// The settings of this run: the kept ones with the current values over
// them, written over the file.  A failure loses nothing else.
void SaveSettings() {
  if (!theKeptSettings) return;
  // Starting from the kept values lets through those that no collector replaces, such as the
  // window's place when it is minimized. Unknown keys and comments in the old file are not carried
  // over, as FormatSettings writes the text anew.
  Settings settings = *theKeptSettings;
  CollectWindowSettings(settings);
  // Needs no null check: theKeptSettings is filled only when the edition has both apply and
  // collect.
  theShellEdition->settings.collect(settings);
  if (const auto error = WriteSettingsFile(theSettingsPath, FormatSettings(settings)))
    std::fprintf(stderr, "Orvex: the set-up was not saved to %s: %s\n", theSettingsPath.c_str(),
                 error->c_str());
}

}  // namespace

int RunOrvex(const Edition& edition, const char* startFile, const char* startCensus) {
  theShellEdition = &edition;
  UseEdition(edition.core);
  theStartFile = startFile;
  theStartCensus = startCensus;

  // Without the scene no window is made and nothing is shown.
  if (edition.scene.create()) {
    // Static and built once, yet good for a later run with another edition, since the functions
    // look up theShellEdition at each call.
    static const ProgramHandlers handlers{InitGraphics, ShutDownGraphics,   Resize,  Frame,
                                          Ready,        HandleShellMessage, nullptr, SaveSettings};
    const EditionWindow& w = edition.window;
    WindowPlacement placement = w.placement;
    if (edition.settings.apply && edition.settings.collect && !theSettingsPath.empty()) {
      // A missing file reads as empty text and gives a Settings with nothing set. The optional
      // still gets a value, which is what tells SaveSettings to write at the end.
      theKeptSettings = ParseSettings(ReadSettingsFile(theSettingsPath));
      edition.settings.apply(*theKeptSettings);
      placement = PlacementFromSettings(*theKeptSettings, placement, GetScreenRects(), kMinClientSide);
    }
    const ProgramWindow window{kWindowClassName, w.title,   w.classStyle, &w.icon(),
                               &OrvexCursor(),   &w.menu(), placement};
    RunProgram(window, handlers);
  }
  // Reached after a failed create as well, so an edition's destroy must cope with a scene that is
  // half made or not made.
  edition.scene.destroy();
  theStartFile = nullptr;
  theStartCensus = nullptr;
  theKeptSettings.reset();
  return 0;
}

void HandleMenuCommand(unsigned command, WindowHandle window) {
  const EditionCommands& commands = theShellEdition->commands;
  // The ids come from the edition at run time, so they are compared in turn and cannot be switch
  // labels.
  if (command == commands.exit)
    PostQuitMessage(0);
  else if (command == commands.instructions)
    DialogBox(commands.instructionsDialog(), window, SimpleDialogProc);
  else if (command == commands.about)
    DialogBox(commands.aboutDialog(), window, SimpleDialogProc);
  else
    commands.command(command, window);
}

bool HandleShellMessage(WindowHandle window, Message message, WParam wParam, LParam) {
  const EditionCommands& commands = theShellEdition->commands;
  switch (message) {
    case Message::KeyDown:
      switch (wParam) {
        case kKeyEscape:
          // Releases the capture without calling StopSteering; that is done under CaptureChanged,
          // so steering ends in one place however the capture was lost.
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
      // Every key press counts as handled, even one that does nothing here.
      return true;
    case Message::Command:
      HandleMenuCommand(LoWord(wParam), window);
      return true;
    case Message::InitMenuPopup:
      commands.setCheckMarks(reinterpret_cast<MenuHandle>(wParam));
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
      // False reports the message as not handled, as for one unknown to this function.
      if (!commands.wheelAndMiddleButton) return false;
      StopMotion();
      return true;
    case Message::MouseWheel:
      if (!commands.wheelAndMiddleButton) return false;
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
      // Any command but OK, a cancel included, leaves the box open.
      return 0;
    default:
      return 0;
  }
}

// Clears the globals only; it calls no edition handler, so a scene or graphics still in use would
// not be released.
void ResetShellState() {
  theShellEdition = nullptr;
  theStartFile = nullptr;
  theStartCensus = nullptr;
  theKeptSettings.reset();
  ResetSettingsState();
  ResetProgramState();
}

}  // namespace orvex
