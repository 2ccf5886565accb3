// Which texture failures are shown: once per file, again only when the file
// has changed or another space has been opened.
#include "files/texture_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "files/data_files.h"
#include "platform/recording_backend.h"
#include "tests/support/temp_dir.h"

namespace orvex {
namespace {

namespace fs = std::filesystem;

// Runs a table of steps against one TextureFailures object: a step first makes its change in the
// temporary folder, then asks FirstFor with a path and a space number. Answers build on what
// earlier steps left behind, so the rows cannot be reordered. A missing file counts as a state of
// its own, reported when first met and again after a removal.
TEST(TextureFailures, EachFileOnceUntilItChangesOrAnotherSpaceIsOpened) {
  const testing::TempDir dir;
  const std::string path = (dir.Path() / "Beam.bmp").string();
  const std::string other = (dir.Path() / "Spaceship.bmp").string();
  TextureFailures shown;
  struct Step {
    const char* what;
    std::function<void()> change;
    const std::string& path;
    unsigned long space;
    bool shown;
  };
  const Step steps[] = {
      {"missing", [] {}, path, 7, true},
      {"missing again, as at every rebuild", [] {}, path, 7, false},
      {"another file", [] {}, other, 7, true},
      {"now there, broken", [&] { dir.Write("Beam.bmp", "BM broken"); }, path, 7, true},
      {"the same broken file", [] {}, path, 7, false},
      {"rewritten longer", [&] { dir.Write("Beam.bmp", "BM broken, longer"); }, path, 7, true},
      {"rewritten as long, later",
       [&] {
         // Both texts have 17 characters, so the size cannot tell them apart; the write time is
         // moved on because two quick writes might carry the same one.
         dir.Write("Beam.bmp", "BM broken, LONGER");
         fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(5));
       },
       path, 7, true},
      {"unchanged", [] {}, path, 7, false},
      {"another space opened", [] {}, path, 8, true},
      {"the other file in the other space", [] {}, other, 8, true},
      {"unchanged in that space", [] {}, path, 8, false},
      {"removed", [&] { fs::remove(path); }, path, 8, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    EXPECT_EQ(shown.FirstFor(step.path, step.space), step.shown);
  }
  // The last step reported this very path and space.
  shown.Clear();
  EXPECT_TRUE(shown.FirstFor(path, 8));
}

// The textures that fail in one loading are listed in one box: a file
// found nowhere with every folder it was looked for in (files found in none
// of the same folders together), a file found that cannot be read where it
// was read; one that has been shown already is left out.
TEST(TextureFailureBox, OneBoxListsEveryFailureWithEveryPlaceLooked) {
  platform::ScopedRecordingBackend backend;
  const testing::TempDir dir;
  ResetFilesState();
  std::snprintf(theStartDirectory, sizeof theStartDirectory, "%s", dir.Path().c_str());
  fs::create_directories(dir.Path() / "Textures");
  const std::string beam = dir.Write("Textures/Beam.bmp", "BM broken");
  const std::string start = (dir.Path() / "Textures").string();
  const std::string exe = (fs::read_symlink("/proc/self/exe").parent_path() / "Textures").string();
  // Where the missing ones are looked for: the start-up directory first,
  // the executable's folder next, and more.
  std::string folders;
  for (const std::string& place : DataFilePlaces("Textures\\EarthColor.bmp"))
    folders += "\n    " + fs::path(place).parent_path().string();
  ASSERT_EQ(folders.rfind("\n    " + start + "\n    " + exe + "\n    ", 0), 0u) << folders;
  const char* const one = "Most likely the file is missing or invalid.";
  const char* const several = "Most likely the files are missing or invalid.";

  TextureFailureBox all(one, several);
  all.Add("Textures\\EarthColor.bmp", FindDataFile("Textures\\EarthColor.bmp"), 1);
  all.Add("Textures\\Beam.bmp", beam, 1);
  all.Add("Textures\\Spaceship.bmp", FindDataFile("Textures\\Spaceship.bmp"), 1);
  all.Show();
  EXPECT_THAT(backend->boxes,
              ::testing::ElementsAre(platform::RecordedBox{
                  "Texture Failure", "Couldn't load textures from 3 files.  " + std::string(several) +
                                         "\nNot found: EarthColor.bmp, Spaceship.bmp. Looked for in:" +
                                         folders + "\nCannot be read: " + beam}));
  backend->boxes.clear();

  struct Case {
    const char* what;
    std::string file;
    unsigned long space;
    std::string text;  // empty: no box
  };
  const Case cases[] = {
      {"shown already", "Beam.bmp", 1, ""},
      {"one found that cannot be read: the sentence alone", "Beam.bmp", 2,
       "Couldn't load texture from file " + beam + ".  " + one},
      {"one found nowhere: the places too", "EarthGrey.bmp", 2,
       "Couldn't load texture from file " + start + "/EarthGrey.bmp.  " + one + "\nLooked for in:" + folders},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TextureFailureBox box(one, several);
    const std::string relative = "Textures\\" + c.file;
    box.Add(relative, FindDataFile(relative), c.space);
    EXPECT_EQ(box.Text(), c.text);
    box.Show();
    EXPECT_EQ(backend->boxes.size(), c.text.empty() ? 0u : 1u);
    backend->boxes.clear();
  }
  ResetFilesState();
}

}  // namespace
}  // namespace orvex
