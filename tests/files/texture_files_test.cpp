// Which texture failures are shown: once per file, again only when the file
// has changed or another space has been opened.
#include "files/texture_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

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

}  // namespace
}  // namespace orvex
