// The built-in spaces and the solids: the spin angle's step and wrap in
// either edition's unit, the placements in each geometry, what choosing a
// space resets, and the projections' aspect.
#include "simple/scenery.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/recording_backend.h"
#include "simple/projection.h"
#include "tests/simple/simple_fixture.h"
#include "viewer/frame.h"
#include "viewer/navigation.h"

namespace orvex::testing {
namespace {

using SimpleSceneryTest = SimpleTest;

double Angle(int object) {
  return static_cast<SpinningSceneryObject&>(*theSceneryObjects[object]).SpinAngle();
}

// Runs updates of the given lengths on both solids, in the edition's unit.
void Turn(std::initializer_list<double> steps) {
  for (double seconds : steps)
    for (auto& object : theSceneryObjects) object->Update(seconds);
}

TEST_F(SimpleSceneryTest, SpinAngleStepsAndWrapsInDegrees) {
  struct Case {
    std::initializer_list<double> steps;
    double angle;
  };
  for (const Case& c : {Case{{0.5}, 22.5}, Case{{350.0 / 45, 1.0}, 35.0},
                        // Exactly 360 stays until the next update takes it past.
                        Case{{8.0}, 360.0}, Case{{8.0, 0.5}, 22.5}, Case{{7.0, 1.0, 0.25}, 11.25}}) {
    Restart(kOpenGLSimple);
    Turn(c.steps);
    EXPECT_DOUBLE_EQ(Angle(0), c.angle);
    EXPECT_EQ(Angle(1), Angle(0)) << "the solids turn in step";
  }
}

TEST_F(SimpleSceneryTest, SpinAngleStepsAndWrapsInRadians) {
  Restart(kDirect3DSimple, kDirect3DEdition);
  const double quarter = 0.7853981852531433, full = 6.2831854820251465;
  Turn({1.0});
  EXPECT_EQ(Angle(0), quarter);
  EXPECT_EQ(Angle(1), quarter);
  Turn({1, 1, 1, 1, 1, 1, 1});
  EXPECT_EQ(Angle(0), full) << "eight steps reach the full turn, which stays";
  Turn({1.0});
  EXPECT_EQ(Angle(0), quarter);
  EXPECT_EQ(Angle(1), quarter);
}

// The frame step turns the solids once they are made, cube first.
TEST_F(SimpleSceneryTest, FrameStepTurnsBothSolids) {
  backend->tick = 10000;
  AdvanceFrame();  // the first step is capped at 250 ms
  EXPECT_DOUBLE_EQ(Angle(0), 45 * 0.25);
  EXPECT_DOUBLE_EQ(Angle(1), 45 * 0.25);
  DeleteSceneryObjects();
  AdvanceFrame();  // nothing left to turn
  EXPECT_FALSE(theSceneryObjects[0]);
  EXPECT_FALSE(theSceneryObjects[1]);
}

TEST_F(SimpleSceneryTest, ChoosingASpacePlacesTheSolidsAheadAndPutsTheViewerBackAtTheStart) {
  struct Case {
    const SimpleEdition* scenery;
    const CoreEdition* core;
    double ahead;
  };
  for (const Case& c :
       {Case{&kOpenGLSimple, &kOpenGLEdition, -1}, Case{&kDirect3DSimple, &kDirect3DEdition, 1}}) {
    Restart(*c.scenery, *c.core);
    Turn({1.0});
    const double angle = Angle(0);
    for (GeometryKind kind : {Spherical, Hyperbolic, Flat, Flat}) {
      SCOPED_TRACE(::testing::Message() << "ahead " << c.ahead << ", geometry " << kind);
      thePlacement = Translation(0, 0.3, theGeometry);
      theSpeed = 0.5f;
      SelectSpace(kind);
      EXPECT_EQ(theGeometry, kind);
      EXPECT_TRUE(MatrixIsIdentity(thePlacement));
      EXPECT_EQ(theSpeed, 0.0f);
      EXPECT_EQ(MaxDifference(theSceneryObjects[0]->Placement(), Translation(2, c.ahead * 0.2, kind)), 0);
      EXPECT_EQ(MaxDifference(theSceneryObjects[1]->Placement(), Translation(2, c.ahead * 0.4, kind)), 0);
      EXPECT_EQ(Angle(0), angle) << "the spin goes on";
    }
  }
}

// What the placements are, in the three geometries' own terms.
TEST_F(SimpleSceneryTest, TheCubesPlacementIsTheGeometrysTranslation) {
  SelectSpace(Spherical);  // a rotation in the z-w plane
  const Matrix44& cube = theSceneryObjects[0]->Placement();
  EXPECT_FLOAT_EQ(cube[3][2], static_cast<float>(-std::sin(0.2)));
  EXPECT_FLOAT_EQ(cube[3][3], static_cast<float>(std::cos(0.2)));
  EXPECT_FLOAT_EQ(cube[2][3], static_cast<float>(std::sin(0.2)));
  SelectSpace(Flat);  // a shift along z
  EXPECT_EQ(MaxDifference(theSceneryObjects[0]->Placement(),
                          {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, -0.2f, 1}}}),
            0);
  SelectSpace(Hyperbolic);  // a boost
  EXPECT_FLOAT_EQ(theSceneryObjects[0]->Placement()[3][2], static_cast<float>(-std::sinh(0.2)));
  EXPECT_FLOAT_EQ(theSceneryObjects[0]->Placement()[3][3], static_cast<float>(std::cosh(0.2)));
}

TEST_F(SimpleSceneryTest, SizeMessageSetsTheAspectAndKeepsTheBackHemisphereNegated) {
  struct Case {
    const SimpleEdition* edition;
    int width, height;
    float a;
  };
  for (const Case& c : {Case{&kOpenGLSimple, 800, 400, 2}, Case{&kDirect3DSimple, 600, 300, 2},
                        Case{&kOpenGLSimple, 300, 400, 0.75f}}) {
    Restart(*c.edition);
    SetProjectionAspect(c.width, c.height);
    for (int pass = 0; pass < 3; pass++) {
      Matrix44 expected = c.edition->projections[pass];
      expected[1][1] = pass == kBackHemisphere ? -c.a : c.a;
      EXPECT_EQ(MaxDifference(theSimpleProjections[pass], expected), 0) << "pass " << pass;
    }
    // A minimized window has no height: the matrices stay.
    SetProjectionAspect(c.width, 0);
    EXPECT_EQ(theSimpleProjections[kWholeSpace][1][1], c.a);
  }
}

}  // namespace
}  // namespace orvex::testing
