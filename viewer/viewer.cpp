#include "viewer/viewer.h"

#include "space/space.h"
#include "viewer/options.h"

namespace orvex {

void SetViewerEdition(const ViewerEdition& edition) {
  thePlacementForm = edition.placementForm;
  theProjectionValues = edition.projection;
  theFrameRateInTitle = edition.frameRateInTitle;
}

namespace {

void ResetViewerForNewSpace() {
  BuildProjections();
  MatrixIdentity(thePlacement);
  theViewParity = 0;
}

}  // namespace

void ConnectViewerToSpace() { theSpaceEdition.viewerReset = ResetViewerForNewSpace; }

void ResetViewerState() {
  ResetNavigation();
  ResetProjections();
  ResetFrame();
  ResetOptionFlags();
}

}  // namespace orvex
