// The viewer as a whole: what a new space does to it, and the one reset of
// all its state.
#pragma once

#include "geometry/edition.h"
#include "viewer/frame.h"
#include "viewer/navigation.h"
#include "viewer/projection.h"

namespace orvex {

// What a newly installed space does to the viewer: the projections rebuilt
// for its geometry and the viewer back at the origin (the speed stays).  The
// complete shells hand it to the space model (theViewerReset).
void ResetViewerForNewSpace();

// Makes edition the one in use and puts everything the viewer owns back to
// its start-up state in it, the option flags included (for tests).
void ResetViewerState(const CoreEdition& edition);

}  // namespace orvex
