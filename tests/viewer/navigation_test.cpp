/*
 * Drives the viewer's motion, steering and renormalisation directly, without running frames, and
 * compares the global placement with products of elementary rotations and translations. Points are
 * row vectors, so a placement keeps its translation in row 3, and each motion is multiplied from
 * the right in one placement form and from the left in the other. Steering needs a start, which
 * fixes the centre, before a move can be measured from it. Cursor calls and message boxes go to a
 * recording backend, where the tests read them back. Renormalisation either repairs a drifted
 * placement or, when that is impossible, starts the viewer over.
 */
#include "viewer/navigation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/viewer/viewer_fixture.h"

namespace orvex::testing {
namespace {

using NavigationTest = ViewerTest;

// Forward motion from the identity: the world origin, row 3 of a
// world-to-eye placement, comes towards the viewer (+z) when the speed is
// positive and goes away when it is negative.
struct MotionCase {
  GeometryKind geometry;
  float speed;
  double seconds;
  // Row 3 after the move. In curved space w changes along with z, which keeps the point on its
  // sphere or hyperboloid.
  float expectedZ, expectedW;
};

TEST_F(NavigationTest, MovePlacementTranslatesAlongZByTheSpeedTimesTheTime) {
  const MotionCase cases[] = {
      {Flat, 1.0f, 0.5, 0.5f, 1.0f},
      {Flat, -1.0f, 0.5, -0.5f, 1.0f},
      {Flat, 0.0f, 0.5, 0.0f, 1.0f},
      {Spherical, 0.5f, 1.0, static_cast<float>(std::sin(0.5)), static_cast<float>(std::cos(0.5))},
      {Hyperbolic, -0.5f, 1.0, static_cast<float>(std::sinh(-0.5)), static_cast<float>(std::cosh(0.5))},
  };
  for (const MotionCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "geometry " << c.geometry << " speed " << c.speed);
    // Moves accumulate in the placement, so each case has to start again from the identity.
    MatrixIdentity(thePlacement);
    theGeometry = c.geometry;
    theSpeed = c.speed;
    MovePlacement(c.seconds);
    EXPECT_FLOAT_EQ(thePlacement[3][0], 0.0f);
    EXPECT_FLOAT_EQ(thePlacement[3][1], 0.0f);
    EXPECT_FLOAT_EQ(thePlacement[3][2], c.expectedZ);
    EXPECT_FLOAT_EQ(thePlacement[3][3], c.expectedW);
  }
}

// The comparison is exact: a viewer at rest must gather no rounding error, however many frames go
// by.
TEST_F(NavigationTest, ZeroSpeedLeavesAnyPlacementExactlyAsItWas) {
  for (GeometryKind g : {Spherical, Flat, Hyperbolic}) {
    theGeometry = g;
    thePlacement = Product(Rotation(0, 0.3), Translation(1, 0.7, g));
    const Matrix44 before = thePlacement;
    MovePlacement(0.25);
    EXPECT_EQ(MaxDifference(thePlacement, before), 0.0) << "geometry " << g;
  }
}

// The two forms multiply the same motions from opposite sides.
TEST_F(NavigationTest, WorldToEyeMultipliesFromTheRightEyeToWorldFromTheLeft) {
  theGeometry = Hyperbolic;
  const Matrix44 start = Product(Rotation(1, 0.4), Translation(0, 0.3, Hyperbolic));
  theSpeed = 0.8f;
  const Matrix44 step = Translation(2, 0.8 * 0.1, Hyperbolic);
  // Roll, pitch, yaw from left to right, as the eye-to-world form expects. The other form expects
  // pitch, yaw, roll on the right, so this is not simply that order reversed. Rotations about
  // different axes do not commute, and swapping two factors would fail the tolerance.
  const Matrix44 steer = Product(Product(Rotation(2, 0.05), Rotation(0, 0.1)), Rotation(1, -0.2));

  thePlacement = start;
  MovePlacement(0.1);
  EXPECT_LT(MaxDifference(thePlacement, Product(start, step)), 1e-6);
  thePlacement = start;
  SteerPlacement(0.1f, -0.2f, 0.05f);
  EXPECT_LT(MaxDifference(thePlacement, Product(Product(Product(start, Rotation(0, 0.1)), Rotation(1, -0.2)),
                                                Rotation(2, 0.05))),
            1e-6);

  // Only the form changes here; the geometry and the speed of 0.8 set above still apply, so the
  // step is again 0.08.
  UseEdition(kDirect3DEdition);
  thePlacement = start;
  MovePlacement(0.1);
  EXPECT_LT(MaxDifference(thePlacement, Product(step, start)), 1e-6);
  thePlacement = start;
  SteerPlacement(0.1f, -0.2f, 0.05f);  // pitch, yaw, roll
  EXPECT_LT(MaxDifference(thePlacement, Product(steer, start)), 1e-6);
}

// Three steps up and one down leave two steps of 0.02, or 0.04. A wheel delta of 120 is worth one
// step, so -240 takes those 0.04 away again.
TEST_F(NavigationTest, SpeedInputIsSinglePrecisionWithoutLimits) {
  IncreaseSpeed();
  IncreaseSpeed();
  IncreaseSpeed();
  DecreaseSpeed();
  EXPECT_FLOAT_EQ(theSpeed, 0.04f);
  ChangeSpeedByWheel(-240);
  EXPECT_NEAR(theSpeed, 0.0f, 1e-8);
  ChangeSpeedByWheel(120);
  EXPECT_FLOAT_EQ(theSpeed, kSpeedStep);
  // The wheel term is formed before it is added.
  theSpeed = 1.0f;
  ChangeSpeedByWheel(-240);
  // Written in single precision and in this order because the check below is exact; another
  // grouping could differ in the last bit.
  const float term = -240.0f * 0.02f / 120.0f;
  EXPECT_EQ(theSpeed, 1.0f + term);
  StopMotion();
  EXPECT_EQ(theSpeed, 0.0f);
  // A thousand steps of -0.02 reach -20, so there is no lower limit. The tolerance covers the
  // rounding gathered by repeated addition.
  for (int i = 0; i < 1000; i++) DecreaseSpeed();
  EXPECT_NEAR(theSpeed, -20.0f, 1e-3);
}

class SteeringTest : public ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    // The rectangle is set after the base class's setup so that it is the one the tests see. With
    // these sizes 200 pixels across or 150 pixels down are each a quarter of the window.
    backend->windowRect = {100, 50, 900, 650};  // 800 x 600, centre (500, 350)
  }
};

TEST_F(SteeringTest, StartingCapturesHidesAndPinsTheCursorToTheCentre) {
  StartMouseSteering(platform::theMainWindow);
  EXPECT_EQ(theSteeringCenter, (ScreenPoint{500, 350}));
  EXPECT_EQ(theSteeringFlag, 1);
  // The whole list is compared, so the order counts as well as the calls.
  EXPECT_EQ(backend->cursorCalls,
            (std::vector<std::string>{"SetCapture", "HideCursor", "SetCursorPos 500 350"}));
  EXPECT_EQ(platform::GetCapture(), platform::theMainWindow);
  // Integer division rounds towards zero.
  EXPECT_EQ(StartSteering(platform::Rect{-101, -7, 0, 0}), (ScreenPoint{-50, -3}));
  EXPECT_EQ(StartSteering(platform::Rect{16, 16, 715, 752}), (ScreenPoint{365, 384}));
  StopSteering();
  EXPECT_EQ(theSteeringFlag, 0);
}

TEST_F(SteeringTest, EachMoveTurnsByTheOffsetAsAFractionOfTheWindow) {
  struct Case {
    ScreenPoint cursor;
    bool ctrl;
    bool turns;
    Matrix44 expected;
  };
  // The angle in radians is the offset divided by the window's size in that direction: (700 - 500)
  // / 800 = 0.25 across and (350 - 200) / 600 = 0.25 up. Screen y grows downwards, so a cursor
  // above the centre gives a positive pitch. With Ctrl the horizontal offset rolls the viewer
  // instead of yawing it.
  const Case cases[] = {
      {{500, 350}, false, false, IdentityMatrix()},
      {{500, 350}, true, false, IdentityMatrix()},
      {{700, 350}, true, true, Rotation(2, 0.25)},                                // roll only
      {{700, 350}, false, true, Rotation(1, 0.25)},                               // yaw right
      {{500, 200}, false, true, Rotation(0, 0.25)},                               // up: positive pitch
      {{700, 500}, false, true, Product(Rotation(0, -0.25), Rotation(1, 0.25))},  // pitch, then yaw
      {{1300, 350}, false, true, Rotation(1, 1.0)},  // a window width: one radian
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "cursor " << c.cursor.x << "," << c.cursor.y << " ctrl " << c.ctrl);
    MatrixIdentity(thePlacement);
    StartMouseSteering(platform::theMainWindow);
    // Starting makes cursor calls of its own and moves the cursor to the centre. The record is
    // therefore cleared, and the case's cursor position set, only after it.
    backend->cursorCalls.clear();
    backend->cursorPos = {c.cursor.x, c.cursor.y};
    SteerWithMouse(platform::theMainWindow, c.ctrl);
    EXPECT_LT(MaxDifference(thePlacement, c.expected), 1e-6);
    // The cursor goes back to the centre after every turn.
    EXPECT_EQ(backend->cursorCalls.size(), c.turns ? 1u : 0u);
    EXPECT_EQ(backend->cursorPos, (platform::Point{500, 350}));
  }
}

TEST_F(SteeringTest, NothingTurnsWhileSteeringIsOffOrTheWindowHasNoExtent) {
  backend->cursorPos = {700, 350};
  SteerWithMouse(platform::theMainWindow, false);
  EXPECT_EQ(MatrixIsIdentity(thePlacement), 1);
  EXPECT_TRUE(backend->cursorCalls.empty());
  // Steering is on from here, so the flag no longer explains why nothing turns; only the missing
  // extent does.
  StartSteering(platform::Rect{500, 350, 500, 350});
  // The cursor is still put back, but a window of no width gives no angle.
  EXPECT_TRUE(SteerTowards(ScreenPoint{700, 350}, platform::Rect{500, 350, 500, 350}, false));
  EXPECT_EQ(MatrixIsIdentity(thePlacement), 1);
}

// Exact isometries stay, scaled rows return to unit length, and a drifted
// matrix comes back to an isometry.
TEST_F(NavigationTest, RenormalizeRestoresIsometries) {
  for (GeometryKind g : {Spherical, Flat, Hyperbolic}) {
    SCOPED_TRACE(::testing::Message() << "geometry " << g);
    theGeometry = g;
    const Matrix44 exact[] = {Rotation(0, 0.7), Translation(2, 0.6, g),
                              Product(Product(Rotation(1, 2.0), Translation(0, 1.1, g)), Rotation(2, -0.4))};
    for (const Matrix44& m : exact) {
      thePlacement = m;
      RenormalizePlacement();
      EXPECT_LT(MaxDifference(thePlacement, m), 4e-6);
    }
    // A pure rotation has zeros where w would mix with x, y and z. After repair each row therefore
    // has a plain sum of squares of 1 in all three geometries, hyperbolic included.
    Matrix44 scaled = Rotation(1, 0.9);
    for (auto& row : scaled.m)
      for (float& x : row) x *= 1.01f;
    if (g == Flat) scaled[3][3] = 1.01f;
    thePlacement = scaled;
    RenormalizePlacement();
    for (int i = 0; i < 4; i++) {
      double length = 0;
      for (int k = 0; k < 4; k++) length += double(thePlacement[i][k]) * thePlacement[i][k];
      EXPECT_NEAR(length, 1.0, 1e-6) << "row " << i;
    }
    Matrix44 drifted = exact[2];
    // A fixed pattern of errors from -0.006 to 0.006, the same in every run: entry (0, 0) gets
    // 0.002 * (0 - 3) = -0.006.
    for (int i = 0; i < 4; i++)
      for (int j = 0; j < 4; j++) drifted[i][j] += 0.002f * float((i * 5 + j * 3) % 7 - 3);
    thePlacement = drifted;
    // Each pass works on the result of the one before, as successive frames do; only the placement
    // after the fourth is held to the tolerance.
    for (int k = 0; k < 4; k++) RenormalizePlacement();
    EXPECT_LT(IsometryDefect(thePlacement, g), 1e-5);
  }
}

// A degenerate placement cannot be repaired: the user is told, and the
// viewer starts the space over, stopped, in either placement form.
using DegeneratePlacementTest = ViewerTest;

TEST_F(DegeneratePlacementTest, SaysSoAndPutsTheViewerBackAtTheStartStopped) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    GeometryKind geometry;
    Matrix44 placement;
  };
  // Each placement fails in its own geometry. A zero row has no length to divide by, a NaN spreads
  // through the arithmetic, and a flat w of 0 cannot be scaled to 1. The light-like row (0, 0, 1,
  // 1) is not zero, but its hyperbolic square is 1 - 1 = 0.
  const Case cases[] = {
      {"zero row", Spherical, {{{1, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}},
      {"not a number", Flat, {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, nan, 0}, {0, 0, 0, 1}}}},
      {"flat w of 0", Flat, {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {5, 0, 0, 0}}}},
      {"light-like row", Hyperbolic, {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 1, 1}}}},
  };
  for (const CoreEdition* edition : {&kOpenGLEdition, &kDirect3DEdition})
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      Reset(*edition);
      theGeometry = c.geometry;
      thePlacement = c.placement;
      // Parity and speed start at values other than 0, so the checks below can tell that both were
      // reset.
      theViewParity = 1;
      theSpeed = 0.3f;
      RenormalizePlacement();
      EXPECT_TRUE(MatrixIsIdentity(thePlacement));
      EXPECT_EQ(theViewParity, 0);
      EXPECT_EQ(theSpeed, 0.0f);
      ASSERT_EQ(backend->boxes.size(), 1u);
      EXPECT_EQ(backend->boxes[0].caption, "Renormalization Failure");
      EXPECT_EQ(backend->boxes[0].text, kRenormalizationText);
      // Emptied so that the last check counts only boxes shown after the restart.
      backend->boxes.clear();

      // The next frames fly on from the start without another box.
      theSpeed = 0.1f;
      MovePlacement(0.1);
      RenormalizePlacement();
      EXPECT_LT(IsometryDefect(thePlacement, theGeometry), 1e-6);
      EXPECT_TRUE(backend->boxes.empty());
    }
}

// The viewer is far out and mirror-reversed, so either a move back or a parity change would show.
TEST_F(NavigationTest, WithoutADomainTheReturnDoesNothing) {
  theViewParity = 1;
  thePlacement = Translation(0, 9.0, Flat);
  ReturnIntoDomain();
  EXPECT_EQ(theViewParity, 1);
  EXPECT_EQ(MaxDifference(thePlacement, Translation(0, 9.0, Flat)), 0.0);
}

}  // namespace
}  // namespace orvex::testing
