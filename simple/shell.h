// What both simple programs hand the shell core besides their graphics:
// the window (400 x 400 at the platform's default position), the icon, the
// menu with its Space popup, the Instructions and About boxes, the Space
// commands and their check mark, and the scene's deletion.  Each program
// adds its own graphics handlers and title (simple/gl, simple/d3d).
#pragma once

#include "shell/shell.h"

namespace orvex {

// Everything but core, windowTitle, classStyle, createScene (which chooses
// the scenery's edition), initGraphics, shutDownGraphics, resize and draw.
Edition SimpleEditionBase();

}  // namespace orvex
