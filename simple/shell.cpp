/*
 * Fills the two records both simple programs hand the shell core; the resources go in as
 * functions, so each is built when first asked for, not here.
 */
#include "simple/shell.h"

#include "simple/resources.h"
#include "simple/scenery.h"
#include "simple/space_menu.h"

namespace orvex {

EditionWindow SimpleWindow(const char* title, unsigned classStyle) {
  return {title, classStyle, platform::kClient400AtDefault, OrvexSimpleIcon, SimpleMenu};
}

EditionCommands SimpleCommands() {
  return {kSimpleExit,
          kSimpleInstructions,
          kSimpleAbout,
          SimpleInstructionsDialog,
          SimpleAboutDialog,
          SetSpaceCheckMarks,
          HandleSpaceCommand,
          nullptr,
          false};
}

}  // namespace orvex
