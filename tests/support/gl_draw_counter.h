// Counts the draw calls a program makes to the graphics library: linked
// into a test program, it stands in front of the library's glBegin,
// glDrawArrays, glDrawElements, glCallList and glCallLists, counts each
// call and passes it on.
#pragma once

namespace orvex::testing {

// Draw calls since the program started.
int GLDrawCalls();

}  // namespace orvex::testing
