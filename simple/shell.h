// What both simple programs hand the shell core besides their graphics:
// the window (400 x 400 at the platform's default position), the icon, the
// menu with its Space popup, the Instructions and About boxes, the Space
// commands and their check mark.  Each program adds its own title, class
// style, scene creation (which chooses the scenery's edition) and graphics
// handlers (simple/gl, simple/d3d); the scene's deletion is
// DeleteSceneryObjects.
#pragma once

#include "shell/shell.h"

namespace orvex {

// The window: 400 x 400 at the default position, the icon and the menu,
// with the program's title and class style.
EditionWindow SimpleWindow(const char* title, unsigned classStyle);
// The commands: Exit, Instructions, About and the Space popup; no start
// file, and the wheel and the middle button do nothing.
EditionCommands SimpleCommands();

}  // namespace orvex
