// The shell tests' fixture: the recording backend for the platform, a real
// offscreen GL context kept current for the whole test (so that textures,
// display lists, the viewport and every frame are made for real), a
// start-up directory holding small texture files and a sample-spaces
// folder, and the whole program state reset on the way in and out.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/recording_backend.h"
#include "shell/shell.h"
#include "tests/support/egl_context.h"
#include "tests/support/temp_dir.h"

namespace orvex::testing {

class ShellTest : public ::testing::Test {
 protected:
  // The offscreen buffer is 64 x 64 unless a test asks for another size.
  explicit ShellTest(int width = 64, int height = 64);
  void SetUp() override;
  void TearDown() override;

  // Runs the program's entry.  Each step runs at a pump of the main loop
  // once the messages of the step before have all been handled (so at
  // least one frame runs between steps) and, unless settleLoads_ is off,
  // once a file it opened has been loaded; after the last step the test
  // quits as File > Exit would.  A step may end the run itself.  The
  // edition is the complete OpenGL one unless the test gives another.
  int Run(std::vector<std::function<void()>> steps, const char* startFile = nullptr,
          const Edition* edition = nullptr, const char* startCensus = nullptr);

  // The main window's own procedure, called at once.
  static void Send(platform::Message message, platform::WParam wParam = 0, platform::LParam lParam = 0);
  // The user moves the cursor to screen (x, y): the message is handled at
  // once.
  void MoveCursor(int x, int y, platform::WParam keyFlags = 0);
  // The user picks a menu item: its popup opens, the command is handled.
  void Choose(unsigned command);

  static std::string SamplePath(const std::string& relative);
  // The program's state back to start-up's, as for a new run of the
  // program (the backend's record stays).
  static void ResetForNextRun();

  platform::ScopedRecordingBackend backend_;
  EglContext gl_;
  TempDir startDirectory_;
  std::string spacesFolder_;
  int stepsRun_ = 0;
  int pumpsAtEnd_ = 0;
  bool inStep_ = false;  // a step that pumps messages itself runs no other step
  bool settleLoads_ = true;
};

}  // namespace orvex::testing
