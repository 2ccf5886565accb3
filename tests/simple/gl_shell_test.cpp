// orvex-simple-gl's whole run through the recording backend, with a real
// offscreen GL context current: the window, the scene's life, the Space
// menu and its check mark, the keys (and the wheel and middle button doing
// nothing), the size message, the boxes and a failing graphics start.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/program.h"
#include "simple/gl/simple_gl.h"
#include "simple/projection.h"
#include "simple/resources.h"
#include "simple/scenery.h"
#include "tests/simple/simple_shell_fixture.h"
#include "tests/support/shell_checks.h"
#include "viewer/navigation.h"

namespace orvex::testing {
namespace {

using namespace platform;

// The OpenGL edition's run.
class SimpleGLShellTest : public SimpleShellTest {
 protected:
  int Run(std::deque<std::function<void()>> steps) {
    return SimpleShellTest::Run(SimpleGLEdition(), std::move(steps));
  }
};

TEST_F(SimpleGLShellTest, RunOpensTheWindowWithTheSceneAndReleasesEverything) {
  WindowClass windowClass;
  bool scenePlaced = false;
  std::array<std::uint8_t, 4> centre{}, corner{};
  const int code = Run({[&] {
                          windowClass = theMainWindow->windowClass;
                          scenePlaced = theSceneryObjects[0] && theSceneryObjects[1] &&
                                        theSceneryObjects[0]->Placement()[3][2] == -0.2f;
                        },
                        [&] {
                          centre = gl_.Pixel(200, 200);
                          corner = gl_.Pixel(0, 0);
                        }});
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(backend_->boxes.empty());
  ASSERT_EQ(backend_->windows.size(), 1u);
  const RecordedWindow& window = backend_->windows[0];
  EXPECT_EQ(window.title, "Sample Code (OpenGL)");
  ExpectClient400AtDefault(window);
  EXPECT_EQ(windowClass.style, unsigned{kCsOwnDC | kCsHRedraw | kCsVRedraw});
  EXPECT_EQ(windowClass.icon->name, "OrvexSimpleIcon");
  EXPECT_EQ(windowClass.menu->name, "OrvexMenu");
  EXPECT_TRUE(scenePlaced);
  // Frames were drawn: the cube in the middle on light grey.
  const std::array<std::uint8_t, 4> grey{191, 191, 191, 0};
  EXPECT_NE(centre, grey);
  EXPECT_EQ(corner, grey);
  // Everything the run made is gone.
  EXPECT_EQ(backend_->glCalls.back(), "ReleaseDC");
  EXPECT_EQ(theMainWindow, nullptr);
  EXPECT_FALSE(theSceneryObjects[0]);
  EXPECT_FALSE(theSceneryObjects[1]);
}

TEST_F(SimpleGLShellTest, SpaceCommandsMoveTheCheckMarkAndPutTheViewerBackStopped) {
  std::vector<std::vector<unsigned>> marks;
  std::vector<GeometryKind> kinds;
  auto chooseWhileFlying = [&](unsigned command) {
    return [&, command] {
      theSpeed = 0.3f;
      SteerPlacement(0.1f, 0.2f, 0);
      Choose(command);
    };
  };
  auto record = [&] {
    backend_->OpenPopup(theMainWindow, 1);  // Space
    marks.push_back(SpaceCheckMarks());
    kinds.push_back(theGeometry);
    EXPECT_TRUE(MatrixIsIdentity(thePlacement));
    EXPECT_EQ(theSpeed, 0.0f);
  };
  Run({[&] {
         backend_->OpenPopup(theMainWindow, 1);
         marks.push_back(SpaceCheckMarks());
       },
       chooseWhileFlying(kSimpleHyperbolic), record, chooseWhileFlying(kSimpleSpherical), record,
       chooseWhileFlying(kSimpleFlat), record, chooseWhileFlying(kSimpleFlat), record});
  const unsigned on = kMfChecked, off = kMfUnchecked;
  ASSERT_EQ(marks.size(), 5u);
  EXPECT_EQ(marks[0], (std::vector<unsigned>{off, on, off}));  // Flat at the start
  EXPECT_EQ(marks[1], (std::vector<unsigned>{off, off, on}));
  EXPECT_EQ(marks[2], (std::vector<unsigned>{on, off, off}));
  EXPECT_EQ(marks[3], (std::vector<unsigned>{off, on, off}));
  EXPECT_EQ(marks[4], (std::vector<unsigned>{off, on, off}));
  EXPECT_EQ(kinds, (std::vector<GeometryKind>{Hyperbolic, Spherical, Flat, Flat}));
}

TEST_F(SimpleGLShellTest, KeysSetTheSpeedAndTheWheelAndMiddleButtonDoNothing) {
  std::vector<float> speeds;
  auto note = [&] { speeds.push_back(theSpeed); };
  Run({[&] {
         backend_->PostKey(theMainWindow, kKeyUp);
         backend_->PostKey(theMainWindow, kKeyUp);
       },
       [&] {
         note();
         backend_->PostWheel(theMainWindow, 240);
         backend_->PostMouseButton(theMainWindow, Message::MButtonDown, 300, 300);
       },
       [&] {
         note();
         backend_->PostKey(theMainWindow, kKeyDown);
       },
       [&] {
         note();
         backend_->PostKey(theMainWindow, kKeySpace);
       },
       note});
  EXPECT_EQ(speeds, (std::vector<float>{0.04f, 0.04f, 0.04f - 0.02f, 0.0f}));
}

// Resizing to 800 x 400: the viewport follows and the three projections
// get the window's shape, the back hemisphere's negated.
TEST_F(SimpleGLShellTest, SizeMessageSetsTheViewportAndTheAspect) {
  GLint viewport[4] = {};
  Run({[&] { backend_->Resize(theMainWindow, 800, 400); }, [&] { glGetIntegerv(GL_VIEWPORT, viewport); }});
  EXPECT_EQ(viewport[2], 800);
  EXPECT_EQ(viewport[3], 400);
  EXPECT_EQ(theSimpleProjections[kWholeSpace][1][1], 2.0f);
  EXPECT_EQ(theSimpleProjections[kFrontHemisphere][1][1], 2.0f);
  EXPECT_EQ(theSimpleProjections[kBackHemisphere][1][1], -2.0f);
}

TEST_F(SimpleGLShellTest, InstructionsAndAboutCloseOnlyWithOk) {
  const auto openBoxes = [&] {
    Run({[&] {
      Choose(kSimpleInstructions);
      Choose(kSimpleAbout);
    }});
  };
  ExpectBoxesCloseOnlyWithOk(*backend_, openBoxes, {"Orvex - Simple Version", "Orvex - Simple"});
}

// A graphics start that fails shows its one box and ends the program
// quietly with code 0, the scene deleted.
TEST_F(SimpleGLShellTest, FailingPixelFormatShowsOneBoxAndEndsWithCodeZero) {
  backend_->failing.insert("SetPixelFormat");
  int steps = 0;
  const int code = Run({[&] { steps++; }});
  EXPECT_EQ(code, 0);
  EXPECT_EQ(steps, 0);
  ASSERT_EQ(backend_->boxes.size(), 1u);
  EXPECT_EQ(backend_->boxes[0].caption, "SetPixelFormat() failed");
  EXPECT_EQ(backend_->glCalls.back(), "ReleaseDC");
  EXPECT_FALSE(theSceneryObjects[0]);
}

}  // namespace
}  // namespace orvex::testing
