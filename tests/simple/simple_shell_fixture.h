// What the simple programs' whole-run tests share: the recording backend, a
// real offscreen GL context kept current (the OpenGL edition draws into it,
// the Direct3D layer's window context too), the program's state reset on
// the way in and out, and a run driven step by step.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <vector>

#include "platform/recording_backend.h"
#include "shell/shell.h"
#include "tests/support/egl_context.h"

namespace orvex::testing {

class SimpleShellTest : public ::testing::Test {
 protected:
  // As large as the window's client area, which the Direct3D context takes.
  SimpleShellTest() : gl_(400, 400) {}
  void SetUp() override;
  void TearDown() override;

  // The program's run in the edition; each step runs at a pump once the
  // messages before it are handled, and after the last the run quits as
  // File > Exit does.  Returns the exit code.
  int Run(const Edition& edition, std::deque<std::function<void()>> steps);
  // The user picks a menu item; its popup opens first.
  void Choose(unsigned command);
  // The state of Space > Spherical, Flat and Hyperbolic.
  static std::vector<unsigned> SpaceCheckMarks();

  platform::ScopedRecordingBackend backend_;
  EglContext gl_;
};

}  // namespace orvex::testing
