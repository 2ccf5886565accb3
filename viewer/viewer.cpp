/*
 * Resets the viewer by calling on its parts.
 */
#include "viewer/viewer.h"

#include "viewer/options.h"

namespace orvex {

void ResetViewerForNewSpace() {
  BuildProjections();
  MatrixIdentity(thePlacement);
  theViewParity = 0;
}

void ResetViewerState(const CoreEdition& edition) {
  // Must come first, since ResetProjections builds from theEdition's constants.
  UseEdition(edition);
  ResetNavigation();
  ResetProjections();
  ResetFrame();
  ResetOptionFlags();
}

}  // namespace orvex
