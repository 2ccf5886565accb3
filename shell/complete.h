// What the two complete editions share beyond the shell core: the menu
// commands and their check marks, the file-open dialog, the
// viewing-distances dialog, the start file, and the link between the viewer
// and the current space (the viewer's reset on a new space and its domain
// step), and what both keep between runs.  Files open in the background
// (shell/space_load.h).  Owns theSpaceFilePath and theOpenFolder.  Nothing
// of a graphics library here.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "shell/shell.h"

namespace orvex {

// The open dialog's file name, kept between uses; of any length.
extern std::string theSpaceFilePath;
// Where the open dialog starts while no file has been chosen: the folder
// kept from the last run; empty: the sample spaces.
extern std::string theOpenFolder;

// Hands the space model the viewer's reset (InstallSpace) and the viewer
// the current domain's KeepInDomain.
void ConnectViewerToSpace();
// Stops a load that is still running, frees the current space and undoes
// ConnectViewerToSpace (shut-down).
void DisconnectViewerFromSpace();

// Every popup that opens shows the option flags' state on its items; the
// items of other popups are left alone.
void SetCompleteCheckMarks(platform::MenuHandle popup);
// Open..., Save Picture..., the toggles, Perspective... and Frame Rate (whose read-out,
// where it takes the title, gives it back to the space's name, or to the
// edition's title before any space); any other command (Fog Color... in
// the OpenGL edition) does nothing.
void HandleCompleteCommand(unsigned command, platform::WindowHandle window);
std::intptr_t ViewingDistancesDialogProc(platform::WindowHandle dialog, platform::Message message,
                                         platform::WParam wParam, platform::LParam lParam);

// A file given on the command line: offered by the open dialog as if it had
// been chosen there, and loaded as a file chosen there is.
void OpenStartFile(const char* path);

// Where the sample spaces are: the "spaces" data folder, looked for like
// every data file.  Empty when none exists.  The open dialog starts there
// until a file has been chosen.
std::string FindSampleSpacesFolder();

// What both complete editions' descriptions hold alike.  The window: the
// class style, the square at (16, 16) and the icon, with the edition's
// title and menu.  The commands: the core's commands and dialogs, the check
// marks, the start file, the wheel and the middle button, with the
// edition's command handler (HandleCompleteCommand, or one that takes some
// commands first), and the look at the background load every frame.  The
// edition adds its core, scene and graphics.
EditionWindow CompleteWindow(const char* title, const platform::MenuTemplate& (*menu)());
EditionCommands CompleteCommands(void (*command)(unsigned command,
                                                 platform::WindowHandle window) = HandleCompleteCommand);

// The set-up both complete editions keep (shell/settings.h): the viewing
// distances, the option flags and the open dialog's folder (applied only
// when it is an existing folder; collected as the last chosen file's, or
// the kept one while none has been chosen).
void ApplyCompleteSettings(const Settings& settings);
void CollectCompleteSettings(Settings& settings);

// Back to the state before start-up (for tests): an empty file name, no
// kept folder and no load.
void ResetCompleteState();

}  // namespace orvex
