/*
 * Checks the projection matrices that BuildProjections derives from the client rectangle and the
 * viewing distances, then the text conversions of the distances dialog. The first index of
 * theProjections is the eye (0 the mono view, 1 and 2 the pair), the second the pass (0 the whole
 * depth, 1 the front, 2 the back). Tests change the globals or the backend's rectangle and must
 * call BuildProjections again before reading entries. The expected numbers rest on the start-up
 * width 200, viewer distance 100, eye separation 5 and intrinsic unit 400.
 */
#include "viewer/projection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "tests/viewer/viewer_fixture.h"

namespace orvex::testing {
namespace {

using ProjectionTest = ViewerTest;

TEST_F(ProjectionTest, DefaultsWithASquareWindow) {
  BuildProjections();
  for (int eye = 0; eye < 3; eye++) {
    // The eye separation over the window width, 5 / 200, with opposite signs for the two eyes.
    const float h = eye == 0 ? 0.0f : eye == 1 ? 0.025f : -0.025f;
    const Matrix44& p0 = theProjections[eye][0];
    const Matrix44& p1 = theProjections[eye][1];
    const Matrix44& p2 = theProjections[eye][2];
    SCOPED_TRACE(::testing::Message() << "eye " << eye);
    // Before the eye shift (which in flat space only touches row 3).
    EXPECT_FLOAT_EQ(p0[0][0], 1.0f);
    EXPECT_FLOAT_EQ(p0[1][1], 1.0f);
    EXPECT_FLOAT_EQ(p0[2][0], h);
    EXPECT_EQ(p0[2][2], 0.0f);
    EXPECT_EQ(p0[2][3], -1.0f);
    // Puts the near plane at 0.01: a point there has z = -0.01, so clip z is -0.01, w is 0.01 and
    // the depth is -1.
    EXPECT_EQ(p0[3][2], -0.01f);
    EXPECT_EQ(p0[3][3], 0.0f);
    // The front pass squeezes depth d to (d - 1) / 2, hence (0 + 1) / 2 here, and so keeps to the
    // range -1 to 0.
    EXPECT_EQ(p1[2][2], 0.5f);
    EXPECT_EQ(p1[3][2], -0.005f);
    // The back pass is the front pass negated, with w then added to z to move it to depths 0 to 1:
    // -0.5 + 1 = 0.5 in [2][2].
    EXPECT_FLOAT_EQ(p2[0][0], -1.0f);
    EXPECT_FLOAT_EQ(p2[1][1], -1.0f);
    EXPECT_FLOAT_EQ(p2[2][0], -h);
    EXPECT_EQ(p2[2][2], 0.5f);
    EXPECT_EQ(p2[2][3], 1.0f);
    EXPECT_EQ(p2[3][2], 0.005f);
  }
  // The eye shift: 5 / 400 / 2 = 0.00625 intrinsic units along x.
  EXPECT_FLOAT_EQ(theProjections[1][0][3][0], 0.00625f);
  EXPECT_FLOAT_EQ(theProjections[2][0][3][0], -0.00625f);
  EXPECT_EQ(theProjections[0][0][3][0], 0.0f);
}

TEST_F(ProjectionTest, TheClientRectangleGivesTheHeightAndNoWindowASquare) {
  backend->clientRect = {0, 0, 800, 400};
  BuildProjections();
  // The width setting alone fixes the x scale, 2 * 100 / 200; the rectangle's shape multiplies y
  // by 800 / 400.
  EXPECT_FLOAT_EQ(theProjections[0][0][0][0], 1.0f);
  EXPECT_FLOAT_EQ(theProjections[0][0][1][1], 2.0f);
  platform::theMainWindow = nullptr;
  BuildProjections();
  EXPECT_FLOAT_EQ(theProjections[0][0][1][1], 1.0f);
}

TEST_F(ProjectionTest, Direct3DValues) {
  UseEdition(kDirect3DEdition);
  BuildProjections();
  for (int eye = 0; eye < 3; eye++) {
    // Signs are opposite to OpenGL's because w is now +z, not -z; after the division both shift
    // the picture the same way.
    const float h = eye == 0 ? 0.0f : eye == 1 ? -0.025f : 0.025f;
    SCOPED_TRACE(::testing::Message() << "eye " << eye);
    const Matrix44& p0 = theProjections[eye][0];
    const Matrix44& p1 = theProjections[eye][1];
    const Matrix44& p2 = theProjections[eye][2];
    EXPECT_FLOAT_EQ(p0[2][0], h);
    // Depth runs from 0 here: at z = 0.01, 0.5 * 0.01 - 0.005 = 0.
    EXPECT_EQ(p0[2][2], 0.5f);
    EXPECT_EQ(p0[2][3], 1.0f);
    EXPECT_EQ(p0[3][2], -0.005f);
    EXPECT_EQ(p1[2][2], 0.25f);
    EXPECT_EQ(p1[3][2], -0.0025f);
    // Negated front pass plus half of w: -0.25 - 0.5 = -0.75, which gives depths 0.5 to 1.
    EXPECT_EQ(p2[2][2], -0.75f);
    EXPECT_EQ(p2[2][3], -1.0f);
    EXPECT_EQ(p2[3][2], 0.0025f);
    EXPECT_FLOAT_EQ(p2[0][0], -1.0f);
  }
  EXPECT_FLOAT_EQ(theProjections[1][0][3][0], 0.00625f);
}

// The eye shift is a translation in the space's geometry.
TEST_F(ProjectionTest, AHyperbolicSpaceBoostsTheEyes) {
  BuildProjections();
  // A copy, since the next BuildProjections overwrites the array.
  const Matrix44 flat = theProjections[1][0];
  theGeometry = Hyperbolic;
  BuildProjections();
  const Matrix44& boosted = theProjections[1][0];
  const double d = 0.00625;
  EXPECT_FLOAT_EQ(boosted[0][0], static_cast<float>(std::cosh(d)));
  // The boost multiplies from the left, so row 0 gains sinh(d) times the projection's row 3, whose
  // z entry is -0.01.
  EXPECT_FLOAT_EQ(boosted[0][2], static_cast<float>(std::sinh(d) * -0.01f));
  EXPECT_FLOAT_EQ(boosted[3][0], static_cast<float>(std::sinh(d)));
  EXPECT_NE(flat[0][2], boosted[0][2]);
  Matrix44 mono = theProjections[0][0];
  theGeometry = Flat;
  BuildProjections();
  EXPECT_EQ(MaxDifference(theProjections[0][0], mono), 0.0);  // the mono view has no shift
}

// A minimised window, or distances that divide by zero, keep the matrices
// that cannot be built.
TEST_F(ProjectionTest, NonFiniteResultsKeepThePreviousMatrices) {
  BuildProjections();
  Matrix44 before[3][3];
  std::memcpy(before, theProjections, sizeof before);
  const auto unchanged = [&] { return std::memcmp(before, theProjections, sizeof before) == 0; };

  // The aspect ratio is 0 / 0 here and 300 / 0 below, covering both NaN and infinity.
  backend->clientRect = {0, 0, 0, 0};
  BuildProjections();
  EXPECT_TRUE(unchanged());
  backend->clientRect = {0, 0, 300, 0};
  BuildProjections();
  EXPECT_TRUE(unchanged());
  backend->clientRect = {0, 0, 691, 691};
  theWindowWidth = 0;
  BuildProjections();
  EXPECT_TRUE(unchanged());
  theWindowWidth = 200;
  // Only the eye shift divides by this unit; the mono matrices are rebuilt, but to the same values
  // while the window is square.
  theIntrinsicUnit = 0;
  BuildProjections();
  EXPECT_TRUE(unchanged());
  // A unit of 0 leaves the eyes' matrices alone, but the mono view still
  // follows the window's shape: no stretched picture after a resize.
  backend->clientRect = {0, 0, 800, 400};
  BuildProjections();
  for (int pass = 0; pass < 3; pass++) {
    SCOPED_TRACE(pass);
    EXPECT_FLOAT_EQ(theProjections[0][pass][1][1], pass == 2 ? -2.0f : 2.0f);
    EXPECT_EQ(std::memcmp(before[1], theProjections[1], sizeof before[1]), 0);
    EXPECT_EQ(std::memcmp(before[2], theProjections[2], sizeof before[2]), 0);
  }
  backend->clientRect = {0, 0, 691, 691};
  // Negative distances are accepted: a mirrored picture.
  theIntrinsicUnit = 400;
  theViewerDistance = -100;
  BuildProjections();
  EXPECT_FLOAT_EQ(theProjections[0][0][0][0], -1.0f);
}

TEST(ViewingDistanceFieldTest, TextIsScannedAsOneFloatAndAnythingElseKeepsTheValue) {
  struct Case {
    std::string text;
    float expected;  // with 7 as the previous value
  };
  const Case cases[] = {
      {"12abc", 12.0f},
      {"12.5cm", 12.5f},
      {"  -3e1 ", -30.0f},
      {"0", 0.0f},
      {"35", 35.0f},
      {"abc", 7.0f},
      {"", 7.0f},
      {"   ", 7.0f},
      {"cm 12", 7.0f},
      {"nan", 7.0f},
      {"-inf", 7.0f},
      {"infinity", 7.0f},
      {"1e39", 7.0f},                      // beyond a float
      {std::string(31, ' ') + "5", 7.0f},  // only 31 characters are read
      {std::string(30, ' ') + "5", 5.0f},
      {std::string(200, '9'), std::stof(std::string(31, '9'))},
      {std::string("4\0"
                   "5",
                   3),
       4.0f},
  };
  // The 200 nines tell cutting from overflow: the first 31 fit a float, whereas all of them would
  // overflow and keep 7.
  for (const Case& c : cases)
    EXPECT_EQ(ParseViewingDistance(c.text, 7.0f), c.expected) << '"' << c.text << '"';
}

TEST_F(ProjectionTest, TheDialogShowsAndStoresTheValuesAsDisplayed) {
  EXPECT_EQ(FormatViewingDistance(theViewingDistanceFields[0]), "200");
  EXPECT_EQ(FormatViewingDistance(theViewingDistanceFields[1]), "100");
  EXPECT_EQ(FormatViewingDistance(theViewingDistanceFields[2]), "5.0");
  EXPECT_EQ(FormatViewingDistance(theViewingDistanceFields[3]), "400");
  theWindowWidth = 34.6f;
  // Close to the largest float, so its text needs all 39 digits.
  theIntrinsicUnit = 3.4e38f;
  std::array<std::string, 4> shown;
  for (int i = 0; i < 4; i++) shown[i] = FormatViewingDistance(theViewingDistanceFields[i]);
  EXPECT_EQ(shown[0], "35");
  EXPECT_EQ(shown[3].size(), 39u);
  shown[1] = "word";
  ConfirmViewingDistances(shown);
  // The rounded text is what gets stored, so 34.6 becomes 35, while "word" leaves the viewer
  // distance at 100.
  EXPECT_EQ(theWindowWidth, 35.0f);
  EXPECT_EQ(theViewerDistance, 100.0f);
  EXPECT_EQ(theEyeSeparation, 5.0f);
  // No BuildProjections call comes before this: confirming must rebuild the matrices itself,
  // giving 2 * 100 / 35.
  EXPECT_FLOAT_EQ(theProjections[0][0][0][0], 200.0f / 35.0f);
}

}  // namespace
}  // namespace orvex::testing
