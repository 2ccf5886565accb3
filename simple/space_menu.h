// The simple edition's own menu handling: the Space popup's check mark and
// its three commands.  Exit, Instructions... and About... are the shell
// core's.
#pragma once

#include "platform/platform.h"

namespace orvex {

// The popup about to open shows the current space checked, the other two
// unchecked; the items of other popups are left alone.
void SetSpaceCheckMarks(platform::MenuHandle popup);
// Space > Spherical, Flat or Hyperbolic: SelectSpace; any other command
// does nothing.
void HandleSpaceCommand(unsigned command, platform::WindowHandle window);

}  // namespace orvex
