#include "simple/shell.h"

#include "simple/resources.h"
#include "simple/scenery.h"
#include "simple/space_menu.h"

namespace orvex {

Edition SimpleEditionBase() {
  Edition edition{};
  edition.placement = platform::kClient400AtDefault;
  edition.icon = OrvexSimpleIcon;
  edition.menu = SimpleMenu;
  edition.exitCommand = kSimpleExit;
  edition.instructionsCommand = kSimpleInstructions;
  edition.aboutCommand = kSimpleAbout;
  edition.instructionsDialog = SimpleInstructionsDialog;
  edition.aboutDialog = SimpleAboutDialog;
  edition.wheelAndMiddleButton = false;  // the wheel and the middle button do nothing
  edition.deleteScene = DeleteSceneryObjects;
  edition.setCheckMarks = SetSpaceCheckMarks;
  edition.command = HandleSpaceCommand;
  return edition;
}

}  // namespace orvex
