// What the two complete editions share beyond the shell core: the menu
// commands and their check marks, the file-open dialog, the
// viewing-distances dialog, the start file, and the link between the viewer
// and the current space (the viewer's reset on a new space and its domain
// step), and what both keep between runs.  Files and census manifolds
// open in the background (shell/space_load.h).  Owns theSpaceFilePath,
// theOpenFolder and theCensusSearch.  Nothing of a graphics library here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "shell/shell.h"

namespace orvex {

// The open dialog's file name, kept between uses; of any length.
extern std::string theSpaceFilePath;
// Where the open dialog starts while no file has been chosen: the folder
// kept from the last run; empty: the sample spaces.
extern std::string theOpenFolder;
// The census dialog's last search, offered again when it next opens.
extern std::string theCensusSearch;

// Hands the space model the viewer's reset (InstallSpace) and the viewer
// the current domain's KeepInDomain.
void ConnectViewerToSpace();
// Stops a load that is still running, frees the current space and undoes
// ConnectViewerToSpace (shut-down).
void DisconnectViewerFromSpace();

// Every popup that opens shows the option flags' state on its items; the
// items of other popups are left alone.
void SetCompleteCheckMarks(platform::MenuHandle popup);
// Open..., Open Census Manifold... (the census's search list; the chosen
// manifold opens as a file does), Save Picture..., the toggles, Space
// Info... (a box of the current space's facts, space/space_facts.h),
// Perspective... and Frame Rate (whose read-out,
// where it takes the title, gives it back to the space's name, or to the
// edition's title before any space); any other command (Fog Color... in
// the OpenGL edition) does nothing.
void HandleCompleteCommand(unsigned command, platform::WindowHandle window);
std::intptr_t ViewingDistancesDialogProc(platform::WindowHandle dialog, platform::Message message,
                                         platform::WParam wParam, platform::LParam lParam);

// A file given on the command line: offered by the open dialog as if it had
// been chosen there, and loaded as a file chosen there is.
void OpenStartFile(const char* path);
// A census manifold by name (the command line's --census): opened as the
// dialog opens it; a name the census does not hold, or a census that cannot
// be read, is a "File Error" box (with the nearest names) and nothing else
// changes.
void OpenCensusManifold(std::string_view name);
void OpenStartCensus(const char* name);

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
// kept folder, no census search and no load.
void ResetCompleteState();

}  // namespace orvex
