// The shell core of all four programs: the program entry, the flight
// controls every edition shares (the four keys, mouse steering, the capture,
// and in the complete editions the wheel and the middle button), the menu
// commands every edition has (Exit, Instructions..., About...), the simple
// dialog procedure and the frame (AdvanceFrame, then the edition's
// drawing).  Everything else comes from the edition.  Owns theShellEdition.
// The window, the loop, shut-down and the messages every program handles
// alike are platform/program.h's; the complete editions' commands and
// dialogs are shell/complete.h's.
//
// How a new edition plugs in
// --------------------------
// A program is an Edition value and a main() that picks the backend and
// calls RunOrvex(edition, file).  The value is one aggregate of its parts:
//   * core: the differences below the shell (geometry/edition.h):
//     kOpenGLEdition or kDirect3DEdition;
//   * window: title, class style, placement (platform::kSquareAt16 for the
//     complete editions, platform::kClient400AtDefault for the simple
//     ones), icon and menu (the cursor is the shared "OrvexCursor");
//   * commands: the ids of Exit, Instructions and About and the two dialog
//     templates, which the core handles; the popup check marks, every other
//     menu command, and (complete editions) the file named on the command
//     line (OpenStartFile); whether the wheel and the middle button fly;
//   * scene: create and destroy (theEarth, or the scenery objects; a
//     complete edition also saves the start directory and connects the
//     viewer to the space: ConnectViewerToSpace);
//   * graphics: init and shutDown (the GL editions call
//     platform::InitMainWindowGL / ReleaseMainWindowGL first; the Direct3D
//     ones make their device and call platform::ReinitGraphics from their
//     RecoverDevice), resize (projections, viewport or context size), draw,
//     and (complete editions) picture, the frame read back for File > Save
//     Picture... (shell/save_picture.h).
// The window and commands parts are shared by edition family:
// CompleteWindow and CompleteCommands (shell/complete.h), SimpleWindow and
// SimpleCommands (simple/shell.h); an edition adds its core, its scene and
// its graphics.  The Direct3D complete edition handles Fog Color... before
// handing the rest to HandleCompleteCommand, and its frame-rate read-out
// follows core.frameRateInTitle.  See shell/complete_gl.cpp for a whole
// edition.
#pragma once

#include <cstdint>

#include "files/png_file.h"
#include "geometry/edition.h"
#include "platform/program.h"
#include "platform/resources.h"
#include "shell/settings.h"

namespace orvex {

// The window an edition opens.
struct EditionWindow {
  const char* title;  // also put back when the frame-rate read-out goes off
  unsigned classStyle;
  platform::WindowPlacement placement;
  const platform::Icon& (*icon)();
  const platform::MenuTemplate& (*menu)();
};

// The menu commands and the flight controls: what the core does for every
// edition (by the edition's ids) and the edition's own menu handlers.
struct EditionCommands {
  unsigned exit;
  unsigned instructions;
  unsigned about;
  const platform::DialogTemplate& (*instructionsDialog)();
  const platform::DialogTemplate& (*aboutDialog)();
  void (*setCheckMarks)(platform::MenuHandle popup);
  void (*command)(unsigned command, platform::WindowHandle window);  // every other command
  void (*openStartFile)(const char* path);              // a file named on the command line; may be null
  bool wheelAndMiddleButton;                            // the complete editions fly with them too
  void (*everyFrame)() = nullptr;                       // before each frame's step (a background load's look)
  void (*openStartCensus)(const char* name) = nullptr;  // --census NAME on the command line; may be null
};

// The scene: made before the window, deleted after it is gone.
struct SceneHandlers {
  bool (*create)();   // false: the program ends quietly, no window made
  void (*destroy)();  // safe after a failed create
};

// The graphics on the window.
struct GraphicsHandlers {
  bool (*init)(platform::GraphicsStart start);
  void (*shutDown)();
  void (*resize)(int width, int height);
  void (*draw)();
  // The frame as draw makes it, without what is drawn over it (the hint,
  // a read-out), read back instead of shown; empty when none could be
  // made.  Null in the editions that save no pictures.
  Picture (*picture)() = nullptr;
};

// What an edition keeps between runs (shell/settings.h), when the run has
// a settings file: apply gets the file's values once the scene is made,
// before the window; collect puts the current ones into what is written
// when the loop has ended.  Without them nothing is read or written.
struct SettingsHandlers {
  void (*apply)(const Settings& settings) = nullptr;
  void (*collect)(Settings& settings) = nullptr;
};

// An edition: every handler but commands.openStartFile and the settings
// must be given.
struct Edition {
  CoreEdition core;
  EditionWindow window;
  EditionCommands commands;
  SceneHandlers scene;
  GraphicsHandlers graphics;
  SettingsHandlers settings{};
};

// The edition being run (null outside RunOrvex).
extern const Edition* theShellEdition;

inline constexpr char kWindowClassName[] = "Orvex Window Class";

// The whole run: the edition chosen (UseEdition), createScene, the kept
// settings applied (theSettingsPath, when the edition keeps any: the
// window's place and size too), the window, graphics, startFile or the
// census manifold startCensus (when given and the edition opens files), the main loop, the settings written,
// then graphics released, the window destroyed and deleteScene. Returns the exit code, always 0.
int RunOrvex(const Edition& edition, const char* startFile = nullptr, const char* startCensus = nullptr);

// One menu command: Exit, Instructions and About here, anything else to the
// edition.
void HandleMenuCommand(unsigned command, platform::WindowHandle window);
// The flight messages every edition handles (keys, mouse, capture; the
// wheel and middle button where the edition flies with them), the menu
// command and the popup about to open.  False for any other message.
bool HandleShellMessage(platform::WindowHandle window, platform::Message message, platform::WParam wParam,
                        platform::LParam lParam);
// The Instructions and About boxes: OK (or Enter) closes; nothing else.
std::intptr_t SimpleDialogProc(platform::WindowHandle dialog, platform::Message message,
                               platform::WParam wParam, platform::LParam lParam);

// Back to the state before start-up (for tests): no edition, no settings
// file, and the program skeleton's state (platform::ResetProgramState).
void ResetShellState();

}  // namespace orvex
