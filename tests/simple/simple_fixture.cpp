/*
 * Brings the viewer and scenery globals to a known start before each test and clears them
 * afterwards. The matrix helpers return their results by value, so tests can nest them in
 * expressions.
 */
#include "tests/simple/simple_fixture.h"

#include <cmath>

#include "platform/program.h"
#include "simple/scenery.h"
#include "viewer/viewer.h"

namespace orvex::testing {

void SimpleTest::SetUp() {
  platform::theMainWindow = platform::RecordingBackend::FakeWindow();
  Restart(kOpenGLSimple);
}

void SimpleTest::TearDown() {
  ResetSimpleState();
  ResetViewerState(kOpenGLEdition);
  platform::ResetProgramState();
}

void SimpleTest::Restart(const SimpleEdition& scenery, const CoreEdition& core) {
  // Old state goes first, so a test can restart midway. The edition must be set before the solids
  // are created from it.
  ResetSimpleState();
  ResetViewerState(core);
  SetSimpleEdition(scenery);
  // A failure here leaves only this function; the calling test runs on.
  ASSERT_TRUE(CreateSceneryObjects());
}

Matrix44 Translation(int axis, double distance, GeometryKind geometry) {
  Matrix44 m;
  MatrixTranslation(m, axis, distance, geometry);
  return m;
}

Matrix44 Rotation(int axis, double angle) {
  Matrix44 m;
  MatrixRotation(m, axis, angle);
  return m;
}

Matrix44 Product(const Matrix44& a, const Matrix44& b) {
  Matrix44 m;
  MatrixProduct(m, a, b);
  return m;
}

double MaxDifference(const Matrix44& a, const Matrix44& b) {
  double worst = 0;
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) worst = std::fmax(worst, std::abs(static_cast<double>(a[i][j]) - b[i][j]));
  return worst;
}

}  // namespace orvex::testing
