// What every viewer test starts from: a recording backend, the viewer and
// the space at their start-up state, and a window to give titles to.
#pragma once

#include <gtest/gtest.h>

#include "geometry/matrix.h"
#include "platform/recording_backend.h"
#include "space/space.h"
#include "viewer/viewer.h"

namespace orvex::testing {

class ViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::theMainWindow = platform::RecordingBackend::FakeWindow();
    Reset();
  }
  void TearDown() override {
    Reset();
    theViewerReset = nullptr;
    theDomainStep = {};
    platform::theMainWindow = nullptr;
  }
  // Everything back to its start-up state in the given edition, the viewer
  // linked to the space as the complete shells link it.
  static void Reset(const CoreEdition& edition = kOpenGLEdition) {
    FreeSpace();
    ResetViewerState(edition);
    theViewerReset = ResetViewerForNewSpace;
    theDomainStep = {[] { return theDirichletDomain != nullptr; },
                     [](Matrix44& position) { theDirichletDomain->KeepInDomain(position); }};
  }

  platform::ScopedRecordingBackend backend;
};

// Largest entry difference.
inline double MaxDifference(const Matrix44& a, const Matrix44& b) {
  double worst = 0;
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) {
      const double d = std::abs(static_cast<double>(a[i][j]) - b[i][j]);
      worst = d > worst || d != d ? d : worst;
    }
  return worst;
}

inline Matrix44 Product(const Matrix44& a, const Matrix44& b) {
  Matrix44 r;
  MatrixProduct(r, a, b);
  return r;
}
inline Matrix44 Rotation(int axis, double angle) {
  Matrix44 r;
  MatrixRotation(r, axis, angle);
  return r;
}
inline Matrix44 Translation(int axis, double distance, GeometryKind geometry) {
  Matrix44 r;
  MatrixTranslation(r, axis, distance, geometry);
  return r;
}

// How far m is from an isometry of the geometry: the largest entry of
// M J M^T - J, with J the geometry's form (translation part ignored in flat
// space, as renormalisation does).
double IsometryDefect(const Matrix44& m, GeometryKind geometry);

}  // namespace orvex::testing
