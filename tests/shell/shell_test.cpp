// The shell through the recording backend: the entry, the window, the GL
// context and its failures, the loop, every menu command, keys, wheel,
// steering and the dialogs.
#include <GL/gl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "command_line/command_line.h"
#include "platform/backend_objects.h"
#include "render_gl/draw_frame.h"
#include "render_gl/spinning_earth.h"
#include "shell/complete.h"
#include "shell/complete_gl.h"
#include "shell/resources.h"
#include "space/space.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/shell_checks.h"
#include "viewer/navigation.h"
#include "viewer/options.h"
#include "viewer/projection.h"

namespace orvex::testing {
namespace {

using namespace platform;
using ::testing::ElementsAre;

// Compares whole strings, so a count of "wglMakeCurrent" leaves out "wglMakeCurrent none".
int Count(const std::vector<std::string>& calls, const std::string& call) {
  return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

// Compares the sixteen floats bit for bit, without a tolerance. That works where both matrices
// come from the same arithmetic on the same input, as in the steering test; 0.0 and -0.0 would
// count as different.
bool SameMatrix(const Matrix44& a, const Matrix44& b) {
  return std::memcmp(a.data(), b.data(), sizeof(float) * 16) == 0;
}

// ---- Start-up, the window, the loop and shut-down ------------------------------------

TEST_F(ShellTest, WindowIsTheLargestSquareThatFitsAtSixteenSixteen) {
  // The window class is copied during the run because theMainWindow is null again once Run
  // returns.
  WindowClass seen;
  EXPECT_EQ(Run({[&] { seen = theMainWindow->windowClass; }}), 0);
  ASSERT_EQ(backend_->windows.size(), 1u);
  const RecordedWindow& w = backend_->windows[0];
  EXPECT_EQ(w.className, "Orvex Window Class");
  EXPECT_EQ(w.title, "Orvex (OpenGL)");
  EXPECT_EQ(w.style, kWsOverlappedWindow | kWsVisible);
  // 1024 x 768, FX = FY = 4, C = 18, M = 19: a = 984, b = 691.
  EXPECT_EQ(w.x, 16);
  EXPECT_EQ(w.y, 16);
  // The free width is 1024 - 2 * 16 - 2 * 4 = 984 and the free height 768 - 2 * 16 - 2 * 4 - 18 -
  // 19 = 691. The smaller one is the client side, and the frame goes back on: 691 + 8 = 699 wide,
  // 691 + 8 + 18 + 19 = 736 high.
  EXPECT_EQ(w.width, 699);
  EXPECT_EQ(w.height, 736);
  EXPECT_EQ(backend_->clientRect, (Rect{0, 0, 691, 691}));

  EXPECT_EQ(seen.proc, &MainWindowProc);
  EXPECT_EQ(seen.style, unsigned{kCsHRedraw | kCsVRedraw});
  EXPECT_EQ(seen.background, Background::Black);
  ASSERT_TRUE(seen.icon && seen.cursor && seen.menu);
  EXPECT_EQ(seen.icon->name, "OrvexCompleteIcon");
  EXPECT_EQ(seen.cursor->name, "OrvexCursor");
  EXPECT_EQ(seen.menu->name, "OrvexMenu");
}

// Calls ComputeMainWindowSize directly, without a run, after setting the screen and frame measures
// on the backend. In the portrait case the width leaves 800 - 32 - 6 = 762 and the height 1280 -
// 32 - 10 - 40 = 1198, so 762 wins and the outer size is 768 x 812. In the third the height wins
// with 1080 - 32 - 16 - 43 = 989.
TEST_F(ShellTest, WindowSizeTakesTheSmallerOfTheTwoFreeSides) {
  struct Case {
    int w, h, fx, fy, c, m;
    MainWindowSize expected;
  };
  const Case cases[] = {
      {1024, 768, 4, 4, 18, 19, {691, 699, 736}},
      {800, 1280, 3, 5, 20, 20, {762, 768, 812}},  // portrait: the width limits
      {1920, 1080, 8, 8, 23, 20, {989, 1005, 1048}},
  };
  for (const Case& c : cases) {
    backend_->screenWidth = c.w;
    backend_->screenHeight = c.h;
    backend_->frameX = c.fx;
    backend_->frameY = c.fy;
    backend_->captionHeight = c.c;
    backend_->menuHeight = c.m;
    const MainWindowSize size = ComputeMainWindowSize();
    EXPECT_EQ(size.client, c.expected.client) << c.w << "x" << c.h;
    EXPECT_EQ(size.outerWidth, c.expected.outerWidth) << c.w << "x" << c.h;
    EXPECT_EQ(size.outerHeight, c.expected.outerHeight) << c.w << "x" << c.h;
  }
}

// Looks at the GL objects from inside a step, while they exist, and again after Run. The second
// look is possible because the fixture's own offscreen context stays current when the program has
// let go of its recorded one.
TEST_F(ShellTest, RunMakesTheContextDrawsFramesAndReleasesEverythingInOrder) {
  bool listsDuringRun = false, texturesDuringRun = false;
  const int code = Run({[&] {
    listsDuringRun = theEarth && theEarth->DisplayList(SpinningEarth::kLevels - 1) != 0;
    texturesDuringRun = true;
    // Relies on the run's textures having the names 1 to 4, one for each texture file that SetUp
    // writes. GL calls a name a texture only once it has been bound, so a name merely reserved
    // would fail here.
    for (GLuint name = 1; name <= 4; name++) texturesDuringRun = texturesDuringRun && glIsTexture(name);
  }});
  EXPECT_EQ(code, 0);
  // The streamed caption is evaluated only when the check fails, and then there is a first box to
  // read.
  EXPECT_TRUE(backend_->boxes.empty()) << backend_->boxes[0].caption;
  EXPECT_TRUE(listsDuringRun);
  EXPECT_TRUE(texturesDuringRun);

  // The number of swaps depends on how many frames the loop happened to run, so they are taken out
  // before the order of the other calls is compared and are counted separately below.
  std::vector<std::string> calls = backend_->glCalls;
  calls.erase(std::remove(calls.begin(), calls.end(), "SwapBuffers"), calls.end());
  EXPECT_THAT(calls, ElementsAre("GetDC", "ChoosePixelFormat", "SetPixelFormat", "wglCreateContext",
                                 "wglMakeCurrent", "wglMakeCurrent none", "wglDeleteContext", "ReleaseDC"));
  EXPECT_GT(Count(backend_->glCalls, "SwapBuffers"), 0);
  ASSERT_EQ(backend_->pixelFormatRequests.size(), 1u);
  const PixelFormatDescriptor& pfd = backend_->pixelFormatRequests[0];
  // 40 is the byte size of the Win32 pixel format descriptor, which that structure has to state
  // about itself.
  EXPECT_EQ(pfd.size, 40);
  EXPECT_EQ(pfd.version, 1);
  EXPECT_EQ(pfd.flags, std::uint32_t{kPfdDrawToWindow | kPfdSupportOpenGL | kPfdDoubleBuffer});
  EXPECT_EQ(pfd.pixelType, kPfdTypeRgba);
  EXPECT_EQ(pfd.colorBits, 24);
  EXPECT_EQ(pfd.alphaBits, 8);
  EXPECT_EQ(pfd.depthBits, 24);
  EXPECT_EQ(pfd.accumBits + pfd.stencilBits + pfd.auxBuffers, 0);

  // Everything the run made is gone.
  EXPECT_EQ(theMainWindow, nullptr);
  EXPECT_EQ(theEarth, nullptr);
  EXPECT_EQ(theDeviceContext, nullptr);
  EXPECT_EQ(theRenderingContext, nullptr);
  for (GLuint name = 1; name <= 4; name++) EXPECT_FALSE(glIsTexture(name)) << name;
}

// The first step is empty so that at least one frame is drawn before the second reads the pixel at
// (32, 32), the middle of the 64 x 64 buffer. With no space open nothing sets the title either.
TEST_F(ShellTest, NoArgumentShowsAnEmptyBlackWindow) {
  std::array<std::uint8_t, 4> centre{};
  EXPECT_EQ(Run({[&] {}, [&] { centre = gl_.Pixel(32, 32); }}), 0);
  EXPECT_EQ(theNumMatrices, 0);
  EXPECT_TRUE(backend_->titles.empty());
  EXPECT_EQ(centre[0] + centre[1] + centre[2], 0);
}

// Picks the item through the backend and leaves the queue alone, so the main loop itself meets the
// quit. The second step must not run, which shows that the loop ended on this quit and not on the
// one Run posts after the last step.
TEST_F(ShellTest, FileExitEndsTheLoopWithCodeZero) {
  int stepsAfterQuit = 0;
  EXPECT_EQ(Run({[&] { backend_->ChooseMenuItem(theMainWindow, kCommandExit); }, [&] { ++stepsAfterQuit; }}),
            0);
  EXPECT_EQ(stepsAfterQuit, 0);
  EXPECT_EQ(theMainWindow, nullptr);
  EXPECT_EQ(Count(backend_->glCalls, "ReleaseDC"), 1);
}

// Close is sent, not posted, so its effects can be read in the same step: the window still exists
// and a message is waiting in the queue. The one ReleaseDC shows that shut-down ran once.
TEST_F(ShellTest, CloseOnlyAsksTheLoopToEnd) {
  bool aliveAfterClose = false, quitPending = false;
  int stepsAfterQuit = 0;
  EXPECT_EQ(Run({[&] {
                   Send(Message::Close);
                   aliveAfterClose = IsWindow(theMainWindow);
                   quitPending = MessagesPending();
                 },
                 [&] { ++stepsAfterQuit; }}),
            0);
  EXPECT_TRUE(aliveAfterClose) << "the window is destroyed in shut-down, not by the close request";
  EXPECT_TRUE(quitPending);
  EXPECT_EQ(stepsAfterQuit, 0);
  EXPECT_EQ(theMainWindow, nullptr);
  EXPECT_EQ(Count(backend_->glCalls, "ReleaseDC"), 1);
}

// The call's name does three jobs: it is the key that makes the backend fail that call, it decides
// which releases are expected, and it becomes the test's name. Caption and text are those of the
// box the user should see.
struct GraphicsFailure {
  const char* call;
  const char* caption;
  const char* text;
};

// Runs the program with one of the five start-up graphics calls failing, a different one for each
// parameter.
class InitGraphicsFailureTest : public ShellTest, public ::testing::WithParamInterface<GraphicsFailure> {};

TEST_P(InitGraphicsFailureTest, ShowsItsOneBoxRunsNoFrameAndStillReleasesTheDeviceContext) {
  const GraphicsFailure& f = GetParam();
  // Must be set before Run, since the context is made before the first pump and therefore before
  // any step could set it.
  backend_->failing.insert(f.call);
  int steps = 0;
  EXPECT_EQ(Run({[&] { ++steps; }}), 0);
  ASSERT_EQ(backend_->boxes.size(), 1u);
  EXPECT_EQ(backend_->boxes[0], (RecordedBox{f.caption, f.text}));
  EXPECT_EQ(steps, 0);
  EXPECT_EQ(backend_->pumps, 0);  // the loop never ran
  EXPECT_EQ(Count(backend_->glCalls, "SwapBuffers"), 0);
  // What is released depends on how far the start got. Without a device context there is none to
  // give back; from ChoosePixelFormat on there is one.
  const bool gotDC = std::string(f.call) != "GetDC";
  EXPECT_EQ(Count(backend_->glCalls, "ReleaseDC"), gotDC ? 1 : 0);
  // Of the five calls only wglMakeCurrent comes after a context has been created, so only its
  // failure leaves one to delete.
  EXPECT_EQ(Count(backend_->glCalls, "wglDeleteContext"), std::string(f.call) == "wglMakeCurrent" ? 1 : 0);
  EXPECT_EQ(theDeviceContext, nullptr);
  EXPECT_EQ(theRenderingContext, nullptr);
  EXPECT_EQ(theMainWindow, nullptr);
  EXPECT_EQ(theEarth, nullptr);
}

// The parameters stand in the order in which the program makes the calls. The call names consist
// of letters alone, as a test name's suffix needs.
INSTANTIATE_TEST_SUITE_P(
    EachStep, InitGraphicsFailureTest,
    ::testing::Values(GraphicsFailure{"GetDC", "GetDC() failed",
                                      "Can't get a device context to initialize OpenGL."},
                      GraphicsFailure{"ChoosePixelFormat", "ChoosePixelFormat() failed",
                                      "Can't get a pixel format to initialize OpenGL."},
                      GraphicsFailure{"SetPixelFormat", "SetPixelFormat() failed",
                                      "Can't set the pixel format to initialize OpenGL."},
                      GraphicsFailure{"wglCreateContext", "wglCreateContext() failed",
                                      "Can't get an OpenGL rendering context."},
                      GraphicsFailure{"wglMakeCurrent", "wglMakeCurrent() failed",
                                      "Can't set the current rendering context."}),
    [](const auto& info) { return std::string(info.param.call); });

// A window that could not be made has no box of its own. The start goes on to ask for the device
// context, and the failure is reported there, in the one box expected.
TEST_F(ShellTest, NoWindowMeansTheFirstGraphicsStepFails) {
  backend_->failing.insert("CreateWindow");
  EXPECT_EQ(Run({}), 0);
  ASSERT_EQ(backend_->boxes.size(), 1u);
  EXPECT_EQ(backend_->boxes[0].caption, "GetDC() failed");
}

// Sends the same display change twice, first minimized and then restored. The empty steps between
// let frames of the loop go by, so that the swap count and the Earth's angle show what the loop
// does while the window is minimized.
TEST_F(ShellTest, DisplayChangeRemakesTheContextUnlessMinimized) {
  std::vector<std::string> callsWhileMinimized;
  int swapsBefore = 0, swapsWhileMinimized = 0;
  double spinBefore = 0, spinAfter = 0;
  bool listsAgain = false, texturesAgain = true;
  std::array<GLint, 4> viewport{};
  Run({[&] {
         backend_->Minimize(theMainWindow);
         EXPECT_EQ(theWindowIsMinimized, 1);
         callsWhileMinimized = backend_->glCalls;
         // As in Win32, wParam holds the bits per pixel and lParam the new width and height packed
         // into one value.
         Send(Message::DisplayChange, 32, static_cast<LParam>(MakeLong(1024, 768)));
         EXPECT_EQ(backend_->glCalls, callsWhileMinimized);  // nothing released, nothing made
         swapsBefore = Count(backend_->glCalls, "SwapBuffers");
         spinBefore = theEarth->SpinAngle();
       },
       [&] {}, [&] {},  // a few frames while minimized
       [&] {
         // The count taken in the first step is subtracted, so just the swaps made while minimized
         // are left.
         swapsWhileMinimized = Count(backend_->glCalls, "SwapBuffers") - swapsBefore;
         spinAfter = theEarth->SpinAngle();
         backend_->Restore(theMainWindow);
         EXPECT_EQ(theWindowIsMinimized, 0);
         // Clearing the record lets the next check list the whole remake from its first call, and
         // lets the last step count only the swaps made after it.
         backend_->glCalls.clear();
         Send(Message::DisplayChange, 32, static_cast<LParam>(MakeLong(1024, 768)));
         // The old context and device context must be given up before new ones are asked for, so
         // the three releases come first. The lists and textures went with the old context, hence
         // the look at both below.
         EXPECT_THAT(backend_->glCalls, ElementsAre("wglMakeCurrent none", "wglDeleteContext", "ReleaseDC",
                                                    "GetDC", "ChoosePixelFormat", "SetPixelFormat",
                                                    "wglCreateContext", "wglMakeCurrent"));
         listsAgain = theEarth->DisplayList(SpinningEarth::kLevels - 1) != 0;
         for (GLuint name = 1; name <= 4; name++) texturesAgain = texturesAgain && glIsTexture(name);
         backend_->Resize(theMainWindow, 40, 30);  // below the minimum: 192 x 192
         glGetIntegerv(GL_VIEWPORT, viewport.data());
       },
       [&] { EXPECT_GT(Count(backend_->glCalls, "SwapBuffers"), 0) << "drawing goes on"; }});
  EXPECT_EQ(swapsWhileMinimized, 0);
  EXPECT_NE(spinAfter, spinBefore) << "the Earth keeps turning while minimized";
  EXPECT_TRUE(listsAgain);
  EXPECT_TRUE(texturesAgain);
  EXPECT_EQ(viewport, (std::array<GLint, 4>{0, 0, 192, 192}));
  // The smallest client area of 192 x 192 is asked for as an outer size: 8 + 192 = 200 wide and 18
  // + 19 + 8 + 192 = 237 high. That is why the request for 40 x 30 above ends in a viewport of 192
  // x 192.
  EXPECT_EQ(backend_->lastMinTrackSize, (Point{2 * 4 + 192, 18 + 19 + 2 * 4 + 192}));
  EXPECT_TRUE(backend_->boxes.empty());
}

// The failure is switched on inside the first step, when the first context already exists, so the
// start succeeds and the remake is what fails. The failing call shows its own box first, then the
// program says that it gives up, and the quit keeps the second step from running.
TEST_F(ShellTest, FailedReinitializationSaysSoAndQuits) {
  int stepsAfter = 0;
  EXPECT_EQ(Run({[&] {
                   backend_->failing.insert("wglCreateContext");
                   Send(Message::DisplayChange, 32, static_cast<LParam>(MakeLong(1024, 768)));
                 },
                 [&] { ++stepsAfter; }}),
            0);
  EXPECT_EQ(stepsAfter, 0);
  EXPECT_THAT(backend_->boxes,
              ElementsAre(RecordedBox{"wglCreateContext() failed", "Can't get an OpenGL rendering context."},
                          RecordedBox{"We're cooked.", "Can't reinitialize graphics.  Bye."}));
  EXPECT_EQ(Count(backend_->glCalls, "ReleaseDC"), 2);  // after the first context and after the failed one
  EXPECT_EQ(theMainWindow, nullptr);
}

// Both 300 and 200 are above the 192 minimum, so the size is taken as given. Resize is handled
// within the step, which lets the projection be read just before and just after it; the change
// from a square client area to an oblong one must show in the matrix.
TEST_F(ShellTest, ResizeRebuildsTheProjectionsAndSetsTheViewport) {
  Matrix44 before, after;
  std::array<GLint, 4> viewport{};
  Run({[&] {
    before = theProjections[0][0];
    backend_->Resize(theMainWindow, 300, 200);
    after = theProjections[0][0];
    glGetIntegerv(GL_VIEWPORT, viewport.data());
  }});
  EXPECT_FALSE(SameMatrix(before, after));
  EXPECT_EQ(viewport, (std::array<GLint, 4>{0, 0, 300, 200}));
}

// ---- Menu commands and check marks ---------------------------------------------------

TEST_F(ShellTest, MenuHasTheEditionsItemsInOrder) {
  // Popup captions are written as they are and items with two leading spaces and their id, so one
  // list checks the order, the nesting, the texts and the ids together.
  std::vector<std::string> lines;
  Run({[&] {
    MenuHandle bar = GetMenu(theMainWindow);
    for (int p = 0; p < GetMenuItemCount(bar); p++) {
      lines.push_back(GetMenuItemText(bar, p, kMfByPosition));
      MenuHandle popup = GetSubMenu(bar, p);
      for (int i = 0; i < GetMenuItemCount(popup); i++)
        lines.push_back("  " + GetMenuItemText(popup, i, kMfByPosition) + " " +
                        std::to_string(popup->items[i].id));
    }
  }});
  EXPECT_THAT(lines,
              ElementsAre("&File", "  &Open... 40001", "  Open &Census Manifold... 40014",
                          "  Save &Picture... 40013", "  E&xit 40002", "&View", "  &Earth 40003",
                          "  &Beams 40004", "  Space &Info... 40015", "&Options", "  &Fog 40005",
                          "  &Stereo 40007", "  &Perspective... 40008", "  &Back Hemisphere 40009",
                          "  Frame &Rate 40010", "&Help", "  &Instructions... 40011", "  &About... 40012"));
}

// Each command is chosen twice: the first time must give 1 - initial, the second the initial value
// again. The test thus checks the start-up values as well, and leaves the flags as it found them.
TEST_F(ShellTest, EachToggleCommandFlipsItsFlag) {
  struct Toggle {
    unsigned command;
    int* flag;
    int initial;
  };
  const Toggle toggles[] = {{kCommandEarth, &theEarthFlag, 1},
                            {kCommandBeams, &theBeamsFlag, 1},
                            {kCommandFog, &theFogFlag, 1},
                            {kCommandStereo, &theStereoFlag, 0},
                            {kCommandBackHemisphere, &theBackHemisphereFlag, 0},
                            {kCommandFrameRate, &theFrameRateFlag, 0}};
  Run({[&] {
    for (const Toggle& t : toggles) {
      EXPECT_EQ(*t.flag, t.initial) << t.command;
      Choose(t.command);
      EXPECT_EQ(*t.flag, 1 - t.initial) << t.command;
      Choose(t.command);
      EXPECT_EQ(*t.flag, t.initial) << t.command;
    }
    // Fog Color... is the Direct3D edition's; it and unknown ids do nothing.
    for (unsigned command : {unsigned{kCommandFogColor}, 40014u, 0u})
      HandleMenuCommand(command, theMainWindow);
  }});
  EXPECT_TRUE(backend_->dialogs.empty());
  EXPECT_TRUE(backend_->colorDialogs.empty());
  EXPECT_TRUE(backend_->openFileDialogs.empty());
}

// The flags are written directly, without their commands, so a check mark can change only through
// the popup's opening. Popups are numbered from 0 along the bar: File 0, View 1, Options 2.
TEST_F(ShellTest, CheckMarksFollowTheFlagsOnTheOpeningPopupOnly) {
  std::vector<unsigned> options, view, viewAfter;
  Run({[&] {
    MenuHandle bar = GetMenu(theMainWindow);
    auto states = [](MenuHandle menu, std::vector<unsigned> ids) {
      std::vector<unsigned> result;
      // Looked up by command from the bar, so an item is found in whichever popup holds it.
      for (unsigned id : ids) result.push_back(GetMenuState(menu, id, kMfByCommand));
      return result;
    };
    theFogFlag = 0;
    theStereoFlag = 1;
    theBackHemisphereFlag = 0;
    theFrameRateFlag = 1;
    theEarthFlag = 0;
    backend_->OpenPopup(theMainWindow, 2);  // Options
    options = states(bar, {kCommandFog, kCommandStereo, kCommandBackHemisphere, kCommandFrameRate});
    view = states(bar, {kCommandEarth, kCommandBeams});
    backend_->OpenPopup(theMainWindow, 1);  // View
    viewAfter = states(bar, {kCommandEarth, kCommandBeams});
  }});
  EXPECT_THAT(options, ElementsAre(0u, unsigned{kMfChecked}, 0u, unsigned{kMfChecked}));
  EXPECT_THAT(view, ElementsAre(0u, 0u)) << "View's items are not on the Options popup";
  // The beams flag was not touched and still has its start-up value of 1, so Beams gains its mark
  // once View itself opens.
  EXPECT_THAT(viewAfter, ElementsAre(0u, unsigned{kMfChecked}));
}

// The read-out takes the title while it is on; off, the title is the
// space's name again, or the edition's before any space.
struct TitleCase {
  const char* file;  // a sample, or none
  const char* title;
};
void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.title; }
class FrameRateTitleTest : public ShellTest, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(FrameRateTitleTest, FrameRateOffPutsTheSpacesTitleBack) {
  // Must stay alive until Run returns, since the start file is handed over as a pointer into this
  // string. An empty name in the parameter means no start file.
  const std::string path = *GetParam().file ? SamplePath(GetParam().file) : std::string();
  std::string before, withReadout;
  // The command is chosen twice, with an empty step after each choice, so that the loop has drawn
  // frames with the read-out on before the title is read, and again with it off before the run
  // ends.
  Run({[&] {
         before = GetWindowText(theMainWindow);
         Choose(kCommandFrameRate);
       },
       [&] {},
       [&] {
         withReadout = GetWindowText(theMainWindow);
         Choose(kCommandFrameRate);
       },
       [&] {}},
      path.empty() ? nullptr : path.c_str());
  // The first step already sees the space's title, because the hook waits for the start file's
  // load before it runs a step.
  EXPECT_EQ(before, GetParam().title);
  EXPECT_THAT(withReadout, ::testing::HasSubstr("frames per second"));
  ASSERT_FALSE(backend_->titles.empty());
  EXPECT_EQ(backend_->titles.back(), GetParam().title);
}

INSTANTIATE_TEST_SUITE_P(Title, FrameRateTitleTest,
                         ::testing::Values(TitleCase{"flat/HalfTurnSpace.gen", "HalfTurnSpace"},
                                           TitleCase{"", "Orvex (OpenGL)"}),
                         [](const auto& info) {
                           return *info.param.file ? "AfterASpace" : "BeforeAnySpace";
                         });

// ---- Keys, wheel, buttons ---------------------------------------------------------------

TEST_F(ShellTest, KeysWheelAndMiddleButtonSetTheSpeed) {
  // The results expected to be 0 start at 1, so a step that never ran could not pass for a stop.
  float afterFiveUps = 0, afterDowns = 0, afterSpace = 1, afterWheel = 0, afterBackWheel = 0, afterMiddle = 1;
  float expectedFive = 0;
  // Adds 0.02f five times, as the program does, instead of multiplying. The rounding is then the
  // same and the sum can be compared exactly.
  for (int i = 0; i < 5; i++) expectedFive += 0.02f;
  Run({[&] {
         // Posted keys are handled by the main loop, not here. A step therefore reads the effect
         // of the step before it and then posts its own input.
         for (int i = 0; i < 5; i++) backend_->PostKey(theMainWindow, kKeyUp);
       },
       [&] {
         afterFiveUps = theSpeed;
         // Six steps down from five up leave one step below zero, about -0.02. The subtractions
         // round differently from a plain -0.02f, so this is checked with a tolerance.
         for (int i = 0; i < 6; i++) backend_->PostKey(theMainWindow, kKeyDown);
         backend_->PostKey(theMainWindow, kKeyLeft);  // any other key: nothing
         backend_->PostKey(theMainWindow, static_cast<KeyCode>('A'));
       },
       [&] {
         afterDowns = theSpeed;
         backend_->PostKey(theMainWindow, kKeySpace);
       },
       [&] {
         afterSpace = theSpeed;
         backend_->PostWheel(theMainWindow, 120);
       },
       [&] {
         afterWheel = theSpeed;
         // 120 is one notch of the wheel, worth one speed step. Two notches back from 0.02 give
         // 0.02 - 0.04 = -0.02.
         backend_->PostWheel(theMainWindow, -240);
       },
       [&] {
         afterBackWheel = theSpeed;
         backend_->PostMouseButton(theMainWindow, Message::MButtonDown, 300, 300);
       },
       [&] { afterMiddle = theSpeed; }});
  EXPECT_EQ(afterFiveUps, expectedFive);
  EXPECT_LT(afterDowns, 0.0f);
  EXPECT_NEAR(afterDowns, -0.02f, 1e-6f);
  EXPECT_EQ(afterSpace, 0.0f);
  EXPECT_EQ(afterWheel, 0.02f);
  EXPECT_NEAR(afterBackWheel, -0.02f, 1e-7f);
  EXPECT_EQ(afterMiddle, 0.0f);
}

// What an edition chooses by data alone: the window's placement and class
// style, whether the wheel and the middle button fly, and (from the core)
// whether the frame-rate read-out takes the title.
TEST_F(ShellTest, AnEditionChoosesItsPlacementWheelAndReadOutByData) {
  // A copy of the complete edition with a few fields changed. It has to outlive Run, which gets a
  // pointer to it.
  Edition edition = CompleteGLEdition();
  edition.core = kDirect3DEdition;  // the read-out drawn in the picture
  edition.window.title = "Sample";
  edition.window.classStyle = kCsOwnDC | kCsHRedraw | kCsVRedraw;
  edition.window.placement = kClient400AtDefault;
  edition.commands.wheelAndMiddleButton = false;
  WindowClass seen;
  float afterWheel = 1, afterMiddle = 1;
  Run({[&] {
         seen = theMainWindow->windowClass;
         // Sets the speed to 0.02 first. With the wheel switched off it must stay there, neither
         // 0.04 after the wheel nor 0 after the middle button; from a speed of 0 the button would
         // prove nothing.
         IncreaseSpeed();
         backend_->PostWheel(theMainWindow, 120);
       },
       [&] {
         afterWheel = theSpeed;
         backend_->PostMouseButton(theMainWindow, Message::MButtonDown, 300, 300);
       },
       [&] {
         afterMiddle = theSpeed;
         // Turns the read-out on, and an empty step follows for frames to be drawn. This core
         // keeps the read-out out of the title, so no title may be recorded.
         Choose(kCommandFrameRate);
       },
       [&] {}},
      nullptr, &edition);
  ASSERT_EQ(backend_->windows.size(), 1u);
  const RecordedWindow& w = backend_->windows[0];
  EXPECT_EQ(w.title, "Sample");
  ExpectClient400AtDefault(w);
  EXPECT_EQ(seen.style, unsigned{kCsOwnDC | kCsHRedraw | kCsVRedraw});
  EXPECT_EQ(seen.cursor->name, "OrvexCursor");
  EXPECT_EQ(afterWheel, 0.02f);
  EXPECT_EQ(afterMiddle, 0.02f);
  EXPECT_TRUE(backend_->titles.empty());  // neither read-out nor title put back
}

TEST_F(ShellTest, SteeringCapturesHidesCentresTurnsAndEnds) {
  // Everything happens in one step, so the main loop runs no frame between the checks and
  // thePlacement changes only through the messages sent here and the direct calls to
  // SteerPlacement.
  Run({[&] {
    // Outer rectangle (16, 16)-(715, 752): centre (365, 384).
    backend_->cursorCalls.clear();
    // The place of the click, (100, 100), has no influence: the cursor goes to the centre of the
    // outer rectangle, x = (16 + 715) / 2 = 365 after rounding down and y = (16 + 752) / 2 = 384.
    Send(Message::LButtonDown, kMkLButton, static_cast<LParam>(MakeLong(100, 100)));
    EXPECT_THAT(backend_->cursorCalls, ElementsAre("SetCapture", "HideCursor", "SetCursorPos 365 384"));
    EXPECT_EQ(theSteeringFlag, 1);
    EXPECT_EQ(GetCapture(), theMainWindow);

    // Ten pixels right: a yaw of 10/699, the cursor put back.
    const Matrix44 start = thePlacement;
    backend_->cursorCalls.clear();
    MoveCursor(375, 384);
    EXPECT_THAT(backend_->cursorCalls, ElementsAre("SetCursorPos 365 384"));
    const Matrix44 yawed = thePlacement;
    // The expected matrix is made by going back to the start and applying the turn directly. Both
    // ways run the same arithmetic, so the comparison can be exact. The pitch and roll checks
    // below work the same way.
    thePlacement = start;
    SteerPlacement(0, 10.0f / 699.0f, 0);
    EXPECT_TRUE(SameMatrix(yawed, thePlacement));
    // The move that echoes the warp turns nothing.
    MoveCursor(365, 384);
    EXPECT_TRUE(SameMatrix(yawed, thePlacement));

    // Up the screen pitches positively.
    thePlacement = start;
    MoveCursor(365, 384 - 20);
    const Matrix44 pitched = thePlacement;
    thePlacement = start;
    // Screen y grows downwards, so moving from 384 to 364 is a positive pitch, divided by the
    // outer height: 20/736. Horizontal offsets are divided by the outer width of 699.
    SteerPlacement(20.0f / 736.0f, 0, 0);
    EXPECT_TRUE(SameMatrix(pitched, thePlacement));

    // With Ctrl: a roll by the horizontal offset; the vertical one is ignored.
    thePlacement = start;
    MoveCursor(365 - 7, 384 + 30, kMkControl);
    const Matrix44 rolled = thePlacement;
    thePlacement = start;
    // Seven pixels to the left roll by -7/699. The 30 pixels down would have shown up as a pitch
    // if Ctrl did not switch that off.
    SteerPlacement(0, 0, -7.0f / 699.0f);
    EXPECT_TRUE(SameMatrix(rolled, thePlacement));

    // The right button ends it.
    backend_->cursorCalls.clear();
    Send(Message::RButtonDown, kMkRButton, 0);
    EXPECT_EQ(theSteeringFlag, 0);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_THAT(backend_->cursorCalls, ElementsAre("ReleaseCapture"));
    // Moves without steering turn nothing and leave the cursor alone.
    const Matrix44 ended = thePlacement;
    backend_->cursorCalls.clear();
    MoveCursor(500, 500);
    EXPECT_TRUE(SameMatrix(ended, thePlacement));
    EXPECT_TRUE(backend_->cursorCalls.empty());
  }});
}

// Takes the two other ways out of steering, besides the right button. Esc is first sent with no
// steering under way, where it must make no cursor call at all.
TEST_F(ShellTest, EscapeAndALostCaptureEndSteeringAndEscapeAloneDoesNothing) {
  Run({[&] {
    backend_->cursorCalls.clear();
    Send(Message::KeyDown, kKeyEscape, 1);
    EXPECT_TRUE(backend_->cursorCalls.empty());
    EXPECT_EQ(theSteeringFlag, 0);

    Send(Message::LButtonDown, kMkLButton, 0);
    ASSERT_EQ(theSteeringFlag, 1);
    Send(Message::KeyDown, kKeyEscape, 1);
    EXPECT_EQ(theSteeringFlag, 0);
    EXPECT_EQ(GetCapture(), nullptr);

    Send(Message::LButtonDown, kMkLButton, 0);
    ASSERT_EQ(theSteeringFlag, 1);
    // Nobody asks the program to stop here; it has to notice the loss of the capture, or the
    // steering flag would stay set with the mouse gone elsewhere.
    backend_->LoseCapture();  // another window takes the mouse
    EXPECT_EQ(theSteeringFlag, 0);
  }});
}

// ---- Dialogs ------------------------------------------------------------------------------

TEST_F(ShellTest, ViewingDistancesShowsTheValuesAndStoresWhatParses) {
  Matrix44 before, after;
  WindowHandle window = nullptr;
  // Scripts are queued before the run, and the dialog plays the next one when it opens. The first
  // four checks read what the dialog filled in from the start-up values.
  backend_->dialogScripts.push_back([](ScriptedDialog& d) {
    EXPECT_EQ(d.Text(kWindowWidthField), "200");
    EXPECT_EQ(d.Text(kViewerDistanceField), "100");
    EXPECT_EQ(d.Text(kEyeSeparationField), "5.0");
    EXPECT_EQ(d.Text(kIntrinsicUnitField), "400");
    // The number at the front of the text counts and the rest is dropped: "12.5cm" gives 12.5, and
    // "  250 300" gives 250 after skipping the leading spaces. A negative eye separation is
    // accepted, unlike the other three distances.
    d.Type(kViewerDistanceField, "12.5cm");
    d.Type(kEyeSeparationField, "-3");
    d.Type(kIntrinsicUnitField, "  250 300");
    d.PressEnter();
  });
  Run({[&] {
    // Kept for the owner check after the run, when theMainWindow is null again.
    window = theMainWindow;
    before = theProjections[0][0];
    Choose(kCommandPerspective);
    after = theProjections[0][0];
  }});
  ASSERT_EQ(backend_->dialogs.size(), 1u);
  EXPECT_EQ(backend_->dialogs[0].name, "EnvironmentDialog");
  EXPECT_EQ(backend_->dialogs[0].owner, window);
  EXPECT_EQ(backend_->dialogs[0].result, kIdOk);
  // The distances can be read after Run, as they are put back to their start-up values only when
  // the fixture resets the state.
  EXPECT_EQ(theWindowWidth, 200.0f);
  EXPECT_EQ(theViewerDistance, 12.5f);
  EXPECT_EQ(theEyeSeparation, -3.0f) << "stored as typed";
  EXPECT_EQ(theIntrinsicUnit, 250.0f);
  EXPECT_FALSE(SameMatrix(before, after)) << "the projections are rebuilt";
}

TEST_F(ShellTest, ViewingDistancesReadsAtMostThirtyOneCharacters) {
  // 31 characters of padding push the number out of reach: no number.
  backend_->dialogScripts.push_back([this](ScriptedDialog& d) {
    // 31 spaces and the digit make 32 characters. The digit is the one cut off, so the field reads
    // as blank and is refused.
    d.Type(kWindowWidthField, std::string(31, ' ') + "7");
    // 30 spaces and the digit make exactly 31 characters, the longest text that is read whole.
    d.Type(kViewerDistanceField, std::string(30, ' ') + "7");
    d.Press(kIdOk);
    EXPECT_FALSE(d.Ended());
    EXPECT_THAT(backend_->boxes, ::testing::ElementsAre(RecordedBox{
                                     "Distance Error", "Width of window must be a number of cm."}));
    // Only the refused field is typed again. The other one keeps its text through the refusal, so
    // the second OK stores 8 and 7 together.
    d.Type(kWindowWidthField, std::string(30, ' ') + "8");
    d.Press(kIdOk);
  });
  Run({[&] { Choose(kCommandPerspective); }});
  EXPECT_EQ(theWindowWidth, 8.0f);
  EXPECT_EQ(theViewerDistance, 7.0f);
}

// A field that holds no number, or a width, a distance or a unit of 0 or
// less, makes no picture: OK says so and the dialog stays open with what
// was typed; a good value then goes in.
TEST_F(ShellTest, ViewingDistancesRefusesANonNumberOrZeroOrLessAndStaysOpen) {
  // One faulty entry for one field, with the message it must bring. Text that cannot be read is
  // quoted in the message, while a blank field has nothing to quote. "0cm" reads as the number 0
  // and is refused for its size, and so is "-0".
  struct Case {
    int field;
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {kWindowWidthField, "-5", "Width of window must be more than 0 cm."},
      {kViewerDistanceField, "0", "Distance from viewer to window must be more than 0 cm."},
      {kIntrinsicUnitField, "0cm", "Length of one intrinsic unit must be more than 0 cm."},
      {kIntrinsicUnitField, "-0", "Length of one intrinsic unit must be more than 0 cm."},
      {kWindowWidthField, "abc", "Width of window must be a number of cm, not \"abc\"."},
      {kEyeSeparationField, "x5", "Distance between viewer's eyes must be a number of cm, not \"x5\"."},
      {kViewerDistanceField, "  ", "Distance from viewer to window must be a number of cm."},
      {kIntrinsicUnitField, "inf", "Length of one intrinsic unit must be a number of cm, not \"inf\"."},
  };
  for (const Case& c : cases) {
    // Queues one script for each case; the loop in the run opens the dialog as many times, so
    // scripts and cases pair up in order. The captured reference to the case holds because the
    // array lives until the test ends.
    backend_->dialogScripts.push_back([&c, this](ScriptedDialog& d) {
      d.Type(kEyeSeparationField, "0");  // one picture for both eyes: allowed
      d.Type(c.field, c.text);
      d.PressEnter();
      EXPECT_FALSE(d.Ended()) << c.text;
      // Exactly one box, because the run clears the record before it opens the dialog for the next
      // case.
      ASSERT_EQ(backend_->boxes.size(), 1u);
      EXPECT_EQ(backend_->boxes[0], (RecordedBox{"Distance Error", c.message}));
      EXPECT_EQ(d.Text(c.field), c.text) << "what was typed stays for mending";
      d.Type(c.field, "300");
      d.PressEnter();
      EXPECT_TRUE(d.Ended());
    });
  }
  std::vector<std::array<float, 4>> stored;
  Run({[&] {
    for (std::size_t i = 0; i < std::size(cases); i++) {
      backend_->boxes.clear();
      // Puts back the start-up distances of 200, 100, 5 and 400, so a 300 stored by one case does
      // not carry over into the next.
      ResetProjections();
      Choose(kCommandPerspective);
      stored.push_back({theWindowWidth, theViewerDistance, theEyeSeparation, theIntrinsicUnit});
    }
  }});
  ASSERT_EQ(stored.size(), std::size(cases));
  // The faulty field ends up at 300, the eye separation at the typed 0 and the others at their
  // start-up values.
  EXPECT_EQ(stored[0], (std::array<float, 4>{300, 100, 0, 400}));
  EXPECT_EQ(stored[1], (std::array<float, 4>{200, 300, 0, 400}));
  EXPECT_EQ(stored[2], (std::array<float, 4>{200, 100, 0, 300}));
  EXPECT_EQ(stored[4], (std::array<float, 4>{300, 100, 0, 400}));
  // Here the faulty field is the eye separation itself, so 300 replaces the 0 that the script
  // typed first.
  EXPECT_EQ(stored[5], (std::array<float, 4>{200, 100, 300, 400}));
}

// Fills in all four fields with a valid 9 before leaving, so any of the three ways out that stored
// something would show in the values below.
TEST_F(ShellTest, ViewingDistancesCancelStoresNothing) {
  const std::function<void(ScriptedDialog&)> ways[] = {
      [](ScriptedDialog& d) { d.Press(kIdCancel); },
      [](ScriptedDialog& d) { d.PressEscape(); },
      [](ScriptedDialog& d) { d.PressCloseBox(); },
  };
  for (const auto& way : ways) {
    backend_->dialogScripts.push_back([way](ScriptedDialog& d) {
      // Counts through the field ids, which relies on the four being consecutive, with the window
      // width first and the intrinsic unit last.
      for (int id = kWindowWidthField; id <= kIntrinsicUnitField; id++) d.Type(id, "9");
      way(d);
    });
  }
  Matrix44 before, after;
  Run({[&] {
    before = theProjections[0][0];
    // Three openings use up the three queued scripts, one for each way out.
    for (int i = 0; i < 3; i++) Choose(kCommandPerspective);
    after = theProjections[0][0];
  }});
  ASSERT_EQ(backend_->dialogs.size(), 3u);
  for (const RecordedDialog& d : backend_->dialogs) EXPECT_EQ(d.result, kIdCancel);
  EXPECT_EQ(theWindowWidth, 200.0f);
  EXPECT_EQ(theViewerDistance, 100.0f);
  EXPECT_EQ(theEyeSeparation, 5.0f);
  EXPECT_EQ(theIntrinsicUnit, 400.0f);
  // The projections are compared as well as the four values, since the drawing is done from the
  // matrices.
  EXPECT_TRUE(SameMatrix(before, after));
}

TEST_F(ShellTest, InstructionsAndAboutCloseOnlyWithOk) {
  // The run is passed on as a function, so the helper decides when it takes place. The captions it
  // is given stand in the order in which the boxes are opened here.
  const auto openBoxes = [&] {
    Run({[&] {
      Choose(kCommandInstructions);
      Choose(kCommandAbout);
    }});
  };
  ExpectBoxesCloseOnlyWithOk(*backend_, openBoxes, {"Navigation in Orvex", "Orvex 1.8.0"});
}

// The Instructions tell every control of the flight: the keys, the wheel,
// the middle button, the steering and Esc; both boxes give an address to
// reach the project, and About the version that --version gives.
TEST_F(ShellTest, HelpBoxesTellEveryControlAnAddressAndTheVersion) {
  std::string instructions;
  for (const auto& control : InstructionsDialog().controls) {
    // Joins the texts of neighbouring controls with bars, so that finding "up arrow|=|faster|"
    // proves that three controls follow each other as one row and not just that the words occur
    // somewhere.
    instructions += control.text + "|";
    // A control reaching past the edge of its box would be cut off on the screen.
    EXPECT_LE(control.y + control.height, InstructionsDialog().height) << control.text;
    EXPECT_LE(control.x + control.width, InstructionsDialog().width) << control.text;
  }
  for (const char* row : {"up arrow|=|faster|", "wheel forward|=|faster|", "down arrow|=|slower|",
                          "wheel back|=|slower|", "space bar|=|stop|", "middle button|=|stop|",
                          "Right click or press Esc to recover the standard cursor."})
    EXPECT_NE(instructions.find(row), std::string::npos) << row;
  EXPECT_EQ(AboutDialog().caption, "Orvex " + std::string(cli::Version()));
  const std::string contact = std::string("Contact: ") + ORVEX_HOMEPAGE;
  // Searching backwards from position 0 can match only at the very start, so this is a test of the
  // beginning of the text.
  EXPECT_EQ(contact.rfind("Contact: https://", 0), 0u);
  EXPECT_EQ(ContactLine(), contact);
  for (const DialogTemplate* box : {&InstructionsDialog(), &AboutDialog()})
    EXPECT_EQ(box->controls.back().text, contact) << box->caption;
}

TEST_F(ShellTest, DialogTemplatesMatchTheirProcedures) {
  // The edit ids are the viewer's fields, in order; only the viewing
  // distances have a close box.
  std::vector<int> edits;
  // Collects the ids in the order of the template's controls. The comparison with the viewer's
  // table below is by position, so swapping two fields in just one of the places fails here.
  for (const auto& control : EnvironmentDialog().controls)
    if (control.kind == ControlClass::Edit) edits.push_back(control.id);
  // Stops the test if the counts differ, as the loop below indexes both lists with the same
  // number.
  ASSERT_EQ(edits.size(), theViewingDistanceFields.size());
  for (std::size_t i = 0; i < edits.size(); i++) EXPECT_EQ(edits[i], theViewingDistanceFields[i].id);
  struct Expected {
    const DialogTemplate* dialog;
    const char* caption;
    int width, height;
    bool closeBox;
  };
  for (const Expected& e : {Expected{&EnvironmentDialog(), "Viewing Distances", 186, 95, true},
                            Expected{&InstructionsDialog(), "Navigation in Orvex", 208, 258, false},
                            Expected{&AboutDialog(), "Orvex 1.8.0", 148, 78, false}}) {
    EXPECT_EQ(e.dialog->caption, e.caption);
    EXPECT_EQ(e.dialog->width, e.width);
    EXPECT_EQ(e.dialog->height, e.height);
    EXPECT_EQ((e.dialog->style & kDialogSysMenu) != 0, e.closeBox) << e.caption;
    EXPECT_EQ(e.dialog->x, 32);
    EXPECT_EQ(e.dialog->y, 32);
    // Counts the default buttons whose id is OK. Exactly one is wanted, so that Enter has a button
    // to press; a default button with another id adds nothing.
    int defaults = 0;
    for (const auto& control : e.dialog->controls)
      if (control.kind == ControlClass::DefaultButton) defaults += control.id == kIdOk;
    EXPECT_EQ(defaults, 1) << e.caption;
  }
}

// ---- Opening a space ---------------------------------------------------------------------

TEST_F(ShellTest, OpenDialogStartsAtTheSampleSpacesAndOffersTheLastFileAgain) {
  const std::string cube = SamplePath("flat/CubeTorus.gen");
  // The three answers are used in order: a file, a cancel, and a name typed without its extension.
  backend_->openFileAnswers = {cube, std::nullopt, SamplePath("flat/HalfTurnSpace")};
  int countAfterOpen = 0, countAfterCancel = 0;
  std::string titleAfterCancel;
  WindowHandle window = nullptr;
  std::vector<std::string> changesByFirstOpen;
  std::size_t changesBefore = 0;
  Run({[&] {
         window = theMainWindow;
         // The directory changes made during start-up are left out by remembering how many there
         // were before the first dialog.
         changesBefore = backend_->directoryChanges.size();
         Choose(kCommandOpen);
       },
       [&] {
         countAfterOpen = theNumMatrices;
         // Read one step later, when the load has ended, so changes made while loading would be
         // caught too.
         changesByFirstOpen.assign(
             backend_->directoryChanges.begin() + static_cast<std::ptrdiff_t>(changesBefore),
             backend_->directoryChanges.end());
         Choose(kCommandOpen);  // cancelled
       },
       [&] {
         countAfterCancel = theNumMatrices;
         titleAfterCancel = GetWindowText(theMainWindow);
         // No step follows, yet the file is loaded before the run ends: the hook waits for a
         // running load before it posts the quit, and the last title below depends on that.
         Choose(kCommandOpen);
       }});
  ASSERT_EQ(backend_->openFileDialogs.size(), 3u);
  const RecordedOpenFile& first = backend_->openFileDialogs[0];
  EXPECT_EQ(first.owner, window);
  // Both kinds first, selected; then each kind alone.
  ASSERT_EQ(first.filters.size(), 3u);
  EXPECT_EQ(first.filters[0].description, "Orvex space files (*.gen *.mat)");
  EXPECT_EQ(first.filters[0].pattern, "*.gen;*.mat");
  EXPECT_EQ(first.filters[1].description, "Generator files (*.gen)");
  EXPECT_EQ(first.filters[1].pattern, "*.gen");
  EXPECT_EQ(first.filters[2].description, "Matrix files (*.mat)");
  EXPECT_EQ(first.filters[2].pattern, "*.mat");
  EXPECT_EQ(first.filterIndex, 1);
  EXPECT_EQ(first.defaultExtension, "gen");
  EXPECT_TRUE(first.anyLength) << "a path of any length comes back";
  EXPECT_EQ(first.flags, 0u);
  EXPECT_EQ(first.initialName, "");
  EXPECT_EQ(first.initialFolder, spacesFolder_) << "the first dialog opens at the samples";
  EXPECT_THAT(changesByFirstOpen, ElementsAre(SamplePath("flat")))
      << "only the choice moves the working directory, not the opening";
  EXPECT_EQ(backend_->openFileDialogs[1].initialName, cube);
  EXPECT_EQ(backend_->openFileDialogs[1].initialFolder, SamplePath("flat")) << "then at the last file";
  // The third dialog still offers the file from the first, though the second one came between.
  EXPECT_EQ(backend_->openFileDialogs[2].initialName, cube) << "a cancel leaves the buffer alone";

  EXPECT_GT(countAfterOpen, 1);
  EXPECT_EQ(countAfterCancel, countAfterOpen);
  EXPECT_EQ(titleAfterCancel, "CubeTorus");
  // A name typed without extension gets ".gen".
  EXPECT_EQ(std::string(theSpaceFilePath), SamplePath("flat/HalfTurnSpace.gen"));
  EXPECT_EQ(backend_->titles.back(), "HalfTurnSpace");
  // The dialog moves the working directory to the file's folder; the
  // textures are still found from the start-up directory.
  ASSERT_FALSE(backend_->directoryChanges.empty());
  EXPECT_EQ(backend_->directoryChanges.back(), SamplePath("flat"));
  EXPECT_TRUE(backend_->boxes.empty());
}

// The first step finds the space already loaded, as the hook waits for the load begun at start-up.
// The cancelled dialog in the second step is there to show that a file from the command line is
// remembered like one chosen in the dialog.
TEST_F(ShellTest, FileOnTheCommandLineIsOpenedAtStartUp) {
  const std::string lens = SamplePath("spherical/Lens5_1.gen");
  int count = 0;
  // Starts as Flat, so Spherical can only have come from the loaded file. The five matrices are
  // the five elements of the lens space's cyclic group.
  GeometryKind geometry = Flat;
  backend_->openFileAnswers = {std::nullopt};
  Run({[&] {
         count = theNumMatrices;
         geometry = theGeometry;
       },
       [&] { Choose(kCommandOpen); }},
      lens.c_str());
  EXPECT_EQ(count, 5);
  EXPECT_EQ(geometry, Spherical);
  ASSERT_FALSE(backend_->titles.empty());
  EXPECT_EQ(backend_->titles.front(), "Lens5_1");
  ASSERT_EQ(backend_->openFileDialogs.size(), 1u);
  EXPECT_EQ(backend_->openFileDialogs[0].initialName, lens);
  EXPECT_EQ(backend_->openFileDialogs[0].initialFolder, SamplePath("spherical"));
  EXPECT_EQ(theNumMatrices, 0) << "freed at exit";
}

TEST_F(ShellTest, UnreadableFileOnTheCommandLineIsReportedAndChangesNothing) {
  const std::string missing = (startDirectory_.Path() / "nowhere.gen").string();
  // Starts at -1, so the 0 checked below proves that the step ran and that the program went on
  // after reporting the file.
  int count = -1;
  Run({[&] { count = theNumMatrices; }}, missing.c_str());
  EXPECT_EQ(count, 0);
  ASSERT_EQ(backend_->boxes.size(), 1u);
  EXPECT_EQ(backend_->boxes[0].caption, "File Error");
}

// File > Open answers as the command line does: a name in any letter case
// and a path of any length load; a name that calls for no reader is
// refused in the "File Error" box that names it, nothing read and the
// current space left as it was.
struct NameCase {
  const char* label;
  const char* name;   // written with the cube torus's text, under `depth` folders of 100 characters
  int depth;          // 3: a path of over 300 characters
  const char* title;  // what the title becomes; null: refused
};
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.label; }

// The second parameter chooses the route: true for File > Open, false for the command line.
class OpenNameTest : public ShellTest, public ::testing::WithParamInterface<std::tuple<NameCase, bool>> {};

TEST_P(OpenNameTest, FileOpenAnswersAsTheCommandLine) {
  const auto& [c, fromMenu] = GetParam();
  std::filesystem::path folder = startDirectory_.Path();
  // Each level adds a folder name of 100 equal letters, a, b and c in turn. Three of them make
  // over 300 characters, which is past the platform's classic path limit.
  for (int i = 0; i < c.depth; i++) folder /= std::string(100, static_cast<char>('a' + i));
  std::filesystem::create_directories(folder);
  std::ifstream sample(SamplePath("flat/CubeTorus.gen"));
  const std::string text((std::istreambuf_iterator<char>(sample)), std::istreambuf_iterator<char>());
  const std::string path = (folder / c.name).string();
  // The content is a valid space in every case, so a refusal can only be due to the name. The
  // stream is a temporary and closes at the end of the statement, before the program opens the
  // file.
  std::ofstream(path) << text;
  // Checks the test's own premise: the path reaches the limit in the long case and stays below it
  // in the others, however long the temporary directory's name is.
  ASSERT_EQ(path.size() >= kMaxPath, c.depth == 3);

  const std::string start = SamplePath("flat/HalfTurnSpace.gen");
  int countBefore = 0, countAfter = 0;
  // Set for both routes, but used only from the menu; on the command line the path arrives as the
  // start file instead.
  backend_->openFileAnswers = {path};
  Run({[&] {
         // From the menu this is the count of the half-turn space opened at start-up. On the
         // command line the tested file has already been answered by now, so a refused one gives 0
         // both times.
         countBefore = theNumMatrices;
         if (fromMenu) Choose(kCommandOpen);
       },
       [&] { countAfter = theNumMatrices; }},
      fromMenu ? start.c_str() : path.c_str());
  const std::string before = "HalfTurnSpace";
  if (c.title) {
    EXPECT_TRUE(backend_->boxes.empty());
    EXPECT_EQ(backend_->titles.back(), c.title);
    EXPECT_GT(countAfter, 1);
  } else {
    EXPECT_THAT(backend_->boxes, ElementsAre(RecordedBox{
                                     "File Error", "Can't open \"" + std::string(c.name) +
                                                       "\": a space file's name ends in \"gen\" (a generator "
                                                       "file) or \"mat\" (a matrix file)."}));
    EXPECT_EQ(countAfter, countBefore);
    if (fromMenu) {
      EXPECT_EQ(backend_->titles.back(), before);
    }
  }
  // Holds for refused names too: the path is kept even though nothing was read from it.
  EXPECT_EQ(theSpaceFilePath, path) << "offered by the next dialog";
}

// Five names by two routes make ten tests, with names such as UpperCaseFromMenu and
// TextFromCommandLine.
INSTANTIATE_TEST_SUITE_P(
    NamesAndRoutes, OpenNameTest,
    ::testing::Combine(::testing::Values(NameCase{"UpperCase", "CubeTorus.GEN", 0, "CubeTorus"},
                                         NameCase{"MixedCase", "CubeTorus.Gen", 0, "CubeTorus"},
                                         NameCase{"LongPath", "CubeTorus.gen", 3, "CubeTorus"},
                                         NameCase{"Text", "notes.txt", 0, nullptr},
                                         NameCase{"Backup", "CubeTorus.gen~", 0, nullptr}),
                       ::testing::Bool()),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).label) +
             (std::get<1>(info.param) ? "FromMenu" : "FromCommandLine");
    });

// ---- Cursor and icon images ----------------------------------------------------------------

TEST(ShellResources, CursorIsAWhiteStarburstAroundAnEmptyCentre) {
  const CursorImage& c = OrvexCursor();
  ASSERT_EQ(c.width, 32);
  ASSERT_EQ(c.height, 32);
  EXPECT_EQ(c.hotX, 16);
  EXPECT_EQ(c.hotY, 16);
  // One bit for each pixel: 32 rows of 4 bytes make 128. Checked before the bits are read, as the
  // lookups below do not check their index.
  ASSERT_EQ(c.andMask.size(), 128u);
  ASSERT_EQ(c.xorMask.size(), 128u);
  // The leftmost pixel is the highest bit of its byte. For x = 10, y = 2 the byte is 2 * 4 + 10 /
  // 8 = 9 and the shift is 7 - 10 % 8 = 5.
  auto bit = [](const std::vector<std::uint8_t>& mask, int x, int y) {
    return (mask[y * 4 + x / 8] >> (7 - x % 8)) & 1;
  };
  // The AND mask clears the screen's pixel or keeps it, and the XOR mask is then applied. 0 and 1
  // give white, 1 and 0 leave the screen as it is, and 1 and 1 would invert it, which the loop
  // below does not allow.
  auto white = [&](int x, int y) { return bit(c.andMask, x, y) == 0 && bit(c.xorMask, x, y) == 1; };
  int whites = 0;
  for (int y = 0; y < 32; y++) {
    for (int x = 0; x < 32; x++) {
      const bool transparent = bit(c.andMask, x, y) == 1 && bit(c.xorMask, x, y) == 0;
      EXPECT_TRUE(transparent || white(x, y)) << "only white or transparent at " << x << "," << y;
      whites += white(x, y);
    }
  }
  // The 5 x 5 pixels around the hot spot stay clear, so the cursor does not cover the point it
  // marks.
  for (int dy = -2; dy <= 2; dy++)
    for (int dx = -2; dx <= 2; dx++) EXPECT_FALSE(white(16 + dx, 16 + dy)) << "the centre is empty";
  // Tries one pixel in each of the eight directions, 6 away along each axis, so the ray to the
  // lower right must cover (22, 22).
  for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}})
    EXPECT_TRUE(white(16 + 6 * dx, 16 + 6 * dy)) << "a ray towards " << dx << "," << dy;
  // The pixel (22, 19) lies between the ray to the right and the diagonal one, so a filled disc
  // would fail here.
  EXPECT_FALSE(white(16 + 6, 16 + 3)) << "nothing between the rays";
  EXPECT_GT(whites, 40);
}

TEST(ShellResources, IconIsAGlobeShowingTheAmericasInThreeSizes) {
  const Icon& icon = OrvexCompleteIcon();
  ASSERT_EQ(icon.images.size(), 3u);
  EXPECT_EQ(icon.images[0].width, 32);
  EXPECT_EQ(icon.images[1].width, 16);
  EXPECT_EQ(icon.images[2].width, 20);
  for (const IconImage& image : icon.images) {
    const int n = image.width;
    // The image must be square and complete before its pixels are looked up, since the rows are
    // taken to be n long.
    ASSERT_EQ(image.height, n);
    ASSERT_EQ(image.pixels.size(), static_cast<std::size_t>(n * n));
    auto at = [&](int x, int y) { return image.pixels[static_cast<std::size_t>(y * n + x)]; };
    int land = 0, sea = 0;
    for (std::uint32_t p : image.pixels) {
      EXPECT_TRUE(p == kIconTransparent || p == kIconBlack || p == kIconBlue || p == kIconTeal)
          << std::hex << p;
      land += p == kIconTeal;
      sea += p == kIconBlue;
    }
    // Two opposite corners lie outside the globe, while the middles of the top and left edges lie
    // on its outline, so the disc has to reach the edge of the image.
    EXPECT_EQ(at(0, 0), kIconTransparent) << n;
    EXPECT_EQ(at(n - 1, n - 1), kIconTransparent) << n;
    EXPECT_EQ(at(n / 2, 0), kIconBlack) << "outlined, " << n;
    EXPECT_EQ(at(0, n / 2), kIconBlack) << "outlined, " << n;
    // More than a tenth of the image each for land and sea: over 102 pixels at size 32, 25 at size
    // 16 and 40 at size 20.
    EXPECT_GT(land, n * n / 10) << n;
    EXPECT_GT(sea, n * n / 10) << n;
  }
  // On the large image: North America upper left of the centre, Brazil
  // lower right, the Atlantic between them on the right.
  const IconImage& big = icon.images[0];
  // The row length is fixed at 32 here, which holds for the first image by the check on its width
  // above; (11, 9) is pixel 9 * 32 + 11 = 299.
  auto px = [&](int x, int y) { return big.pixels[static_cast<std::size_t>(y * 32 + x)]; };
  EXPECT_EQ(px(11, 9), kIconTeal);
  EXPECT_EQ(px(19, 21), kIconTeal);
  EXPECT_EQ(px(24, 10), kIconBlue);
}

}  // namespace
}  // namespace orvex::testing
