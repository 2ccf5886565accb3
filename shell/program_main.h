// The whole of a window program's main(): its command line (--help,
// --version, usage errors, the FILE it opens), the Qt backend and the run
// of its edition.  Each program's main file only names its edition.
#pragma once

#include "command_line/command_line.h"
#include "shell/shell.h"

namespace orvex {

// Returns the exit status: the command line's when it ends the program
// before a window opens, otherwise RunOrvex's.
int OrvexMain(int argc, char** argv, const cli::WindowProgram& program, const Edition& edition);

}  // namespace orvex
