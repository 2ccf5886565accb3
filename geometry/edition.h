// The ways the four programs differ below the shell, as one value that every
// layer reads through theEdition: the readers' form of the file matrices,
// the placement form, the projection constants, the precision of the beam
// corners and where the frame-rate read-out goes.  Owns theEdition.
//
// A program chooses its edition once, at entry (UseEdition); nothing resets
// it behind the caller's back, so a test that chose the Direct3D edition
// keeps it until it chooses another.  The shell's part of an edition (its
// window, menus, dialogs and handlers) lives in shell/shell.h.
#pragma once

namespace orvex {

// How thePlacement is kept (viewer/navigation.h explains the two forms).
enum class PlacementForm { WorldToEye, EyeToWorld };

// The arithmetic of the beam corners (space/beams.h).
enum class BeamPrecision { Double, Single };

// The constants that differ between the graphics libraries' depth ranges
// and eye directions (viewer/projection.h); everything else is shared.
struct ProjectionValues {
  float m22, m23, m32;     // every matrix
  float front22, front32;  // pass 1
  float back22, back32;    // pass 2, before it is negated
  float eye1Skew;          // +1: eye 1 gets m[2][0] = s/W; -1: -s/W
};
// Depth -1 to 1, eye looking along -z.
inline constexpr ProjectionValues kOpenGLProjection{0.0f, -1.0f, -0.01f, 0.5f, -0.005f, -0.5f, -0.005f, 1.0f};
// Depth 0 to 1, eye looking along +z.
inline constexpr ProjectionValues kDirect3DProjection{0.5f,     1.0f,  -0.005f,  0.25f,
                                                      -0.0025f, 0.75f, -0.0025f, -1.0f};

struct CoreEdition {
  // The readers: conjugate every file matrix by diag(1, 1, -1, 1) (OpenGL
  // editions); sort the elements nearest first (Direct3D edition).
  bool conjugateZ;
  bool sortNearestFirst;
  PlacementForm placementForm;
  ProjectionValues projection;
  BeamPrecision beamPrecision;
  // The frame-rate read-out goes into the window title (else the edition
  // draws it in the picture).
  bool frameRateInTitle;
};
inline constexpr CoreEdition kOpenGLEdition{
    true, false, PlacementForm::WorldToEye, kOpenGLProjection, BeamPrecision::Double, true};
inline constexpr CoreEdition kDirect3DEdition{
    false, true, PlacementForm::EyeToWorld, kDirect3DProjection, BeamPrecision::Single, false};

// The edition in use; never null.  Until a program chooses, the OpenGL one.
extern const CoreEdition* theEdition;
// Makes edition (which must outlive its use) the one every layer reads.
void UseEdition(const CoreEdition& edition);

}  // namespace orvex
