// File > Save Picture... in both complete editions through the recording
// backend: the dialog's start (the pictures folder, the proposed name),
// the file written where the dialog says, a failing write told in a box
// with nothing else changed, and a cancel that does nothing.
#include "shell/save_picture.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "shell/complete.h"
#include "shell/complete_d3d.h"
#include "shell/complete_gl.h"
#include "shell/resources.h"
#include "shell/space_load.h"
#include "space/space.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/png_reader.h"
#include "viewer/navigation.h"

namespace orvex {
namespace {

namespace fs = std::filesystem;
using platform::RecordedBox;

// Sets an environment variable for the object's lifetime.
class ScopedEnv {
 public:
  // Only the pointer to the name is kept, so the name must outlive the object; every use here
  // passes a string literal.
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    // The old value is copied into a string at once, because the setenv below may invalidate the
    // pointer getenv returned. A null result leaves old_ empty, which marks the variable as unset.
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    // A variable that was set to an empty text is set to it again, while one that was not set at
    // all is removed; old_ being optional keeps the two cases apart.
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class SavePictureTest : public testing::ShellTest {
 protected:
  // The variables already point into the temporary folder when the body runs, and so before SetUp
  // and the test itself. The folders and the user-dirs file are then made below them, so nothing
  // is looked up in the real home folder.
  SavePictureTest()
      : ShellTest(192, 192),
        home_(fs::path(folder_.Path()) / "home"),
        homeEnv_("HOME", home_.string()),
        configEnv_("XDG_CONFIG_HOME", (home_ / "config").string()) {
    fs::create_directories(home_ / "config");
    fs::create_directories(home_ / "Bilder");
    // The temporary stream is closed at the end of the statement, so the file is complete before a
    // test reads it. $HOME is written literally; expanding it is left to the code under test.
    std::ofstream(home_ / "config" / "user-dirs.dirs") << "# written by a test\n"
                                                       << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
  }
  // The order of these members matters: home_ is built from folder_, and the variables from home_.
  // Destruction runs the other way, so the environment is restored before the folder object goes.
  testing::TempDir folder_;
  fs::path home_;
  ScopedEnv homeEnv_, configEnv_;
};

// Holds the edition's function, not its result, so the edition is fetched only when a test calls
// it.
struct EditionCase {
  const char* name;
  const Edition& (*edition)();
};

// GoogleTest finds this through the parameter's namespace and prints the name in place of the
// struct's raw bytes.
void PrintTo(const EditionCase& c, std::ostream* os) { *os << c.name; }

class SavePictureInEdition : public SavePictureTest, public ::testing::WithParamInterface<EditionCase> {};

TEST_P(SavePictureInEdition, WritesTheFrameWhereTheDialogSaysWithTheExtensionAdded) {
  const fs::path target = folder_.Path() / "lecture";
  backend_->saveFileAnswers = {target.string()};
  backend_->openFileAnswers = {SamplePath("flat/CubeTorus.gen")};
  int width = 0, height = 0;
  Run({[&] {
         backend_->Resize(platform::theMainWindow, 300, 280);
         Choose(kCommandOpen);
       },
       [&] {
         // The size is read in the step that saves, after the resize, so it is the client area the
         // picture has to match.
         width = backend_->clientRect.Width();
         height = backend_->clientRect.Height();
         Choose(kCommandSavePicture);
       }},
      nullptr, &GetParam().edition());
  // The streamed text is evaluated only when the check fails, so boxes[0] is not touched while the
  // list is empty.
  EXPECT_TRUE(backend_->boxes.empty()) << backend_->boxes[0].text;
  ASSERT_EQ(backend_->openFileDialogs.size(), 2u);  // Open..., then Save Picture...
  const platform::RecordedOpenFile& dialog = backend_->openFileDialogs[1];
  EXPECT_TRUE(dialog.save);
  EXPECT_EQ(dialog.initialName, "CubeTorus.png");
  EXPECT_EQ(dialog.initialFolder, (home_ / "Bilder").string());
  EXPECT_EQ(dialog.defaultExtension, "png");
  // The dialog's answer was "lecture" with no extension, so the picture is expected at
  // "lecture.png".
  const Picture picture = testing::ReadPng(target.string() + ".png");
  EXPECT_EQ(width, 300);
  EXPECT_EQ(picture.width, width);
  EXPECT_EQ(picture.height, height);
  // The offscreen buffer holds the bottom-left 192 x 192 of it: the cube's
  // tiles, not one colour.
  ASSERT_FALSE(picture.pixels.empty());
  std::set<std::array<std::uint8_t, 3>> colours;
  for (int y = height - 192; y < height; y++)
    for (int x = 0; x < 192; x++) {
      // Three bytes a pixel, rows from the top: with a width of 300, x = 2 in row 1 starts at byte
      // (300 + 2) * 3 = 906.
      const std::uint8_t* p = &picture.pixels[(std::size_t(y) * width + x) * 3];
      colours.insert({p[0], p[1], p[2]});
    }
  EXPECT_GT(colours.size(), 1u);
}

// Before any space the window shows the hint, and with Frame Rate on the
// Direct3D edition its read-out, over a frame of one colour: the picture
// leaves both out.
TEST_P(SavePictureInEdition, LeavesTheHintAndTheReadOutOut) {
  // This answer already ends in .png and is read back under the same name, so a second extension
  // would fail the test.
  const fs::path target = folder_.Path() / "empty.png";
  backend_->saveFileAnswers = {target.string()};
  std::set<std::array<std::uint8_t, 4>> shown;
  Run({[&] {
         // The window gets the size of the offscreen buffer, so the pixels read in the next step
         // cover all of it.
         backend_->Resize(platform::theMainWindow, 192, 192);
         Choose(kCommandFrameRate);
       },
       [&] {
         const std::vector<std::uint8_t> frame = gl_.Pixels();
         for (std::size_t i = 0; i < frame.size(); i += 4)
           shown.insert({frame[i], frame[i + 1], frame[i + 2], frame[i + 3]});
         Choose(kCommandSavePicture);
       }},
      nullptr, &GetParam().edition());
  // Without this check the black picture below would prove nothing, as there might have been no
  // hint or read-out to leave out.
  EXPECT_GT(shown.size(), 1u) << "the window shows something over the frame";
  const Picture picture = testing::ReadPng(target.string());
  ASSERT_FALSE(picture.pixels.empty());
  EXPECT_EQ(std::count(picture.pixels.begin(), picture.pixels.end(), 0),
            std::ptrdiff_t(picture.pixels.size()))
      << "one colour, black";
}

INSTANTIATE_TEST_SUITE_P(Editions, SavePictureInEdition,
                         ::testing::Values(EditionCase{"OpenGL", CompleteGLEdition},
                                           EditionCase{"Direct3D", CompleteD3DEdition}),
                         [](const auto& info) { return std::string(info.param.name); });

// The folder "missing" is never made, so opening the file for writing fails.
TEST_F(SavePictureTest, AFailingWriteIsToldAndChangesNothingElse) {
  const std::string target = (folder_.Path() / "missing" / "p.png").string();
  backend_->saveFileAnswers = {target};
  int tilesBefore = 0, tilesAfter = 0;
  Matrix44 placementBefore{}, placementAfter{};
  std::string titleBefore, titleAfter, fileBefore, fileAfter;
  Run({[&] { LoadSpaceFile(SamplePath("flat/CubeTorus.gen").c_str()); },
       [&] {
         // A speed other than zero shows that the failed save does not stop the flight. The values
         // before and after are taken in one step, right around the command, so that motion from
         // frame to frame is not mistaken for a change.
         theSpeed = 0.5f;
         tilesBefore = theNumMatrices;
         placementBefore = thePlacement;
         titleBefore = GetWindowText(platform::theMainWindow);
         fileBefore = theSpaceFilePath;
         Choose(kCommandSavePicture);
         tilesAfter = theNumMatrices;
         placementAfter = thePlacement;
         titleAfter = GetWindowText(platform::theMainWindow);
         fileAfter = theSpaceFilePath;
       }});
  EXPECT_EQ(
      backend_->boxes,
      (std::vector<RecordedBox>{{kSaveErrorCaption, SaveErrorText(target, "No such file or directory")}}));
  // The comparison above builds its text with SaveErrorText itself; this one pins the actual
  // wording.
  EXPECT_EQ(backend_->boxes[0].text,
            "Couldn't save the picture as " + target + ": No such file or directory.");
  EXPECT_EQ(tilesAfter, tilesBefore);
  EXPECT_EQ(std::memcmp(&placementAfter, &placementBefore, sizeof placementBefore), 0);
  EXPECT_EQ(titleAfter, titleBefore);
  EXPECT_EQ(fileAfter, fileBefore);
  EXPECT_EQ(theSpeed, 0.5f) << "the flight goes on";
  // The save must not create the folder it lacks.
  EXPECT_FALSE(fs::exists(folder_.Path() / "missing"));
}

TEST_F(SavePictureTest, CancellingWritesNothingAndBeforeAnySpaceTheEditionsWordIsProposed) {
  Run({[&] { Choose(kCommandSavePicture); }});  // no answer: cancelled
  EXPECT_TRUE(backend_->boxes.empty());
  ASSERT_EQ(backend_->openFileDialogs.size(), 1u);
  EXPECT_EQ(backend_->openFileDialogs[0].initialName, "Orvex.png");
  EXPECT_TRUE(fs::is_empty(home_ / "Bilder"));
}

TEST_F(SavePictureTest, ThePicturesFolderFallsBackToTheHomeFolder) {
  // One good entry, then three that fall back to the home folder: an absolute path that does not
  // exist, a relative path, and no file at all.
  const struct {
    const char* userDirs;  // nullptr: no file
    fs::path expected;
  } cases[] = {
      {"XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", home_ / "Bilder"},
      {"XDG_DESKTOP_DIR=\"$HOME\"\nXDG_PICTURES_DIR=\"/nowhere/at/all\"\n", home_},
      {"XDG_PICTURES_DIR=relative\n", home_},
      {nullptr, home_},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.userDirs ? c.userDirs : "no file");
    // The first pass removes the constructor's file, later ones that of the case before. Removing
    // a file that is not there is no error.
    fs::remove(home_ / "config" / "user-dirs.dirs");
    if (c.userDirs) std::ofstream(home_ / "config" / "user-dirs.dirs") << c.userDirs;
    EXPECT_EQ(PicturesFolder(), c.expected.string());
  }
  // With HOME naming a folder that does not exist, and the user-dirs file removed by the last
  // case, no folder is left to offer. This object is destroyed before homeEnv_, so the two restore
  // HOME in the right order.
  ScopedEnv noHome("HOME", (folder_.Path() / "gone").string());
  EXPECT_EQ(PicturesFolder(), "");
}

}  // namespace
}  // namespace orvex
