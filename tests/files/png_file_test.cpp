// The PNG writer: what it writes reads back through libpng as the same
// pixels, and a write that cannot be done says why and leaves nothing
// under the target name or beside it.
#include "files/png_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/png_reader.h"
#include "tests/support/temp_dir.h"

namespace orvex {
namespace {

namespace fs = std::filesystem;

// Pixels that exercise every filter: gradients, a sharp edge, noise.
Picture Sample(int width, int height, int channels) {
  Picture picture{width, height, channels, {}};
  // The fixed start value gives the same noise on each run, and unsigned arithmetic lets the
  // multiplication wrap without undefined behaviour.
  unsigned seed = 12345;
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++)
      for (int c = 0; c < channels; c++) {
        seed = seed * 1103515245u + 12345u;
        // Only the low 8 bits are kept below, so the gradients wrap: at x = 37, 37 * 7 = 259 is
        // stored as 3. The noise is channel 3, so it reaches RGBA pictures only.
        const int value = c == 0 ? x * 7 : c == 1 ? y * 5 : c == 2 ? (x < width / 2 ? 0 : 255) : (seed >> 16);
        picture.pixels.push_back(std::uint8_t(value));
      }
  return picture;
}

// The iterator gives hidden files too, so a leftover temporary shows whatever its name. Its order
// is unspecified: sort the names before comparing more than one.
std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  return names;
}

struct RoundTrip {
  int width, height, channels;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RoundTrip.
void PrintTo(const RoundTrip& c, std::ostream* os) {
  *os << c.width << "x" << c.height << (c.channels == 4 ? " RGBA" : " RGB");
}

class PngRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(PngRoundTrip, ReadsBackAsTheSamePixelsAndTheSameBytesEachTime) {
  const auto [width, height, channels] = GetParam();
  testing::TempDir folder;
  const std::string path = (folder.Path() / "picture.png").string();
  const Picture picture = Sample(width, height, channels);
  ASSERT_EQ(WritePngFile(path, picture), "");
  EXPECT_EQ(testing::ReadPng(path, channels), picture);
  EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{"picture.png"});  // no temporary left
  std::ifstream file(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
  // Encoding the picture a second time must give the file's exact bytes, so nothing that varies
  // between calls may enter the output.
  EXPECT_EQ(bytes, EncodePng(picture));
}

INSTANTIATE_TEST_SUITE_P(Sizes, PngRoundTrip,
                         ::testing::Values(RoundTrip{1, 1, 3}, RoundTrip{37, 5, 3}, RoundTrip{16, 40, 4},
                                           RoundTrip{300, 2, 4}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so the text
                           // of PrintTo with its space won't do; 37 x 5 with 3 channels becomes
                           // "37x5Rgb".
                           const RoundTrip& c = info.param;
                           return std::to_string(c.width) + "x" + std::to_string(c.height) +
                                  (c.channels == 4 ? "Rgba" : "Rgb");
                         });

TEST(PngFile, ReplacesAnOlderFileWhole) {
  testing::TempDir folder;
  // The old content is no PNG, so reading the picture back proves it was replaced.
  const std::string path = folder.Write("old.png", std::string(100000, 'x'));
  const Picture picture = Sample(8, 8, 3);
  ASSERT_EQ(WritePngFile(path, picture), "");
  EXPECT_EQ(testing::ReadPng(path, 3), picture);
}

TEST(PngFile, AFailingWriteSaysWhyAndLeavesNoFile) {
  testing::TempDir folder;
  const Picture picture = Sample(4, 4, 3);
  fs::create_directory(folder.Path() / "taken.png");
  const struct {
    std::string path;
    Picture picture;
  } cases[] = {
      {(folder.Path() / "missing" / "p.png").string(), picture},  // no such folder
      {(folder.Path() / "taken.png").string(), picture},          // a folder of that name
      {(folder.Path() / "empty.png").string(), Picture{}},
      {(folder.Path() / "short.png").string(), Picture{4, 4, 3, std::vector<std::uint8_t>(47)}},
      {(folder.Path() / "grey.png").string(), Picture{4, 4, 1, std::vector<std::uint8_t>(16)}},
  };
  // An empty string means success, so each case must return some text. The short picture has 47 of
  // its 4 * 4 * 3 = 48 bytes; the grey one has all 16, so its single channel is what gets it
  // refused.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_NE(WritePngFile(c.path, c.picture), "");
  }
  EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{"taken.png"});
  EXPECT_TRUE(fs::is_directory(folder.Path() / "taken.png"));
}

TEST(PngFile, AReadOnlyFolderIsRefused) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
  testing::TempDir folder;
  fs::permissions(folder.Path(), fs::perms::owner_read | fs::perms::owner_exec);
  // EXPECT, not ASSERT: a failure here must still reach the line that gives the rights back.
  EXPECT_NE(WritePngFile((folder.Path() / "p.png").string(), Sample(2, 2, 3)), "");
  fs::permissions(folder.Path(), fs::perms::owner_all);
  EXPECT_TRUE(Entries(folder.Path()).empty());
}

TEST(PngFile, BottomUpRowsComeOutTopRowFirst) {
  // Rows are 6 bytes with no padding to a multiple of 4; they change places while the bytes within
  // each keep their order.
  const std::uint8_t rows[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};  // 2 x 2 RGB, bottom row first
  const Picture picture = PictureFromBottomUpRows(2, 2, 3, rows);
  EXPECT_EQ(picture.pixels, (std::vector<std::uint8_t>{7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6}));
}

}  // namespace
}  // namespace orvex
