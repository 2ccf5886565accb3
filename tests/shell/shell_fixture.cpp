/*
 * Builds the surroundings in which the tests run the whole program, then drives it step by step
 * from inside its own main loop. SetUp clears the global program state, writes four tiny textures
 * and an empty spaces folder to a temporary directory, and makes that directory the one the
 * recording backend reports. Run hangs a hook on the backend's message pump and calls the real
 * entry, which returns once a quit message ends the loop. The hook, the steps and the input
 * helpers all work on the same backend object and the program's globals, so TearDown clears those
 * again for the next test.
 */
#include "tests/shell/shell_fixture.h"

#include <filesystem>

#include "files/data_files.h"
#include "platform/backend_objects.h"
#include "render_gl/spinning_earth.h"
#include "render_gl/textures.h"
#include "shell/complete.h"
#include "shell/complete_gl.h"
#include "shell/space_load.h"
#include "space/space.h"
#include "tools/make_textures/bmp_writer.h"
#include "viewer/frame.h"
#include "viewer/viewer.h"

namespace orvex::testing {

namespace {

// Everything back to its start-up state in the complete OpenGL edition.
void ResetProgramState() {
  ResetShellState();
  ResetCompleteState();
  ResetViewerState(kOpenGLEdition);
  FreeSpace();
  theViewerReset = nullptr;
  // The offscreen context is a member of the fixture and still exists when TearDown comes here, so
  // the Earth is destroyed while there is a GL context to destroy it in.
  theEarth.reset();
  ResetFilesState();
}

// A texture of 4 x 4 texels of one colour (24 bits) or grey level (8 bits).
void WriteTexture(const std::filesystem::path& path, int depth, std::uint8_t r, std::uint8_t g,
                  std::uint8_t b) {
  // Sixteen texels make 48 bytes at 24 bits and 16 bytes at 8 bits; at 8 bits g and b are ignored.
  std::vector<std::uint8_t> pixels;
  for (int i = 0; i < 16; i++) {
    if (depth == 24) {
      pixels.insert(pixels.end(), {r, g, b});
    } else {
      pixels.push_back(r);
    }
  }
  const bmp::Header header = bmp::Make(4, 4, static_cast<std::uint16_t>(depth));
  ASSERT_TRUE(bmp::WriteFile(path.string(), bmp::Encode(header, bmp::StoreRows(4, 4, depth, pixels))));
}

}  // namespace

ShellTest::ShellTest(int width, int height) : gl_(width, height) {}

void ShellTest::SetUp() {
  ASSERT_TRUE(gl_.Ok()) << gl_.Error();
  ResetProgramState();
  namespace fs = std::filesystem;
  const fs::path root = startDirectory_.Path();
  fs::create_directories(root / "Textures");
  WriteTexture(root / "Textures" / "EarthColor.bmp", 24, 0, 0, 255);
  WriteTexture(root / "Textures" / "EarthGrey.bmp", 8, 128, 0, 0);
  WriteTexture(root / "Textures" / "Beam.bmp", 24, 255, 255, 255);
  WriteTexture(root / "Textures" / "Spaceship.bmp", 24, 40, 40, 40);
  fs::create_directories(root / "spaces");
  // Made canonical so that it can be compared as text with the folder that the Open dialog is
  // given, even where the temporary directory is reached through a link.
  spacesFolder_ = fs::weakly_canonical(root / "spaces").string();
  backend_->fakeDirectory = root.string();
}

void ShellTest::TearDown() { ResetProgramState(); }

int ShellTest::Run(std::vector<std::function<void()>> steps, const char* startFile, const Edition* edition,
                   const char* startCensus) {
  stepsRun_ = 0;
  // The hook holds its own copy of the steps, so they live as long as the hook does.
  backend_->onPump = [this, steps](int pump) {
    pumpsAtEnd_ = pump;
    if (pump > 20000) {  // a loop that never ends fails the test instead of hanging
      ADD_FAILURE() << "the main loop did not end";
      platform::PostQuitMessage(0);
      return;
    }
    if (inStep_ || platform::MessagesPending()) return;
    // A load's work is waited for, and the next frame ends the load, before
    // the next step: a step sees every file it opened loaded.
    if (settleLoads_ && SpaceLoadRunning()) {
      WaitForSpaceLoadWork();
      return;
    }
    if (stepsRun_ < static_cast<int>(steps.size())) {
      inStep_ = true;
      // The index goes up before the step runs, and inStep_ stops a pump made inside the step from
      // starting the next one.
      steps[stepsRun_++]();
      inStep_ = false;
    } else if (stepsRun_ == static_cast<int>(steps.size())) {
      // Going one past the size makes the quit a single event: with two steps the count reads 2
      // when the quit is posted and 3 from then on, which matches neither branch.
      ++stepsRun_;
      platform::PostQuitMessage(0);
    }
  };
  const int code = RunOrvex(edition ? *edition : CompleteGLEdition(), startFile, startCensus);
  backend_->onPump = nullptr;
  return code;
}

void ShellTest::Send(platform::Message message, platform::WParam wParam, platform::LParam lParam) {
  ASSERT_NE(platform::theMainWindow, nullptr);
  platform::SendMessage(platform::theMainWindow, message, wParam, lParam);
}

void ShellTest::MoveCursor(int x, int y, platform::WParam keyFlags) {
  backend_->cursorPos = {x, y};
  // The message carries client coordinates, so the client area's screen origin is taken off; the
  // backend keeps the screen position.
  const platform::Point origin = backend_->ClientOrigin();
  Send(platform::Message::MouseMove, keyFlags,
       static_cast<platform::LParam>(
           platform::MakeLong(static_cast<unsigned>(x - origin.x), static_cast<unsigned>(y - origin.y))));
}

void ShellTest::Choose(unsigned command) {
  ASSERT_TRUE(backend_->ChooseMenuItem(platform::theMainWindow, command)) << command;
  platform::Msg msg;
  // The command may sit in the queue, so the queue is drained here and the caller sees its effect
  // on return.
  while (platform::PeekMessage(msg, platform::kPmRemove)) {
    if (msg.message == platform::Message::Quit) {
      platform::PostQuitMessage(static_cast<int>(msg.wParam));  // leave it for the main loop
      break;
    }
    platform::DispatchMessage(msg);
  }
}

void ShellTest::ResetForNextRun() { ResetProgramState(); }

std::string ShellTest::SamplePath(const std::string& relative) {
  return std::string(ORVEX_SOURCE_DIR) + "/data/spaces/" + relative;
}

}  // namespace orvex::testing
