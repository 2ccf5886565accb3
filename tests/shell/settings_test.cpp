// The settings file without a screen: its text read and written, the
// checks of each value against hostile texts, the bounded and
// non-blocking read, the atomic write, where the file lives and where a
// kept window may go.
#include "shell/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/recording_backend.h"
#include "tests/support/temp_dir.h"

namespace orvex::testing {
namespace {

using platform::Point;
using platform::Rect;
using platform::Rgb;

// Checks the settings code by direct calls, from text to values to a window's place.
// FormatSettings and ParseSettings are tested as inverses, and parsing is then fed bad text, where
// a refused value stays unset and does not disturb its neighbours. The file tests cover reading
// and writing on a real temporary folder, and the last test turns kept values into a window
// placement. This helper fills the set for the round trip with awkward values: floats with long
// fractions, a negative eye separation, a folder name holding spaces, = and #, and a place left of
// the origin.
Settings Everything() {
  Settings s;
  s.distances = {12.345f, 1e-3f, -3.25f, 123456.789f};
  s.flags = {0, 1, 0, 1, 1, 0};
  s.fogColor = Rgb(0x12, 0xAB, 0xFF);
  for (std::size_t i = 0; i < kCustomColorCount; i++) s.customColors[i] = Rgb(i, 255 - i, 7 * i);
  s.openFolder = "/home/some one/Spaces = mine #1";
  s.windowPosition = Point{-1200, 35};
  s.windowSize = Point{640, 702};
  s.windowState = platform::WindowState::FullScreen;
  return s;
}

TEST(SettingsText, EveryValueComesBackAsItWasWritten) {
  const Settings all = Everything();
  const std::string text = FormatSettings(all);
  EXPECT_EQ(ParseSettings(text), all) << text;
  // Red comes first in the text, whatever order ColorRef packs its bytes in.
  EXPECT_NE(text.find("fog-color = 0x12ABFF\n"), std::string::npos) << "colours read as 0xRRGGBB";
  // Values that are not set must stay unset, and not come back as zeros.
  EXPECT_EQ(ParseSettings(FormatSettings(Settings{})), Settings{});
}

// Each text holds bad values among good ones: the bad are left out, the
// good still count.
TEST(SettingsText, BadValuesAreLeftOutAndTheOthersKept) {
  struct Case {
    const char* what;
    std::string text;
    std::function<void(Settings&)> expect;  // the values that count, on an empty set
  };
  // The length of 24 is given because the literal holds a NUL: 14 bytes for the first line with
  // its line end and 10 for the second. Without it the text would stop after "fog = 0", a good
  // line.
  const std::string nul("fog = 0\0 junk\nbeams = 0\n", 24);
  std::string binary;
  // 7919 is odd, so its multiples modulo 256 go through all byte values, here 16 times over, line
  // ends and NULs included. The junk is the same on each run of the test.
  for (int i = 0; i < 4096; i++) binary.push_back(static_cast<char>((i * 7919) % 256));
  const std::string huge = std::string(200000, 'x') + " = 1\nstereo = 1\n";
  // Whole Settings are compared, so a value wrongly accepted fails a case just as a lost one does.
  // Among the refused distances, 1e39 is a good number but too large for a float, which ends near
  // 3.4e38, and 250cm starts with a good number but has text after it.
  const std::vector<Case> cases{
      {"empty", "", [](Settings&) {}},
      {"binary junk", binary, [](Settings&) {}},
      {"a NUL byte spoils its line only", nul, [](Settings& s) { s.flags[1] = 0; }},
      {"a huge line", huge, [](Settings& s) { s.flags[3] = 1; }},
      {"no equals sign, unknown key, comment", "fog 0\nspeed = 3\n# earth = 0\nearth=0\n",
       [](Settings& s) { s.flags[0] = 0; }},
      {"distances the dialog refuses",
       "window-width-cm = 0\nviewer-distance-cm = -5\nintrinsic-unit-cm = nan\nwindow-width-cm = inf\n"
       "viewer-distance-cm = 1e39\nintrinsic-unit-cm = 250cm\neye-separation-cm = \n",
       [](Settings&) {}},
      {"distances it stores", "window-width-cm = 31.5\neye-separation-cm = -3\nintrinsic-unit-cm = 1e5\n",
       [](Settings& s) {
         // The order is window width, viewer distance, eye separation, intrinsic unit. Eye
         // separation may be negative, while -5 is refused as a viewer distance in the case above.
         s.distances = {31.5f, std::nullopt, -3.0f, 1e5f};
       }},
      {"flags other than 0 and 1",
       "fog = 2\nbeams = yes\nstereo = 01\nframe-rate = -1\nback-hemisphere = 1\n",
       [](Settings& s) { s.flags[4] = 1; }},
      {"bad colours",
       "fog-color = 0x12345G\ncustom-color-1 = 0x1234567\ncustom-color-2 = 256 0 0\ncustom-color-3 = 1 2\n"
       "custom-color-4 = 1 2 3 4\ncustom-color-0 = 0x000000\ncustom-color-17 = 0x000000\n"
       "custom-color-5 = -1 0 0\n",
       [](Settings&) {}},
      {"good colours, both ways",
       "fog-color = 0xff8000\ncustom-color-16 = 10, 20, 30\ncustom-color-2 = 0 0 255\n",
       [](Settings& s) {
         s.fogColor = Rgb(255, 128, 0);
         // Keys count from 1 to 16 and the array from 0 to 15, which is why custom-color-0 and
         // custom-color-17 are refused above.
         s.customColors[15] = Rgb(10, 20, 30);
         s.customColors[1] = Rgb(0, 0, 255);
       }},
      {"window sizes and places that cannot be",
       "window-size = 0 0\nwindow-size = -5 100\nwindow-size = 100000 100\nwindow-position = 12\n"
       "window-position = a b\nwindow-position = 40000 0\n",
       [](Settings&) {}},
      {"window states that cannot be", "window-state = Maximized\nwindow-state = 2\nwindow-state =\n",
       [](Settings&) {}},
      {"a window state", "window-state = maximized\n",
       [](Settings& s) { s.windowState = platform::WindowState::Maximized; }},
      {"a relative folder", "open-folder = spaces/flat\n", [](Settings&) {}},
      {"the last good value of a key counts, CRLF lines too",
       "fog = 0\r\nfog = 7\r\nwindow-position = 5 6\r\n",
       [](Settings& s) {
         // The later fog = 7 is refused and does not undo the good 0 before it.
         s.flags[2] = 0;
         s.windowPosition = Point{5, 6};
       }},
  };
  for (const Case& c : cases) {
    Settings expected;
    c.expect(expected);
    EXPECT_EQ(ParseSettings(c.text), expected) << c.what;
  }
}

TEST(SettingsText, PathFollowsTheDesktopsSettingsFolder) {
  struct Case {
    const char* xdg;
    const char* home;
    std::string path;
  };
  // XDG_CONFIG_HOME counts only as an absolute path; a relative, empty or unset one gives way to
  // .config under the home folder. If that is not absolute either, the path is empty, which
  // ReadSettingsFile answers with an empty text.
  const std::vector<Case> cases{
      {"/x/conf", "/home/u", "/x/conf/orvex/orvex-complete-d3d.conf"},
      {"relative", "/home/u", "/home/u/.config/orvex/orvex-complete-d3d.conf"},
      {"", "/home/u", "/home/u/.config/orvex/orvex-complete-d3d.conf"},
      {nullptr, "/home/u", "/home/u/.config/orvex/orvex-complete-d3d.conf"},
      {nullptr, "home", ""},
      {nullptr, nullptr, ""},
  };
  // The message names unset variables itself, since streaming a null char pointer is undefined.
  for (const Case& c : cases)
    EXPECT_EQ(SettingsPathFor("orvex-complete-d3d", c.xdg, c.home), c.path)
        << (c.xdg ? c.xdg : "unset") << " " << (c.home ? c.home : "unset");
}

TEST(SettingsFile, ReadsABoundedAmountOfARegularFileOnly) {
  TempDir dir;
  EXPECT_EQ(ReadSettingsFile((dir.Path() / "missing.conf").string()), "");
  EXPECT_EQ(ReadSettingsFile(dir.Path().string()), "") << "a folder";
  EXPECT_EQ(ReadSettingsFile(""), "");

  const std::string fifo = (dir.Path() / "pipe.conf").string();
  // A plain open of a pipe for reading waits until a writer comes, so a blocking read would hang
  // here and not merely fail.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(ReadSettingsFile(fifo), "") << "a pipe with no writer does not hold the start";

  // Ten megabytes of lines: a bounded read, cut at a line's end.
  std::string big = "fog = 0\n";
  while (big.size() < 10 * 1024 * 1024) big += "earth = 0 and some more to fill the line\n";
  const std::string bigFile = dir.Write("big.conf", big);
  // The filler lines give earth a value that is neither 0 nor 1, so fog from the first line is the
  // value to look for after the cut.
  const std::string read = ReadSettingsFile(bigFile);
  EXPECT_LE(read.size(), kMaxSettingsFileSize);
  // The lower bound shows that cutting at a line's end costs part of a line and not most of the
  // text.
  EXPECT_GT(read.size(), kMaxSettingsFileSize / 2);
  EXPECT_EQ(read.back(), '\n');
  EXPECT_EQ(ParseSettings(read).flags[2], 0);

  if (::geteuid() != 0) {  // root reads any file
    const std::string locked = dir.Write("locked.conf", "fog = 0\n");
    ::chmod(locked.c_str(), 0);
    EXPECT_EQ(ReadSettingsFile(locked), "");
  }
}

TEST(SettingsFile, WritesThroughATemporaryAndFailsWithoutHarm) {
  TempDir dir;
  const std::string path = (dir.Path() / "new" / "orvex" / "p.conf").string();
  // An empty optional means success; on failure it holds a message. Neither new nor orvex exists
  // yet, so both levels have to be made.
  EXPECT_EQ(WriteSettingsFile(path, "fog = 0\n"), std::nullopt) << "the folder is made";
  EXPECT_EQ(WriteSettingsFile(path, "fog = 1\n"), std::nullopt) << "and the file replaced";
  EXPECT_EQ(ReadSettingsFile(path), "fog = 1\n");
  // Counts the entries of the folder: the settings file itself should be the one that remains
  // after two writes.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path() / "new" / "orvex"),
                          std::filesystem::directory_iterator{}),
            1)
      << "no temporary is left";

  // A folder that cannot be made: a file stands where it would be.
  const std::string blocker = dir.Write("blocker", "");
  const auto error = WriteSettingsFile(blocker + "/orvex/p.conf", "fog = 0\n");
  ASSERT_TRUE(error.has_value());
  EXPECT_FALSE(error->empty());

  // Mode 0500 forbids making or renaming entries in the folder, yet the file in it could still be
  // overwritten in place. The expected failure thus shows that the write goes through a new entry.
  // The mode is put back at the end so that the folder can be cleared away.
  if (::geteuid() != 0) {
    // A folder one cannot write to: the old file stays as it was.
    ::chmod((dir.Path() / "new" / "orvex").c_str(), 0500);
    EXPECT_TRUE(WriteSettingsFile(path, "fog = 0\n").has_value());
    EXPECT_EQ(ReadSettingsFile(path), "fog = 1\n");
    ::chmod((dir.Path() / "new" / "orvex").c_str(), 0700);
  }
}

TEST(SettingsWindow, KeptPlaceAndSizeOnlyWhereTheWindowCanBeReached) {
  // The backend must exist before placements are worked out, as it supplies the frame's measures.
  platform::ScopedRecordingBackend backend;  // frame: 8 wide, 45 high with caption and menu
  const platform::WindowPlacement fallback = platform::kSquareAt16;
  // The second screen lies left of the first, at negative x, and is 1024 high where the first is
  // 768.
  const std::vector<Rect> screens{{0, 0, 1024, 768}, {-1280, 0, 0, 1024}};
  struct Case {
    const char* what;
    std::optional<Point> position, size;
    platform::WindowPlacement expected;
  };
  // Kept sizes are outer and placements hold client sizes, so 508 by 545 becomes 500 by 500. Place
  // and size are judged apart: a width of 199 leaves 191, under the minimum of 192, and loses the
  // size but not the place, while a place off every screen loses the place but not the size. At x
  // = 1000 just 24 pixels would show, which is too little to reach.
  const std::vector<Case> cases{
      {"nothing kept", {}, {}, fallback},
      {"on the first screen", Point{100, 50}, Point{508, 545}, {100, 50, 500, 500}},
      {"on the screen to the left",
       Point{-1000, 200},
       {},
       {-1000, 200, fallback.clientWidth, fallback.clientHeight}},
      {"below the minimum size",
       Point{100, 50},
       Point{199, 545},
       {100, 50, fallback.clientWidth, fallback.clientHeight}},
      {"the smallest size", {}, Point{200, 237}, {16, 16, 192, 192}},
      {"off every screen", Point{3000, 3000}, Point{508, 545}, {16, 16, 500, 500}},
      {"title bar above the screen", Point{100, -10}, {}, fallback},
      {"title bar below the screen", Point{100, 750}, {}, fallback},
      {"only a sliver on screen", Point{1000, 100}, Point{508, 545}, {16, 16, 500, 500}},
      // A size must fit the screen the window is shown on, and the renderer.
      {"the whole first screen", Point{0, 0}, Point{1024, 768}, {0, 0, 1016, 723}},
      {"a pixel taller than the first screen",
       Point{0, 0},
       Point{1024, 769},
       {0, 0, fallback.clientWidth, fallback.clientHeight}},
      {"the largest coordinates",
       Point{0, 0},
       Point{32767, 32767},
       {0, 0, fallback.clientWidth, fallback.clientHeight}},
      {"larger than the first screen, at the default place", {}, Point{1200, 1000}, fallback},
      {"larger than the first screen, fitting the taller one it is on",
       Point{-1280, 0},
       Point{1200, 1000},
       {-1280, 0, 1192, 955}},
  };
  Settings settings;
  for (const Case& c : cases) {
    // Both fields are overwritten for each case, so one Settings object serves the whole table.
    settings.windowPosition = c.position;
    settings.windowSize = c.size;
    const platform::WindowPlacement p =
        PlacementFromSettings(settings, fallback, screens, platform::kMinClientSide);
    EXPECT_EQ(p.x, c.expected.x) << c.what;
    EXPECT_EQ(p.y, c.expected.y) << c.what;
    EXPECT_EQ(p.clientWidth, c.expected.clientWidth) << c.what;
    EXPECT_EQ(p.clientHeight, c.expected.clientHeight) << c.what;
  }
  settings.windowPosition = Point{100, 50};
  EXPECT_EQ(PlacementFromSettings(settings, fallback, {}, platform::kMinClientSide).x, 16)
      << "no screen known: the default place";

  // On a screen larger than any window the renderers can draw.
  const std::vector<Rect> huge{{0, 0, 40000, 40000}};
  // Asks for a square outer window and returns the client width. The frame takes 8 from the width
  // but 45 from the height, so the two client sides differ by 37.
  const auto clientWidthFor = [&](int outerSide) {
    settings.windowPosition = Point{0, 0};
    settings.windowSize = Point{outerSide, outerSide};
    return PlacementFromSettings(settings, fallback, huge, platform::kMinClientSide).clientWidth;
  };
  // The width comes out at exactly the maximum and the height 37 below it, so the size is still
  // accepted.
  EXPECT_EQ(clientWidthFor(platform::kMaxClientSide + 8), platform::kMaxClientSide);
  // Now the height is 8 over the maximum and the width 45 over, and the whole size gives way to
  // the default.
  EXPECT_EQ(clientWidthFor(platform::kMaxClientSide + 45 + 8), fallback.clientWidth);
  // The screen is 40000 wide, so it is the renderers' limit and not the screen that refuses this
  // size.
  EXPECT_EQ(clientWidthFor(32767), fallback.clientWidth);
}

}  // namespace
}  // namespace orvex::testing
