// orvex-render as a user runs it.  Its picture is the program's own frame:
// the same space, options and placement drawn by the edition in the shell
// tests' window give identical pixels, in both complete editions.  Hostile
// options and files end with a message, the documented exit status and no
// file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "files/census.h"
#include "render_d3d/device.h"
#include "shell/complete_d3d.h"
#include "shell/complete_gl.h"
#include "shell/resources.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/png_reader.h"
#include "tests/support/temp_dir.h"
#include "tools/render/render.h"
#include "viewer/options.h"

namespace orvex {
namespace {

namespace fs = std::filesystem;

// What one run of the tool left behind. The status stays -1 when there is no exit status to
// report.
struct ToolRun {
  int status = -1;
  std::string err;
};

// Reads a whole file into a string. A file that cannot be opened gives an empty string rather than
// an error, so two missing files would compare equal; the tests that compare two pictures
// therefore assert the tool's status first.
std::string Slurp(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The tool run in folder with the arguments, standard error kept.
ToolRun Tool(const fs::path& folder, const std::string& arguments) {
  // Standard error goes through a file inside the folder, removed again below so that the folder
  // keeps only what the test and the tool put there.
  const fs::path err = folder / "err.txt";
  // The arguments reach the shell unquoted, so one string can hold several options and must bring
  // its own quotes for spaces or parentheses. The paths stand in single quotes and so must not
  // contain one. The cd makes relative names in the arguments land in the folder.
  const std::string command = "cd '" + folder.string() + "' && '" + RENDER_TOOL + "' " + arguments + " 2>'" +
                              err.string() + "' >/dev/null";
  // std::system gives a wait status, not an exit status: an exit with 2 arrives encoded and
  // WEXITSTATUS takes the 2 out. A shell that could not be started or was ended by a signal
  // becomes -1, which no test expects.
  const int raw = std::system(command.c_str());
  ToolRun run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(err)};
  fs::remove(err);
  return run;
}

constexpr int kSide = 192;  // the smallest client area the window allows

// One picture to draw twice. The same fields set the program's variables in the test body and
// become the tool's options in Arguments, so a new field has to be added in both places.
struct FrameCase {
  const char* name;
  bool d3d;
  const char* space;  // under data/spaces
  bool stereo, backHemisphere, fog;
  Flight flight;
  // Never null, since both users look at its first character; when empty, neither side sets a
  // colour.
  const char* fogColor;  // RRGGBB or empty
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// bytes of the struct.
void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

// Spells a case as tool options. FlatD3DFogColour becomes "--size 192x192 --edition d3d --no-earth
// --forward 0.3 --yaw 25 --pitch 10 --roll 5 --fog-color 203040". The stream writes six
// significant digits, so a flight value with more would reach the tool rounded while PlaceViewer
// gets it in full, and the pixels could differ.
std::string Arguments(const FrameCase& c) {
  std::ostringstream a;
  a << "--size " << kSide << "x" << kSide << " --edition " << (c.d3d ? "d3d" : "gl") << " --no-earth"
    << (c.stereo ? " --stereo" : "") << (c.backHemisphere ? " --back-hemisphere" : "")
    << (c.fog ? "" : " --no-fog") << " --forward " << c.flight.forward << " --yaw " << c.flight.yaw
    << " --pitch " << c.flight.pitch << " --roll " << c.flight.roll;
  if (*c.fogColor) a << " --fog-color " << c.fogColor;
  return a.str();
}

// The Earth stays out: in the shell tests' window it turns as the fake
// clock runs, while the tool's clock stands still.
class RenderToolFrame : public testing::ShellTest, public ::testing::WithParamInterface<FrameCase> {
 protected:
  RenderToolFrame() : ShellTest(kSide, kSide) {}
  // One fixture serves both editions, so the Direct3D state is reset after the OpenGL cases too,
  // before the shell's own teardown.
  void TearDown() override {
    render_d3d::ResetDeviceState();
    ShellTest::TearDown();
  }
};

// Draws the case in the window, reads the last frame back, has the tool draw the same case into a
// PNG, and compares the two pixel by pixel.
TEST_P(RenderToolFrame, ThePictureIsTheProgramsFramePixelForPixel) {
  const FrameCase& c = GetParam();
  const std::string space = SamplePath(c.space);
  // Queued before the run, as the answer the open dialog gives when the first step chooses File >
  // Open.
  backend_->openFileAnswers = {space};
  std::vector<std::uint8_t> frame;
  // The order of the steps matters: the space is opened first, the flags and the placement are set
  // in the next step, and the pixels are read in the one after, so that the frame read was drawn
  // with those settings.
  Run({[&] {
         backend_->Resize(platform::theMainWindow, kSide, kSide);
         Choose(kCommandOpen);
       },
       [&] {
         theEarthFlag = 0;
         theStereoFlag = c.stereo;
         theBackHemisphereFlag = c.backHemisphere;
         theFogFlag = c.fog;
         // The six digits fill the lower 24 bits and the top byte is set to FF: "203040" gives
         // 0xFF203040.
         if (*c.fogColor)
           render_d3d::theFogColor = 0xFF000000u | std::uint32_t(std::stoul(c.fogColor, nullptr, 16));
         PlaceViewer(c.flight);
       },
       [&] { frame = gl_.Pixels(); }},  // the last frame shown
      nullptr, c.d3d ? &CompleteD3DEdition() : &CompleteGLEdition());
  // The streamed text is evaluated only when the assertion fails, so boxes[0] is read only if
  // there is a box.
  ASSERT_TRUE(backend_->boxes.empty()) << backend_->boxes[0].text;
  // The pixels are taken as kSide by kSide below, so the window must really have got that size.
  ASSERT_EQ(backend_->clientRect.Width(), kSide);
  Picture shown = PictureFromBottomUpRows(kSide, kSide, 4, frame.data());
  // The frame has four bytes a pixel and the comparison uses three, so every fourth byte is
  // dropped: 192 x 192 x 4 = 147456 bytes become 110592.
  Picture rgb{kSide, kSide, 3, {}};
  for (std::size_t i = 0; i < shown.pixels.size(); i += 4)
    rgb.pixels.insert(rgb.pixels.end(), shown.pixels.begin() + i, shown.pixels.begin() + i + 3);

  // The tool starts where the program did, with the same small textures.
  const fs::path output = startDirectory_.Path() / "tool.png";
  const ToolRun run = Tool(startDirectory_.Path(), Arguments(c) + " --output tool.png '" + space + "'");
  ASSERT_EQ(run.status, 0) << run.err;
  const Picture picture = testing::ReadPng(output.string());
  // Both sides are asserted before the loop, which indexes the tool's pixels by positions in the
  // program's frame and would run past the end of a smaller picture.
  ASSERT_EQ(picture.width, kSide);
  ASSERT_EQ(picture.height, kSide);
  // Counts pixels, not bytes: one that is off in all three channels counts once.
  int differing = 0;
  for (std::size_t i = 0; i < rgb.pixels.size(); i += 3)
    differing += !std::equal(rgb.pixels.begin() + i, rgb.pixels.begin() + i + 3, picture.pixels.begin() + i);
  EXPECT_EQ(differing, 0) << "pixels differ";
  // A frame of one colour would match trivially.
  EXPECT_NE(std::count(rgb.pixels.begin(), rgb.pixels.end(), rgb.pixels[0]),
            std::ptrdiff_t(rgb.pixels.size()));
}

// The cases give each of the three flags both values and each edition two pictures. The names
// become part of the test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Spaces, RenderToolFrame,
    ::testing::Values(
        FrameCase{"FlatGL", false, "flat/CubeTorus.gen", false, false, true, {0.3, 25, 10, 5}, ""},
        FrameCase{
            "FlatD3DFogColour", true, "flat/CubeTorus.gen", false, false, true, {0.3, 25, 10, 5}, "203040"},
        FrameCase{"SphericalGLBackHemisphere",
                  false,
                  "spherical/QuaternionSpace.mat",
                  false,
                  true,
                  true,
                  {0.2, -40, 0, 0},
                  ""},
        FrameCase{"SphericalD3DStereoNoFog",
                  true,
                  "spherical/QuaternionSpace.mat",
                  true,
                  false,
                  false,
                  {0, 0, 30, 0},
                  ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A command line that must fail. In the cases below status 2 goes with arguments that are refused
// as such, and status 1 with a space, a census name or an output that fails later.
struct HostileCase {
  const char* arguments;
  int status;
  const char* message;  // a part of what standard error says
};

// The tests are named only by number, so the printed parameter shows which command line failed.
void PrintTo(const HostileCase& c, std::ostream* os) { *os << "orvex-render " << c.arguments; }

class RenderToolHostile : public ::testing::TestWithParam<HostileCase> {};

TEST_P(RenderToolHostile, EndsWithAMessageAndTheStatusAndWritesNothing) {
  const HostileCase& c = GetParam();
  testing::TempDir folder;
  // The cases name these entries by relative path: a file without valid content, an empty one, and
  // below a folder where a picture should go.
  folder.Write("bad.gen", "garbage\n1 2 3\n");
  folder.Write("empty.mat", "");
  fs::create_directory(folder.Path() / "folder");
  const ToolRun run = Tool(folder.Path(), std::string(c.arguments));
  EXPECT_EQ(run.status, c.status) << run.err;
  EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  // Only the top level is searched, and only for .png, so the files made above do not count.
  std::vector<std::string> pictures;
  for (const auto& entry : fs::directory_iterator(folder.Path()))
    if (entry.path().extension() == ".png") pictures.push_back(entry.path().filename().string());
  EXPECT_TRUE(pictures.empty()) << pictures[0];
}

// Some cases sit on an edge: 16385 is one past the largest side, and 1e400 is too large for a
// double. Names such as 'm003(-3,2)' are quoted because parentheses mean something to the shell.
// The test names come from the index, so inserting a case renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenderToolHostile,
    ::testing::Values(
        HostileCase{"--size 0", 2, "--size 0: expected WxH"}, HostileCase{"--size 0x100", 2, "--size 0x100"},
        HostileCase{"--size 100000x100000", 2, "each side from 1 to 16384"},
        HostileCase{"--size 16385x1", 2, "--size 16385x1"}, HostileCase{"--size abc", 2, "--size abc"},
        HostileCase{"--size 64x", 2, "--size 64x"}, HostileCase{"--size -5x5", 2, "--size -5x5"},
        HostileCase{"--forward abc", 2, "--forward abc: expected a number"},
        HostileCase{"--yaw nan", 2, "--yaw nan"}, HostileCase{"--pitch 1e400", 2, "--pitch 1e400"},
        HostileCase{"--spin -1", 2, "--spin -1"}, HostileCase{"--edition vulkan", 2, "expected gl or d3d"},
        HostileCase{"--simple gl3", 2, "expected gl or d3d"},
        HostileCase{"--fog-color red", 2, "six hex digits"},
        HostileCase{"--fog-color ff0000", 2, "--fog-color ff0000: needs --edition d3d"},
        HostileCase{"--simple d3d --fog-color ff0000", 2, "needs --edition d3d"},
        HostileCase{"--size 8 --output .", 1, "couldn't write .: is a folder"},
        HostileCase{"--size 8 --output folder/", 1, "couldn't write folder/: is a folder"},
        HostileCase{"--size 8 --output folder", 1, "couldn't write folder: is a folder"},
        HostileCase{"--space flat", 2, "only with --simple"},
        HostileCase{"--simple gl bad.gen", 2, "not a FILE"}, HostileCase{"--bogus", 2, "unknown option"},
        HostileCase{"--output", 2, "--output"}, HostileCase{"a.gen b.gen", 2, "usage"},
        HostileCase{"--output p.png missing.gen", 1,
                    "File Error: Couldn't open file.\nmissing.gen\norvex-render: no picture written: "
                    "missing.gen could "
                    "not be read"},
        HostileCase{"--output p.png bad.gen", 1, "File Error: Couldn't read cutoff radius."},
        HostileCase{"--output p.png empty.mat", 1, "File Error"},
        HostileCase{"--size 8 --output no/such/p.png", 1, "couldn't write no/such/p.png: No such file"},
        HostileCase{"--output p.png --census 'm003(-3,2)'", 1,
                    "orvex-render: There is no census manifold \"m003(-3,2)\".  Nearest: m003(-3,1)"},
        HostileCase{"--output p.png --census ''", 1, "orvex-render: No census manifold was named."},
        HostileCase{"--output p.png --census bad.gen", 1, "There is no census manifold \"bad.gen\""},
        HostileCase{"--census 'm003(-3,1)' bad.gen", 2, "not both"},
        HostileCase{"--simple gl --census 'm003(-3,1)'", 2, "the simple editions draw their own scene"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// Where the picture goes: standard output for "-", a device or a FIFO
// written as it is (never replaced by a file), a link's target replaced.
TEST(RenderTool, ThePictureGoesToEveryKindOfTargetAsItIs) {
  testing::TempDir folder;
  const fs::path& d = folder.Path();
  fs::create_directory(d / "pictures");
  // The link's target is relative to the link's own folder and does not exist yet, so the tool has
  // to create it through the link.
  fs::create_symlink("pictures/p.png", d / "link.png");
  ASSERT_EQ(::mkfifo((d / "fifo").c_str(), 0600), 0);
  // Called directly because Tool throws standard output away, and here that is the picture.
  ASSERT_EQ(
      std::system(("cd '" + d.string() + "' && '" RENDER_TOOL "' --size 8 --output - >stdout.png").c_str()),
      0);
  EXPECT_EQ(testing::ReadPng((d / "stdout.png").string()).width, 8);
  EXPECT_EQ(Tool(d, "--size 8 --output link.png").status, 0);
  // Replacing the link itself with a new file would leave a readable picture under its name, so
  // the link and its target are both checked.
  EXPECT_TRUE(fs::is_symlink(d / "link.png"));
  EXPECT_EQ(testing::ReadPng((d / "pictures" / "p.png").string()).width, 8);
  // A reader that comes after the tool has started gets the whole picture.
  ASSERT_EQ(std::system(("cd '" + d.string() +
                         "' && { '" RENDER_TOOL
                         "' --size 8 --output fifo & sleep 0.2; cat fifo >fifo.png; wait $!; }")
                            .c_str()),
            0);
  // The shell waited for the tool in the background and passed on its status, so a failed write
  // would already have ended the test above.
  EXPECT_EQ(testing::ReadPng((d / "fifo.png").string()).width, 8);
  EXPECT_EQ(fs::symlink_status(d / "fifo").type(), fs::file_type::fifo);
  // Copies of the system's null and full devices, where the folder allows them.
  if (::mknod((d / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0 &&
      ::mknod((d / "full").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0 &&
      std::system(("echo > '" + (d / "null").string() + "'").c_str()) == 0) {
    EXPECT_EQ(Tool(d, "--size 8 --output null").status, 0);
    // Every write to this device fails with "no space left", which gives a full disk without
    // filling one.
    const ToolRun full = Tool(d, "--size 8 --output full");
    EXPECT_EQ(full.status, 1);
    EXPECT_NE(full.err.find("couldn't write full: the disk is full"), std::string::npos) << full.err;
    EXPECT_EQ(fs::symlink_status(d / "null").type(), fs::file_type::character);
    EXPECT_EQ(fs::symlink_status(d / "full").type(), fs::file_type::character);
  }
}

// The simple editions' helpers answer under their own names.
TEST(RenderTool, TheHelpersAnswerHelpAndVersionAsThemselves) {
  // The expected name is taken from the helper's own path, so the test follows the name the build
  // gives it.
  for (const std::string helper : {RENDER_SIMPLE_GL, RENDER_SIMPLE_D3D}) {
    const std::string name = fs::path(helper).filename().string();
    testing::TempDir folder;
    const fs::path out = folder.Path() / "out.txt";
    ASSERT_EQ(std::system(("'" + helper + "' --help >'" + out.string() + "'").c_str()), 0);
    // Searching backwards from position 0 can match only at the start, so this is a test for a
    // prefix.
    EXPECT_EQ(Slurp(out).rfind("usage: " + name + " [OPTION]...\n", 0), 0u) << Slurp(out);
    ASSERT_EQ(std::system(("'" + helper + "' --version >'" + out.string() + "'").c_str()), 0);
    EXPECT_EQ(Slurp(out).rfind(name + " ", 0), 0u) << Slurp(out);
  }
}

TEST(RenderTool, TheSameInputGivesTheSameBytesAndTheDefaultSize) {
  testing::TempDir folder;
  const std::string space = std::string(ORVEX_SOURCE_DIR) + "/data/spaces/flat/CubeTorus.gen";
  ASSERT_EQ(Tool(folder.Path(), "--spin 3.5 --output a.png '" + space + "'").status, 0);
  ASSERT_EQ(Tool(folder.Path(), "--spin 3.5 --output b.png '" + space + "'").status, 0);
  // The bytes of the files are compared, not just the pixels, so anything in the PNG that varied
  // from run to run, such as a time, would fail here.
  EXPECT_EQ(Slurp(folder.Path() / "a.png"), Slurp(folder.Path() / "b.png"));
  const Picture picture = testing::ReadPng((folder.Path() / "a.png").string());
  EXPECT_EQ(picture.width, 691);
  EXPECT_EQ(picture.height, 691);
}

// A census manifold by name is drawn as its generator file is.
TEST(RenderTool, ACensusManifoldByNameIsDrawnAsItsGeneratorFile) {
  testing::TempDir folder;
  std::string error;
  const auto census =
      CensusCatalogue::Open(std::string(ORVEX_SOURCE_DIR) + "/data/census/closed_census.dat", error);
  ASSERT_TRUE(census) << error;
  // The name must be one the catalogue holds, because the result of Find is dereferenced directly.
  const auto text = census->GeneratorText(*census->Find("m003(-2,3)"), error);
  ASSERT_TRUE(text) << error;
  const std::string file = folder.Write("meyerhoff.gen", *text);
  for (const char* edition : {"gl", "d3d"}) {
    SCOPED_TRACE(edition);
    const std::string options = std::string("--size 96 --forward 0.2 --yaw 20 --edition ") + edition;
    // The name is written with a capital and a space, unlike the one looked up above, so this also
    // covers the looser spelling.
    ASSERT_EQ(Tool(folder.Path(), options + " --output name.png --census 'M003(-2, 3)'").status, 0);
    ASSERT_EQ(Tool(folder.Path(), options + " --output file.png '" + file + "'").status, 0);
    EXPECT_EQ(Slurp(folder.Path() / "name.png"), Slurp(folder.Path() / "file.png"));
    const Picture picture = testing::ReadPng((folder.Path() / "name.png").string());
    // Two black pictures would be equal as well, so at least one byte must differ from 0.
    EXPECT_NE(std::count(picture.pixels.begin(), picture.pixels.end(), 0),
              std::ptrdiff_t(picture.pixels.size()));
  }
}

TEST(RenderTool, WithoutAFileOrWithSimpleItDrawsTheEditionsOwnScene) {
  testing::TempDir folder;
  ASSERT_EQ(Tool(folder.Path(), "--size 64 --output empty.png").status, 0);
  ASSERT_EQ(Tool(folder.Path(), "--size 64 --simple gl --space hyperbolic --output simple.png").status, 0);
  const Picture empty = testing::ReadPng((folder.Path() / "empty.png").string());
  const Picture simple = testing::ReadPng((folder.Path() / "simple.png").string());
  ASSERT_EQ(empty.width, 64);
  ASSERT_EQ(simple.width, 64);
  // The complete edition's empty frame is black without its hint; the
  // simple one's background light grey.
  EXPECT_EQ(std::count(empty.pixels.begin(), empty.pixels.end(), 0), std::ptrdiff_t(empty.pixels.size()));
  // Only the first byte is checked, the red of the corner pixel, where the scene is expected to
  // leave the background free.
  EXPECT_EQ(simple.pixels[0], 191);
}

}  // namespace
}  // namespace orvex
