// What the simple edition's tests start from: a recording backend with a
// window, the viewer and the scene at their start-up state (flat space, the
// solids made and placed), and the edition chosen by the test.
#pragma once

#include <gtest/gtest.h>

#include "geometry/edition.h"
#include "geometry/matrix.h"
#include "platform/recording_backend.h"
#include "simple/edition.h"

namespace orvex::testing {

class SimpleTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Starts again in an edition: the scenery's values and the core's (the
  // placement form above all).
  static void Restart(const SimpleEdition& scenery, const CoreEdition& core = kOpenGLEdition);

  platform::ScopedRecordingBackend backend;
};

Matrix44 Translation(int axis, double distance, GeometryKind geometry);
Matrix44 Rotation(int axis, double angle);
Matrix44 Product(const Matrix44& a, const Matrix44& b);
double MaxDifference(const Matrix44& a, const Matrix44& b);

}  // namespace orvex::testing
