// orvex-complete-d3d's edition run as the program runs, through the shell
// core with the recording backend: start-up and its failure boxes, the
// rebuilds after a display change and after a lost device, the menu with
// Fog Color..., the fog colour in the picture, the read-out kept out of the
// title, the context following the window and the edition's readers.
#include <GL/gl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "d3d/d3d_testing.h"
#include "platform/program.h"
#include "render_d3d/device.h"
#include "render_d3d/draw_frame.h"
#include "render_d3d/spinning_earth.h"
#include "shell/complete_d3d.h"
#include "shell/resources.h"
#include "space/readers.h"
#include "space/space.h"
#include "tests/shell/shell_fixture.h"
#include "viewer/options.h"

namespace orvex {
namespace {

using platform::Message;
using platform::RecordedBox;
using ::testing::ElementsAre;

// Matches whole entries, so a call logged with anything besides the bare name is not counted.
// Narrowed to int so that it compares with plain literals without a signedness mismatch.
int Count(const std::vector<std::string>& calls, const std::string& call) {
  return int(std::count(calls.begin(), calls.end(), call));
}

// The device, the frame state and the pretended machine are globals that outlive a test, so they
// are reset on both sides of each one. Without that, a test that leaves the machine with no levels
// would make the next start-up fail.
class D3DEditionTest : public testing::ShellTest {
 protected:
  // The shell fixture comes up first here and goes down last in TearDown, so the Direct3D resets
  // run inside its lifetime.
  void SetUp() override {
    ShellTest::SetUp();
    d3d::testing::ResetMachine();
    render_d3d::ResetDeviceState();
    render_d3d::ResetFrameState();
  }
  void TearDown() override {
    render_d3d::ResetDeviceState();
    render_d3d::ResetFrameState();
    d3d::testing::ResetMachine();
    ShellTest::TearDown();
  }
  // Frames are drawn between the steps, not within them: a step that changes something leaves it
  // to a later step to look at the picture. State that the shutdown clears has to be copied out by
  // a step.
  int RunD3D(std::vector<std::function<void()>> steps, const char* startFile = nullptr) {
    return Run(std::move(steps), startFile, &CompleteD3DEdition());
  }
  // The new size is packed as the message carries it, width in the low word and height in the high
  // one: 1024 by 768 becomes 0x03000400. The 32 is the colour depth in bits.
  static void DisplayChange() {
    Send(Message::DisplayChange, 32, platform::LParam(platform::MakeLong(1024, 768)));
  }
  // Named where it was looked for: in the start-up directory.
  std::string TextureBox(const char* file) const {
    // Boxes are compared whole, so this has to match the program's text to the character,
    // including the two spaces after the full stop.
    return "Couldn't load texture from file " + (startDirectory_.Path() / "Textures" / file).string() +
           ".  Most likely the file is missing or your graphics card lacks sufficient memory.";
  }
};

TEST_F(D3DEditionTest, StartsOnTheSoftwareLevelDrawsAndReleasesEverything) {
  // Starts true and is ANDed with every slot, so a single null texture turns it false for good. It
  // is gathered during the run because the slots are null again afterwards.
  bool textures = true;
  std::array<std::uint8_t, 4> corner{};
  EXPECT_EQ(RunD3D({[&] {
                      for (auto* t : render_d3d::theTextures) textures = textures && t;
                    },
                    [&] { corner = gl_.Pixel(63, 0); }}),
            0);
  // The message is evaluated only when the check fails, so boxes[0] is not touched while the list
  // is empty.
  EXPECT_TRUE(backend_->boxes.empty()) << backend_->boxes[0].text;
  ASSERT_FALSE(backend_->windows.empty());
  EXPECT_EQ(backend_->windows[0].title, "Orvex (Direct3D)");
  EXPECT_TRUE(textures);
  EXPECT_EQ(corner[0] + corner[1] + corner[2], 0);  // cleared to the black fog colour
  // Two levels tried and the one kept; a rebuild creates the same number.
  EXPECT_EQ(Count(backend_->glCalls, "wglCreateContext"), 3);
  EXPECT_GT(Count(backend_->glCalls, "SwapBuffers"), 0);
  EXPECT_EQ(render_d3d::theContext, nullptr);
  for (auto* t : render_d3d::theTextures) EXPECT_EQ(t, nullptr);
  EXPECT_EQ(render_d3d::theEarth, nullptr);
  EXPECT_EQ(platform::theMainWindow, nullptr);
}

TEST_F(D3DEditionTest, NoLevelAtStartUpIsOneD3DXBoxAndNoFrame) {
  // Set before the run, so that start-up itself finds no device. The exit code is still 0, and the
  // step is not reached.
  d3d::testing::PretendMachineLevels(0);
  int steps = 0;
  EXPECT_EQ(RunD3D({[&] { steps++; }}), 0);
  EXPECT_EQ(steps, 0);
  EXPECT_EQ(backend_->boxes, (std::vector<RecordedBox>{{"D3DX Error", "D3DXERR_NODIRECT3DDEVICEAVAILABLE"}}));
  EXPECT_EQ(Count(backend_->glCalls, "SwapBuffers"), 0);
  EXPECT_EQ(platform::theMainWindow, nullptr);
}

// A texture that cannot be loaded is reported at start-up, and again only
// once the file has changed or another space has been opened, however
// often the device is rebuilt.
TEST_F(D3DEditionTest, AMissingTextureIsReportedOnceUntilItChangesOrAnotherSpaceIsOpened) {
  const std::filesystem::path beam = startDirectory_.Path() / "Textures" / "Beam.bmp";
  std::filesystem::remove(beam);
  std::vector<std::size_t> boxes;
  RunD3D({[&] {
            DisplayChange();
            d3d::testing::LoseAllContexts();
          },
          [&] {
            boxes.push_back(backend_->boxes.size());  // a rebuild and a recovery later
            startDirectory_.Write("Textures/Beam.bmp", "BM broken");
            DisplayChange();
            DisplayChange();
            boxes.push_back(backend_->boxes.size());
            LoadSpaceFile(SamplePath("flat/CubeTorus.gen").c_str());
            DisplayChange();
            boxes.push_back(backend_->boxes.size());
          }});
  EXPECT_EQ(boxes, (std::vector<std::size_t>{1, 2, 3}));
  ASSERT_EQ(backend_->boxes.size(), 3u);
  // Missing, with where it was looked for; then found, and broken.
  EXPECT_EQ(backend_->boxes[0].text.rfind(TextureBox("Beam.bmp") + "\nLooked for in:\n    " +
                                              (startDirectory_.Path() / "Textures").string() + "\n",
                                          0),
            0u)
      << backend_->boxes[0].text;
  const RecordedBox box{"Texture Failure", TextureBox("Beam.bmp")};
  EXPECT_EQ(backend_->boxes[1], box);
  EXPECT_EQ(backend_->boxes[2], box);
}

TEST_F(D3DEditionTest, ADisplayChangeRebuildsFromTheStartDirectoryUnlessMinimized) {
  std::vector<std::string> whileMinimized;
  bool textures = true;
  RunD3D({[&] {
            backend_->Minimize(platform::theMainWindow);
            // Copied after minimizing, so calls made by the minimizing itself do not count against
            // the display change.
            whileMinimized = backend_->glCalls;
            DisplayChange();
            EXPECT_EQ(backend_->glCalls, whileMinimized);
          },
          [&] {
            backend_->Restore(platform::theMainWindow);
            // Copied by value, because the next line overwrites the directory it is read from.
            const std::string start = *backend_->fakeDirectory;
            backend_->fakeDirectory = "/somewhere/else";  // as after opening a file elsewhere
            backend_->directoryChanges.clear();
            // Both logs are emptied so that the counts below cover this one rebuild and not
            // start-up.
            backend_->glCalls.clear();
            DisplayChange();
            EXPECT_EQ(backend_->directoryChanges, std::vector<std::string>{start});
            EXPECT_EQ(Count(backend_->glCalls, "wglDeleteContext"), 3);  // the old one and two levels tried
            EXPECT_EQ(Count(backend_->glCalls, "wglCreateContext"), 3);
            for (auto* t : render_d3d::theTextures) textures = textures && t;
          },
          [&] { EXPECT_GT(Count(backend_->glCalls, "SwapBuffers"), 0) << "drawing goes on"; }});
  EXPECT_TRUE(textures);
  EXPECT_TRUE(backend_->boxes.empty());
}

TEST_F(D3DEditionTest, AFailedRebuildSaysGoodbyeAndQuits) {
  int stepsAfter = 0;
  EXPECT_EQ(RunD3D({[&] {
                      // Start-up has already succeeded with the real levels; only the rebuild
                      // finds none. Its failure has its own box instead of the D3DX one and ends
                      // the run before the second step.
                      d3d::testing::PretendMachineLevels(0);
                      DisplayChange();
                    },
                    [&] { ++stepsAfter; }}),
            0);
  EXPECT_EQ(stepsAfter, 0);
  EXPECT_EQ(backend_->boxes,
            (std::vector<RecordedBox>{{"We're cooked.", "Can't reinitialize graphics.  Bye."}}));
  EXPECT_EQ(platform::theMainWindow, nullptr);
}

TEST_F(D3DEditionTest, ALostDeviceIsRebuiltAfterTheDisplayIsFreeWithoutABox) {
  std::array<std::uint8_t, 4> corner{};
  RunD3D({[&] {
            d3d::testing::LoseAllContexts();
            // The display is refused twice, which shows up below as two waits of 500 ms before the
            // rebuild.
            d3d::testing::HoldDisplayElsewhere(2);
            backend_->glCalls.clear();
            backend_->sleeps.clear();
          },
          [&] {
            EXPECT_EQ(Count(backend_->glCalls, "wglCreateContext"), 3);
            EXPECT_EQ(std::count(backend_->sleeps.begin(), backend_->sleeps.end(), 500u), 2);
            // Start-up clears to black, so green in the corner can only come from a frame drawn
            // after the recovery.
            render_d3d::theFogColor = 0xFF00FF00;
          },
          [&] { corner = gl_.Pixel(63, 0); }});
  EXPECT_TRUE(backend_->boxes.empty());
  EXPECT_EQ(corner[1], 255);
}

TEST_F(D3DEditionTest, TheMenuHasFogColorAfterFog) {
  std::vector<std::string> options;
  RunD3D({[&] {
    // Positions count from zero, so this is the third popup of the menu bar.
    platform::MenuHandle popup = platform::GetSubMenu(platform::GetMenu(platform::theMainWindow), 2);
    for (int i = 0; i < platform::GetMenuItemCount(popup); i++)
      options.push_back(platform::GetMenuItemText(popup, i, platform::kMfByPosition));
  }});
  EXPECT_THAT(options, ElementsAre("&Fog", "Fog &Color...", "&Stereo", "&Perspective...", "&Back Hemisphere",
                                   "Frame &Rate"));
}

TEST_F(D3DEditionTest, PureRedFromTheColourDialogClearsFlatFramesToRed) {
  std::array<std::uint8_t, 4> before{}, after{}, cancelled{};
  RunD3D({[&] {},  // a frame first
          [&] {
            before = gl_.Pixel(63, 0);
            // Queued before the command is chosen, since a dialog that finds no answer waiting
            // counts as cancelled.
            backend_->colorAnswers.push_back({platform::Rgb(255, 0, 0), std::nullopt});
            Choose(kCommandFogColor);
          },
          [&] {
            after = gl_.Pixel(63, 0);
            Choose(kCommandFogColor);  // no answer left: cancel
          },
          [&] { cancelled = gl_.Pixel(63, 0); }});
  EXPECT_EQ(before, (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
  EXPECT_EQ(after[0], 255);
  // The dialog's red is 0x000000FF and Direct3D's is 0x00FF0000. If the two bytes were not
  // exchanged, the frame would be blue and fail here.
  EXPECT_EQ(after[1] + after[2], 0);
  EXPECT_EQ(cancelled[0], 255);
  ASSERT_EQ(backend_->colorDialogs.size(), 2u);
  EXPECT_NE(backend_->colorDialogs[0].owner, nullptr);  // the main window
  // The second dialog opens on the stored colour, exchanged back to the dialog's byte order.
  EXPECT_EQ(backend_->colorDialogs[1].initial, platform::Rgb(255, 0, 0));
}

TEST_F(D3DEditionTest, TheReadoutStaysOutOfTheTitle) {
  std::uint32_t lastDraw = 0;
  // The empty step lets frames pass with the read-out on before the draw time is copied.
  RunD3D({[&] { Choose(kCommandFrameRate); }, [&] {}, [&] { lastDraw = render_d3d::theLastDrawTime; }});
  // Shows that the command took effect; otherwise an empty list of titles would prove nothing.
  EXPECT_EQ(theFrameRateFlag, 1);
  EXPECT_TRUE(backend_->titles.empty());
  EXPECT_GT(lastDraw, 0u);  // the frames measured it for the picture
}

TEST_F(D3DEditionTest, TheContextFollowsTheWindowsSize) {
  std::array<GLint, 4> viewport{};
  RunD3D({[&] {
    backend_->Resize(platform::theMainWindow, 300, 200);
    // Read in the same step as the resize, so the viewport must follow the size message itself and
    // not wait for the next frame.
    glGetIntegerv(GL_VIEWPORT, viewport.data());
  }});
  EXPECT_EQ(viewport, (std::array<GLint, 4>{0, 0, 300, 200}));
}

TEST_F(D3DEditionTest, AStartFileIsReadWithoutConjugationAndNearestFirst) {
  std::vector<double> distances;
  RunD3D({[&] {
           for (int i = 0; i < theNumMatrices; i++)
             distances.push_back(DistanceFromOrigin(theMatrices[i], theGeometry));
         }},
         SamplePath("flat/CubeTorus.gen").c_str());
  // A list of one is sorted whatever the reader does, so more than one matrix is needed for the
  // order to mean anything. Equal distances, as of a translation and its inverse, pass as sorted.
  ASSERT_GT(distances.size(), 1u);
  EXPECT_TRUE(std::is_sorted(distances.begin(), distances.end()));
  // One title only, the file's name without its folder and extension.
  EXPECT_EQ(backend_->titles, std::vector<std::string>{"CubeTorus"});
}

}  // namespace
}  // namespace orvex
