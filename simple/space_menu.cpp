/*
 * One table pairs each Space command with its geometry, so the check marks and the command handler
 * cannot disagree.
 */
#include "simple/space_menu.h"

#include "simple/resources.h"
#include "simple/scenery.h"

namespace orvex {

using namespace platform;

namespace {

struct SpaceItem {
  unsigned command;
  GeometryKind kind;
};
constexpr SpaceItem kSpaceItems[3] = {
    {kSimpleSpherical, Spherical}, {kSimpleFlat, Flat}, {kSimpleHyperbolic, Hyperbolic}};

}  // namespace

void SetSpaceCheckMarks(MenuHandle popup) {
  for (const SpaceItem& item : kSpaceItems)
    CheckMenuItem(popup, item.command, kMfByCommand | (item.kind == theGeometry ? kMfChecked : kMfUnchecked));
}

// Choosing the space that is already checked still sends the viewer back to the start and stops
// it.
void HandleSpaceCommand(unsigned command, WindowHandle) {
  for (const SpaceItem& item : kSpaceItems)
    if (command == item.command) SelectSpace(item.kind);
}

}  // namespace orvex
