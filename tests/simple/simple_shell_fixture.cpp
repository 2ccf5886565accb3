/*
 * Runs the whole program under test control: the pump hook feeds it one step at a time, then posts
 * the exit command that ends it. Program state is reset on both sides of a test.
 */
#include "tests/simple/simple_shell_fixture.h"

#include "platform/program.h"
#include "simple/resources.h"
#include "simple/scenery.h"
#include "viewer/viewer.h"

namespace orvex::testing {

using namespace platform;

namespace {

void ResetProgram() {
  ResetShellState();
  ResetSimpleState();
  ResetViewerState(kOpenGLEdition);
}

}  // namespace

void SimpleShellTest::SetUp() {
  ASSERT_TRUE(gl_.Ok()) << gl_.Error();
  ResetProgram();
}

void SimpleShellTest::TearDown() { ResetProgram(); }

int SimpleShellTest::Run(const Edition& edition, std::deque<std::function<void()>> steps) {
  backend_->onPump = [&steps](int) {
    // Messages a step has posted are handled before the next step runs.
    if (MessagesPending()) return;
    if (steps.empty()) {
      PostMessage(theMainWindow, Message::Command, kSimpleExit, 0);
      return;
    }
    // Taken off the queue before it runs, so a pump reached from inside the step goes on to the
    // next one.
    auto step = std::move(steps.front());
    steps.pop_front();
    step();
  };
  const int code = RunOrvex(edition);
  // The hook refers to the local steps, so it must not outlive this call.
  backend_->onPump = nullptr;
  return code;
}

void SimpleShellTest::Choose(unsigned command) {
  ASSERT_TRUE(backend_->ChooseMenuItem(theMainWindow, command));
}

std::vector<unsigned> SimpleShellTest::SpaceCheckMarks() {
  std::vector<unsigned> marks;
  for (unsigned id : {kSimpleSpherical, kSimpleFlat, kSimpleHyperbolic})
    marks.push_back(GetMenuState(GetMenu(theMainWindow), id, kMfByCommand));
  return marks;
}

}  // namespace orvex::testing
