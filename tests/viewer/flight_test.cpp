// Long flights with random steering and speeds (fixed seeds): the viewer
// stays in the domain of a closed space, the placement stays an isometry to
// single-precision rounding, and renormalisation never meets a degenerate
// placement.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "space/space.h"
#include "tests/support/temp_dir.h"
#include "tests/viewer/closed_spaces.h"
#include "tests/viewer/viewer_fixture.h"

namespace orvex::testing {
namespace {

class FlightTest : public ViewerTest {
 protected:
  // One frame of a pilot who now and then changes speed, steers by up to
  // half a window, and whose frames take 0 to 400 ms.
  void RandomFrame(std::mt19937& random, float maxSpeed) {
    std::uniform_int_distribution<int> percent(0, 99), offset(-400, 400), wait(0, 400);
    const int choice = percent(random);
    if (choice < 3)
      IncreaseSpeed();
    else if (choice < 6)
      DecreaseSpeed();
    else if (choice < 10)
      ChangeSpeedByWheel(offset(random) / 4 * 10);
    else if (choice < 11)
      StopMotion();
    if (std::fabs(theSpeed) > maxSpeed) theSpeed = theSpeed > 0 ? maxSpeed : -maxSpeed;
    if (percent(random) < 30) {
      if (!theSteeringFlag) StartMouseSteering(platform::theMainWindow);
      backend->cursorPos = {theSteeringCenter.x + offset(random), theSteeringCenter.y + offset(random)};
      SteerWithMouse(platform::theMainWindow, percent(random) < 20);
    } else if (percent(random) < 5) {
      StopSteering();
    }
    backend->tick += static_cast<std::uint32_t>(wait(random));
    AdvanceFrame();
  }

  // The viewer's position in the world.
  static Matrix44 EyeToWorld() {
    Matrix44 q = thePlacement;
    if (theEdition->placementForm == PlacementForm::WorldToEye) MatrixInverse(q, thePlacement);
    return q;
  }

  // How far the viewer is beyond the domain's faces (0 inside).
  static double BeyondDomain() {
    const Matrix44 q = EyeToWorld();
    double worst = 0;
    const DomainPolyhedron* p = theDirichletDomain->Polyhedron();
    for (const DomainFace* f = p->faceListBegin.next; f != &p->faceListEnd; f = f->next) {
      double side = 0;
      for (int k = 0; k < 4; k++) side += q[3][k] * f->plane[k];
      if (side > worst) worst = side;
    }
    return worst;
  }

  TempDir dir;
};

TEST_F(FlightTest, ALongFlightStaysInTheDomainOfEveryClosedSpace) {
  const float speeds[] = {0.05f, 0.5f, 2.0f};
  int seed = 1;
  for (const ClosedSpace& space : ClosedSpaces())
    for (PlacementForm form : {PlacementForm::WorldToEye, PlacementForm::EyeToWorld}) {
      const bool gl = form == PlacementForm::WorldToEye;
      SCOPED_TRACE(::testing::Message() << space.name << (gl ? ", world to eye" : ", eye to world"));
      Reset(gl ? kOpenGLEdition : kDirect3DEdition);
      LoadSpaceFile(dir.Write("Space.gen", space.generatorFile).c_str());
      ASSERT_EQ(theGeometry, space.geometry);
      if (space.elements) {
        EXPECT_EQ(theNumMatrices, space.elements);
      }
      ASSERT_TRUE(theDirichletDomain && theDirichletDomain->Polyhedron());
      EXPECT_TRUE(backend->boxes.empty());

      std::mt19937 random(seed++);
      int outside = 0, frames = 0, flips = 0;
      double worstDefect = 0;
      for (float maxSpeed : speeds)
        for (int i = 0; i < 1500; i++) {
          const int parity = theViewParity;
          RandomFrame(random, maxSpeed);
          frames++;
          flips += theViewParity != parity;
          const double beyond = BeyondDomain();
          // A viewer beyond two faces at once may need a second frame.
          ASSERT_LE(beyond, maxSpeed * 0.25 + 1e-4) << "frame " << frames;
          outside += beyond > 1e-4;
          worstDefect = std::max(worstDefect, IsometryDefect(thePlacement, theGeometry));
        }
      EXPECT_LT(outside, frames / 100);
      EXPECT_LT(worstDefect, 5e-6);
      EXPECT_EQ(theViewParity, MatrixDeterminant(thePlacement) > 0 ? 0 : 1);
      if (std::string(space.name) == "right-angled dodecahedron" || std::string(space.name) == "glide space")
        EXPECT_GT(flips, 0);
      else
        EXPECT_EQ(flips, 0);
    }
}

// Flying without a domain, as in the simple editions or a space whose domain
// is too big: nothing carries the viewer back, and yet no placement becomes
// degenerate.
TEST_F(FlightTest, ALongFlightWithoutADomainKeepsAnIsometry) {
  int seed = 100;
  for (GeometryKind geometry : {Spherical, Flat, Hyperbolic})
    for (PlacementForm form : {PlacementForm::WorldToEye, PlacementForm::EyeToWorld}) {
      SCOPED_TRACE(::testing::Message() << "geometry " << geometry << " form " << static_cast<int>(form));
      Reset(form == PlacementForm::WorldToEye ? kOpenGLEdition : kDirect3DEdition);
      theGeometry = geometry;
      std::mt19937 random(seed++);
      double worst = 0;
      for (float maxSpeed : {0.05f, 0.5f, 2.0f})
        for (int i = 0; i < 1500; i++) {
          RandomFrame(random, maxSpeed);
          const double w = thePlacement[3][3];
          // Rounding grows with the entries, as w^2 in hyperbolic space.
          const double scale = geometry == Hyperbolic ? w * w : 1.0;
          worst = std::max(worst, IsometryDefect(thePlacement, geometry) / scale);
          if (geometry == Hyperbolic) {
            ASSERT_LT(w, std::cosh(kMaxHyperbolicDistance + 0.5));
          }
        }
      EXPECT_LT(worst, 2e-5);
    }
}

// Straight out at speed 2 for 100 seconds: the viewer stops at the limit,
// turns round and flies back.
TEST_F(FlightTest, HyperbolicFlightStopsAtTheLimitAndComesBack) {
  for (PlacementForm form : {PlacementForm::WorldToEye, PlacementForm::EyeToWorld}) {
    Reset(form == PlacementForm::WorldToEye ? kOpenGLEdition : kDirect3DEdition);
    theGeometry = Hyperbolic;
    theSpeed = 2.0f;
    for (int i = 0; i < 400; i++) {
      backend->tick += 250;
      AdvanceFrame();
    }
    const double far = HyperbolicArccosine(thePlacement[3][3]);
    EXPECT_GT(far, kMaxHyperbolicDistance - 0.5);
    EXPECT_LE(far, kMaxHyperbolicDistance + 1e-3);
    SteerPlacement(0.0f, static_cast<float>(M_PI), 0.0f);
    for (int i = 0; i < 10; i++) {
      backend->tick += 250;
      AdvanceFrame();
    }
    EXPECT_NEAR(HyperbolicArccosine(thePlacement[3][3]), far - 5.0, 0.01);
    EXPECT_LT(IsometryDefect(thePlacement, Hyperbolic), 1e-3);
  }
}

}  // namespace
}  // namespace orvex::testing
