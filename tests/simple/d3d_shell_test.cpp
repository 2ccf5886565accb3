// orvex-simple-d3d's whole run through the recording backend, the layer's
// window context drawing into the offscreen GL context: the window, the
// hardware levels tried, the "D3DX Error" box when none is offered, and the
// recovery from a lost device, waiting while another program holds the
// display.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "d3d/d3d.h"
#include "d3d/d3d_testing.h"
#include "platform/program.h"
#include "simple/d3d/renderer.h"
#include "simple/d3d/simple_d3d.h"
#include "simple/scenery.h"
#include "tests/simple/simple_shell_fixture.h"

namespace orvex::testing {
namespace {

using namespace platform;

class SimpleD3DShellTest : public SimpleShellTest {
 protected:
  void TearDown() override {
    d3d::testing::ResetMachine();
    SimpleShellTest::TearDown();
  }
  int Run(std::deque<std::function<void()>> steps) {
    return SimpleShellTest::Run(SimpleD3DEdition(), std::move(steps));
  }
  // The centre of the picture, as the last frame left it.
  std::array<std::uint8_t, 4> Centre() const { return gl_.Pixel(200, 200); }
};

TEST_F(SimpleD3DShellTest, RunOpensTheWindowDrawsTheCubeAndReleasesTheContext) {
  WindowClass windowClass;
  bool contextDuringRun = false;
  std::array<std::uint8_t, 4> centre{};
  const int code = Run({[&] {
                          windowClass = theMainWindow->windowClass;
                          contextDuringRun = theContext != nullptr;
                        },
                        [&] { centre = Centre(); }});
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(backend_->boxes.empty());
  ASSERT_EQ(backend_->windows.size(), 1u);
  EXPECT_EQ(backend_->windows[0].title, "Sample Code (Direct3D)");
  EXPECT_EQ(backend_->windows[0].x, kUseDefault);
  EXPECT_EQ(windowClass.style, unsigned{kCsHRedraw | kCsVRedraw});
  EXPECT_EQ(windowClass.icon->name, "OrvexSimpleIcon");
  EXPECT_TRUE(contextDuringRun);
  EXPECT_EQ(centre, (std::array<std::uint8_t, 4>{255, 0, 0, 255}));  // the red face straight ahead
  EXPECT_EQ(theContext, nullptr);
  EXPECT_FALSE(theSceneryObjects[0]);
}

// No hardware level offered: one box with the third level's code, no frame,
// code 0.
TEST_F(SimpleD3DShellTest, NoLevelShowsTheD3DXErrorAndEndsQuietly) {
  d3d::testing::PretendMachineLevels(0);
  int steps = 0;
  EXPECT_EQ(Run({[&] { steps++; }}), 0);
  EXPECT_EQ(steps, 0);
  ASSERT_EQ(backend_->boxes.size(), 1u);
  EXPECT_EQ(backend_->boxes[0].caption, "D3DX Error");
  EXPECT_EQ(backend_->boxes[0].text, "D3DXERR_NODIRECT3DDEVICEAVAILABLE");
  EXPECT_EQ(theContext, nullptr);
}

// A context lost under the program: the frame fails quietly, the program
// waits in 500 ms sleeps while another program holds the display, makes the
// context anew and draws on.
TEST_F(SimpleD3DShellTest, ALostDeviceIsRebuiltAfterTheDisplayIsFree) {
  d3d::ID3DXContext* before = nullptr;
  std::array<std::uint8_t, 4> centre{};
  std::vector<std::uint32_t> sleepsAtLoss;
  long madeAtLoss = 0;
  auto made = [this] {
    return std::count(backend_->glCalls.begin(), backend_->glCalls.end(), "wglCreateContext");
  };
  Run({[&] {
         before = theContext;
         madeAtLoss = made();
         sleepsAtLoss = backend_->sleeps;
         d3d::testing::HoldDisplayElsewhere(2);
         d3d::testing::LoseAllContexts();
       },
       [] {}, [&] { centre = Centre(); }});
  EXPECT_TRUE(backend_->boxes.empty()) << backend_->boxes[0].caption;
  const std::vector<std::uint32_t> sleeps(backend_->sleeps.begin() + static_cast<long>(sleepsAtLoss.size()),
                                          backend_->sleeps.end());
  EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 500u), 2);
  // Made anew once, level by level as at start-up, and drawing again.
  EXPECT_EQ(made(), 2 * madeAtLoss);
  EXPECT_EQ(centre, (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
  EXPECT_NE(before, nullptr);
}

}  // namespace
}  // namespace orvex::testing
