// The viewer as a whole: how an edition sets it up, its link to the space
// state, and the one reset of all its state.
#pragma once

#include "viewer/frame.h"
#include "viewer/navigation.h"
#include "viewer/projection.h"

namespace orvex {

// The ways the editions' viewers differ.
struct ViewerEdition {
  PlacementForm placementForm;
  ProjectionValues projection;
  bool frameRateInTitle;
};
inline constexpr ViewerEdition kOpenGLViewer{PlacementForm::WorldToEye, kOpenGLProjection, true};
inline constexpr ViewerEdition kDirect3DViewer{PlacementForm::EyeToWorld, kDirect3DProjection, false};

void SetViewerEdition(const ViewerEdition& edition);

// Makes InstallSpace rebuild the projections and put the viewer back at
// the origin (the speed stays).
void ConnectViewerToSpace();

// Everything the viewer owns back to its start-up state, the OpenGL
// edition and the option flags included (for tests).
void ResetViewerState();

}  // namespace orvex
