#include "viewer/frame.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/viewer/viewer_fixture.h"
#include "viewer/options.h"

namespace orvex::testing {
namespace {

class RecordingTurner : public TurningObject {
 public:
  void Update(double seconds) override { steps.push_back(seconds); }
  std::vector<double> steps;
};

// A step from a previous tick: the clock is set, a frame is run once to
// fix the previous tick, and the record cleared.
class FrameTest : public ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    SetTurningObjects({&turner});
  }
  void StartAt(std::uint32_t tick) {
    backend->tick = tick - 300;
    AdvanceFrame();  // previous tick := tick - 300
    backend->tick = tick;
    AdvanceFrame();  // previous tick := tick
    backend->titles.clear();
    backend->sleeps.clear();
    turner.steps.clear();
  }
  RecordingTurner turner;
};

TEST_F(FrameTest, ReadOutShowsTheTimeBeforeThePacingSleep) {
  theFrameRateFlag = 1;
  StartAt(1000);
  backend->tick = 1010;
  AdvanceFrame();
  ASSERT_EQ(backend->titles.size(), 1u);
  EXPECT_EQ(backend->titles[0], " 10 milliseconds per frame  =  100 frames per second");
  EXPECT_EQ(backend->sleeps, std::vector<std::uint32_t>{25});
  EXPECT_EQ(turner.steps, std::vector<double>{0.035});
  // Two steps within one clock tick.
  AdvanceFrame();
  EXPECT_EQ(backend->titles.back(), "  0 milliseconds per frame  =    0 frames per second");
  EXPECT_EQ(FrameRateText(1234), "1234 milliseconds per frame  =    0 frames per second");
}

TEST_F(FrameTest, NoReadOutWhenTheFlagIsOffOrTheEditionDrawsItItself) {
  StartAt(1000);
  backend->tick = 1100;
  AdvanceFrame();
  theFrameRateFlag = 1;
  UseEdition(kDirect3DEdition);  // draws its read-out in the picture
  backend->tick = 1200;
  AdvanceFrame();
  EXPECT_TRUE(backend->titles.empty());
}

TEST_F(FrameTest, StepsAreCappedAndPacedAndTheTickWrapsAround) {
  struct Case {
    const char* what;
    std::uint32_t from, to;
    std::vector<std::uint32_t> sleeps;
    double seconds;
  };
  const Case cases[] = {
      {"a 2 second stall", 5000, 7000, {}, 0.25},
      {"just over the floor", 5000, 5036, {}, 0.036},
      {"at the cap", 5000, 5250, {}, 0.25},
      {"over the wrap", 0xFFFFFFF0u, 0x00000010u, {3}, 0.035},
      {"long step over the wrap", 0xFFFFFF00u, 0x00000100u, {}, 0.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartAt(c.from);
    backend->tick = c.to;
    AdvanceFrame();
    EXPECT_EQ(backend->sleeps, c.sleeps);
    ASSERT_EQ(turner.steps.size(), 1u);
    EXPECT_DOUBLE_EQ(turner.steps[0], c.seconds);
  }
}

TEST_F(FrameTest, TheFirstStepIsCappedAndSleepsAtMostTheFloor) {
  for (std::uint32_t clock : {0u, 20u, 250u, 100000u}) {
    ResetFrame();
    SetTurningObjects({&turner});
    turner.steps.clear();
    backend->sleeps.clear();
    backend->tick = clock;
    AdvanceFrame();
    ASSERT_EQ(turner.steps.size(), 1u);
    EXPECT_LE(turner.steps[0], 0.25);
    if (clock >= 250) {
      EXPECT_EQ(turner.steps[0], 0.25);
    }
    for (auto s : backend->sleeps) EXPECT_LE(s, 35u);
  }
}

// The speed moves the viewer by the capped step; with speed 0 and no space
// the placement is only renormalised and the objects still turn.
TEST_F(FrameTest, TheViewerMovesByTheStepAndObjectsTurnInOrder) {
  RecordingTurner second;
  StartAt(1000);
  SetTurningObjects({&turner, nullptr, &second});
  theSpeed = 2.0f;
  backend->tick = 3000;
  AdvanceFrame();
  EXPECT_FLOAT_EQ(thePlacement[3][2], 0.5f);
  EXPECT_EQ(second.steps, std::vector<double>{0.25});
  theSpeed = 0;
  const Matrix44 before = thePlacement;
  backend->tick = 3100;
  AdvanceFrame();
  EXPECT_LT(MaxDifference(before, thePlacement), 1e-7);
  EXPECT_EQ(turner.steps, (std::vector<double>{0.25, 0.1}));
  EXPECT_EQ(second.steps, turner.steps);
}

}  // namespace
}  // namespace orvex::testing
