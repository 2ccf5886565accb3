// What the simple edition's tests start from: a recording backend with a
// window, the viewer and the scene at their start-up state (flat space, the
// solids made and placed), and the edition chosen by the test.
#pragma once

#include <gtest/gtest.h>

#include "geometry/matrix.h"
#include "platform/recording_backend.h"
#include "simple/edition.h"

namespace orvex::testing {

class SimpleTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Starts again with the other edition's values.
  static void UseEdition(const SimpleEdition& edition);

  platform::ScopedRecordingBackend backend;
};

Matrix44 Translation(int axis, double distance, GeometryKind geometry);
Matrix44 Rotation(int axis, double angle);
Matrix44 Product(const Matrix44& a, const Matrix44& b);
double MaxDifference(const Matrix44& a, const Matrix44& b);

}  // namespace orvex::testing
