// The shell of the complete edition: the program entry, the main window,
// the GL context on it, the main loop and shut-down, the window procedure
// with the menu commands, and the dialog procedures.  Owns the edition in
// use (theShellEdition), theDeviceContext, theRenderingContext and
// theSpaceFilePath.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "space/readers.h"
#include "space/space.h"
#include "viewer/viewer.h"

namespace orvex {

// What differs between the editions the shell serves, gathered in one place
// and applied once at start-up.
struct ShellEdition {
  const char* windowTitle;  // also put back when the frame-rate read-out goes off
  ReaderEdition readers;
  DomainFactory makeDomain;
  ViewerEdition viewer;
};
const ShellEdition& CompleteGLEdition();
extern const ShellEdition* theShellEdition;

// Hands the edition to the space model and the viewer, and wires the
// viewer's reset into InstallSpace.
void ApplyEdition(const ShellEdition& edition);

inline constexpr char kWindowClassName[] = "Orvex Window Class";

extern platform::DeviceContext theDeviceContext;
extern platform::RenderingContext theRenderingContext;
// The open dialog's file name buffer, kept between uses.
extern char theSpaceFilePath[platform::kMaxPath];

// The whole run: start-up, the main loop and shut-down.  startFile, when
// given, is loaded once start-up is done, as File > Open would.  Returns
// the exit code, always 0.
int RunOrvex(const ShellEdition& edition, const char* startFile = nullptr);

// The client area's side and the outer size, from the system metrics: the
// largest square that leaves 32 pixels of screen beside and below the
// window at (16, 16).
struct MainWindowSize {
  int client, outerWidth, outerHeight;
};
MainWindowSize ComputeMainWindowSize();

// Registers the class (once) and creates the window at (16, 16); stores the
// handle in platform::theMainWindow (null when it could not be made).
void CreateMainWindow();
// The GL context on the window, the textures and the Earth's display lists.
// Shows the box of the failing step and returns false.
bool InitGraphics();
// Releases what InitGraphics made; safe after a partial InitGraphics.
void ShutDownGraphics();
// After a display-mode change: the context made anew, unless minimized.
void ReinitGraphics();
// Peek, translate and dispatch until the quit message; a frame whenever the
// queue is empty.
void RunMainLoop();

platform::LResult MainWindowProc(platform::WindowHandle window, platform::Message message,
                                 platform::WParam wParam, platform::LParam lParam);
void HandleMenuCommand(unsigned command, platform::WindowHandle window);
std::intptr_t SimpleDialogProc(platform::WindowHandle dialog, platform::Message message,
                               platform::WParam wParam, platform::LParam lParam);
std::intptr_t ViewingDistancesDialogProc(platform::WindowHandle dialog, platform::Message message,
                                         platform::WParam wParam, platform::LParam lParam);

// Where the sample spaces are: the "spaces" data folder, looked for like
// every data file.  Empty when none exists.  The open dialog starts there until a
// file has been chosen.
std::string FindSampleSpacesFolder();

// Back to the state before start-up (for tests): no contexts, an empty
// file name buffer, no edition.
void ResetShellState();

}  // namespace orvex
