// The set-up kept between runs, as the user sees it: what the dialogs and
// the menu set is written when the program ends and is there again at the
// next start; a settings file that is corrupt or cannot be written never
// stops the program.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

#include "d3d/d3d_testing.h"
#include "render_d3d/device.h"
#include "render_d3d/draw_frame.h"
#include "shell/complete.h"
#include "shell/complete_d3d.h"
#include "shell/resources.h"
#include "shell/settings.h"
#include "tests/shell/shell_fixture.h"
#include "viewer/options.h"
#include "viewer/projection.h"

namespace orvex::testing {
namespace {

using namespace platform;

// Runs the whole program twice against one settings file in a temporary folder and checks what the
// second run starts with. A test sets up answers and dialog scripts in backend_, calls Run with
// steps that act as the user, calls NextRun, then runs again. NextRun puts the globals and the
// Direct3D state back but leaves the file and the backend's records alone, so a kept value must
// come through the file, and record lists count both runs. The path is set after the base class
// has done its own set-up or reset.
class SettingsShellTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ResetD3D();
    path_ = (configHome_.Path() / "orvex" / "orvex-complete.conf").string();
    theSettingsPath = path_;
  }
  void TearDown() override {
    ResetD3D();
    ShellTest::TearDown();
  }
  static void ResetD3D() {
    d3d::testing::ResetMachine();
    render_d3d::ResetDeviceState();
    render_d3d::ResetFrameState();
  }
  // The program ends and is started again with the same settings file,
  // from the same working directory.
  void NextRun() {
    ResetD3D();
    ResetForNextRun();
    theSettingsPath = path_;
    // A directory left behind by the first run could otherwise pass for a folder kept in the file.
    backend_->fakeDirectory = startDirectory_.Path().string();
  }

  TempDir configHome_;
  std::string path_;
};

TEST_F(SettingsShellTest, DistancesOptionsFolderAndWindowComeBackAtTheNextStart) {
  const std::string cube = SamplePath("flat/CubeTorus.gen");
  // The one answer serves the first run; by the second run it is used up, so the open dialog there
  // counts as cancelled.
  backend_->openFileAnswers = {cube};
  backend_->dialogScripts.push_back([](ScriptedDialog& d) {
    d.Type(kWindowWidthField, "150");
    d.Type(kViewerDistanceField, "80");
    d.Type(kEyeSeparationField, "6.5");
    d.Type(kIntrinsicUnitField, "300");
    d.PressEnter();
  });
  EXPECT_EQ(Run({[&] {
              Choose(kCommandPerspective);
              Choose(kCommandFog);
              Choose(kCommandStereo);
              Choose(kCommandOpen);
              // An outer rectangle: 548 - 40 = 508 wide and 575 - 30 = 545 high, the numbers the
              // second window must be created with.
              backend_->windowRect = {40, 30, 40 + 508, 30 + 545};    // the user moves and sizes the window
              SetWindowState(theMainWindow, WindowState::Maximized);  // and then maximizes it
            }}),
            0);
  ASSERT_TRUE(std::filesystem::exists(path_));

  NextRun();
  // The first run left fog at 0. Seeing 1 here proves that the reset worked, so the cleared menu
  // mark found later must come from the file.
  EXPECT_EQ(theFogFlag, 1) << "start-up values until the next start";
  std::array<std::string, 4> shown;
  // Copies the fields as text and then cancels, so that looking at the values does not store them
  // again.
  backend_->dialogScripts.push_back([&](ScriptedDialog& d) {
    shown = {d.Text(kWindowWidthField), d.Text(kViewerDistanceField), d.Text(kEyeSeparationField),
             d.Text(kIntrinsicUnitField)};
    d.Press(kIdCancel);
  });
  unsigned fogMark = 0, stereoMark = 0;
  // Starts at a value other than the expected one, so a step that did not run cannot pass for a
  // maximized window.
  WindowState state = WindowState::Normal;
  EXPECT_EQ(Run({[&] {
              state = GetWindowState(theMainWindow);
              Choose(kCommandPerspective);
              Choose(kCommandOpen);  // cancelled
              // The marks are read inside the step because the main window and its menu are gone
              // once Run returns.
              fogMark = GetMenuState(GetMenu(theMainWindow), kCommandFog, kMfByCommand);
              stereoMark = GetMenuState(GetMenu(theMainWindow), kCommandStereo, kMfByCommand);
            }}),
            0);
  EXPECT_EQ(shown, (std::array<std::string, 4>{"150", "80", "6.5", "300"}));
  EXPECT_EQ(fogMark, 0u);
  EXPECT_EQ(stereoMark, static_cast<unsigned>(kMfChecked));
  EXPECT_EQ(theEarthFlag, 1) << "untouched options keep their start-up values";
  ASSERT_EQ(backend_->openFileDialogs.size(), 2u);
  // The folder is kept between runs, but the name of the file opened from it is not.
  EXPECT_EQ(backend_->openFileDialogs[1].initialName, "");
  EXPECT_EQ(backend_->openFileDialogs[1].initialFolder, SamplePath("flat"));
  ASSERT_EQ(backend_->windows.size(), 2u);
  const RecordedWindow& second = backend_->windows[1];
  EXPECT_EQ((std::array<int, 4>{second.x, second.y, second.width, second.height}),
            (std::array<int, 4>{40, 30, 508, 545}));
  EXPECT_EQ(state, WindowState::Maximized) << "with its normal place and size kept beneath";
  // Turns a message box from either run into a failure that shows its text.
  for (const RecordedBox& box : backend_->boxes) ADD_FAILURE() << box.caption << ": " << box.text;
}

TEST_F(SettingsShellTest, FogColourAndCustomColoursComeBackInTheDirect3DEdition) {
  std::array<ColorRef, 16> custom{};
  custom.fill(Rgb(255, 255, 255));
  // One entry that differs from the white around it shows that the colours keep their places, not
  // just their values.
  custom[3] = Rgb(1, 2, 3);
  backend_->colorAnswers.push_back({Rgb(0, 128, 255), custom});
  Run({[&] { Choose(kCommandFogColor); }}, nullptr, &CompleteD3DEdition());

  NextRun();
  std::array<std::uint8_t, 4> corner{};
  Run({[&] {},  // a frame first
       [&] {
         corner = gl_.Pixel(63, 0);
         Choose(kCommandFogColor);  // cancelled
       }},
      nullptr, &CompleteD3DEdition());
  ASSERT_EQ(backend_->colorDialogs.size(), 2u);
  // The mask compares the three colour bytes and ignores the top byte of the value handed to the
  // dialog.
  EXPECT_EQ(backend_->colorDialogs[1].initial & 0x00FFFFFFu, Rgb(0, 128, 255));
  EXPECT_EQ(backend_->colorDialogs[1].customColors, custom);
  EXPECT_EQ((std::array<int, 3>{corner[0], corner[1], corner[2]}), (std::array<int, 3>{0, 128, 255}))
      << "an empty space's frame is the fog colour";
}

TEST_F(SettingsShellTest, ACorruptFileStartsWithStartUpValuesAndIsWrittenAfresh) {
  // The literal is split after \x7f because the E that follows is a hex digit and would be read as
  // part of the escape.
  const char binary[] =
      "\x7f"
      "ELF\0\0\xff\xfe"
      " garbage = = =\n";
  // The length is passed because the text holds NUL bytes, at which a plain C string would end;
  // the - 1 drops the terminating one.
  std::string junk(binary, sizeof binary - 1);
  junk +=
      "beams = 0\nwindow-size = 3 3\nwindow-position = 99999 5\nfog = maybe\nopen-folder = /no/such/folder\n"
      "viewer-distance-cm = -1\n";
  // fopen does not make folders, and no run has yet made this one.
  std::filesystem::create_directories(std::filesystem::path(path_).parent_path());
  std::FILE* f = std::fopen(path_.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(junk.data(), 1, junk.size(), f);
  std::fclose(f);

  Run({[&] { Choose(kCommandOpen); }});
  EXPECT_EQ(theBeamsFlag, 0) << "the one good value counts";
  EXPECT_EQ(theFogFlag, 1);
  EXPECT_EQ(theViewerDistance, 100.0f);
  ASSERT_EQ(backend_->windows.size(), 1u);
  EXPECT_EQ((std::array<int, 2>{backend_->windows[0].x, backend_->windows[0].y}),
            (std::array<int, 2>{16, 16}));
  EXPECT_EQ(backend_->windows[0].width, 699) << "the largest square";
  ASSERT_EQ(backend_->openFileDialogs.size(), 1u);
  EXPECT_EQ(backend_->openFileDialogs[0].initialFolder, spacesFolder_);
  EXPECT_TRUE(backend_->boxes.empty());

  // The new file holds the values the program ran with, start-up values included, so fog is now a
  // plain 1. No folder is written, as the bad one was dropped and the dialog was cancelled.
  const Settings written = ParseSettings(ReadSettingsFile(path_));
  EXPECT_EQ(written.flags[1], 0);
  EXPECT_EQ(written.flags[2], 1);
  EXPECT_EQ(written.distances[1], 100.0f);
  EXPECT_EQ(written.openFolder, std::nullopt);
}

TEST_F(SettingsShellTest, ASettingsFolderThatCannotBeWrittenDoesNotStopTheProgram) {
  // A regular file stands where a folder is needed. This fails for root too, which a folder
  // without write permission would not.
  const std::string blocker = configHome_.Write("blocker", "");
  theSettingsPath = blocker + "/orvex/orvex-complete.conf";
  // Fog is switched off and on again, so it ends at its start-up value of 1.
  EXPECT_EQ(Run({[&] { Choose(kCommandFog); }, [&] { Choose(kCommandFog); }}), 0);
  EXPECT_EQ(theFogFlag, 1);
  EXPECT_TRUE(backend_->boxes.empty()) << "a line on standard error at most";
  EXPECT_EQ(theMainWindow, nullptr) << "shut down as usual";
}

}  // namespace
}  // namespace orvex::testing
