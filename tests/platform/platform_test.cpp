// The platform layer through the recording backend: the message order the
// shells rely on, capture and cursor, menus, dialogs and the common dialogs.
#include "platform/platform.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/recording_backend.h"

namespace orvex::platform {
namespace {

using ::testing::ElementsAre;

// Runs the platform layer against a recording backend and checks which calls and messages come
// out, and in what order. TestProc appends each message it is given to theReceived, and the tests
// compare that log, by index or as a list of kinds, with what the backend recorded. The fixture
// empties the log and registers the window class before each test, so a window can be made at
// once. Dialog tests queue a script or an answer on the backend before the call that opens the
// dialog, because that call returns only when the dialog is over.
struct Received {
  WindowHandle window;
  Message message;
  WParam wParam;
  LParam lParam;
};
std::vector<Received> theReceived;
// Chooses what TestProc does with Close: true posts a quit and leaves the window standing, false
// passes the message to DefWindowProc, which destroys the window.
bool theCloseQuits = true;

// A window procedure in the shells' shape: records everything, answers the
// minimum size as they do, and turns close into quit.
LResult TestProc(WindowHandle window, Message message, WParam wParam, LParam lParam) {
  // Logged before the message is handled, so a message sent from inside the handling lands after
  // its cause: a Close that makes DefWindowProc destroy the window reads Close, Destroy.
  theReceived.push_back({window, message, wParam, lParam});
  switch (message) {
    case Message::GetMinMaxInfo:
      // lParam carries the address of the structure to fill in. The answer is an outer window
      // size, not a client size: a 192 by 192 client becomes 200 by 237, as the creation test
      // checks.
      reinterpret_cast<MinMaxInfo*>(lParam)->minTrackSize = WindowSizeForClient(192, 192);
      return 0;
    case Message::Close:
      if (!theCloseQuits) break;
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

// File is at position 0 of the bar and View at position 1, which the menu test relies on. The
// entry with empty text and id 0 is the separator.
const MenuTemplate kMenu{"TestMenu",
                         {{"&File", {{"&Open...", 40001}, {"", 0}, {"E&xit", 40002}}},
                          {"&View", {{"&Earth", 40003}, {"&Beams", 40004}}}}};

// Registering a name twice fails, so the ASSERT_TRUE in SetUp also requires that no class
// registered by one test is still there in the next.
class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The log and the switch are globals because the window procedure is a plain function that
    // cannot reach the fixture. They outlive a test and must be reset here.
    theReceived.clear();
    theCloseQuits = true;
    WindowClass windowClass;
    windowClass.style = kCsHRedraw | kCsVRedraw;
    windowClass.proc = TestProc;
    windowClass.menu = &kMenu;
    windowClass.className = "Test Class";
    ASSERT_TRUE(RegisterClass(windowClass));
  }

  // The outer size is picked for a square client: the frame takes 8 of the width and 45 of the
  // height, so 699 by 736 leaves 691 by 691.
  WindowHandle Create() {
    return CreateWindow("Test Class", "Title", kWsOverlappedWindow | kWsVisible, 16, 16, 699, 736);
  }

  // Reduces the log to message kinds in order of arrival, for comparing whole sequences.
  // Parameters have to be read from theReceived itself.
  std::vector<Message> Messages() const {
    std::vector<Message> result;
    for (const auto& r : theReceived) result.push_back(r.message);
    return result;
  }

  // Being a member, it is in place before SetUp registers the class, and it goes away with the
  // fixture, so the recorded calls belong to one test.
  ScopedRecordingBackend backend;
};

TEST_F(PlatformTest, CreationSendsMinimumSizeActivationAndSizeBeforeReturning) {
  WindowHandle window = Create();
  ASSERT_TRUE(IsWindow(window));
  EXPECT_THAT(Messages(), ElementsAre(Message::GetMinMaxInfo, Message::Activate, Message::Size));
  // The Size message carries the client size, 699 - 8 and 736 - 45, not the outer size given to
  // CreateWindow.
  EXPECT_EQ(LoWord(theReceived[2].lParam), 691u);
  EXPECT_EQ(HiWord(theReceived[2].lParam), 691u);
  EXPECT_EQ(HiWord(theReceived[1].wParam), 0u);  // not minimized
  EXPECT_EQ(backend->lastMinTrackSize, (Point{8 + 192, 18 + 19 + 8 + 192}));
  EXPECT_EQ(GetWindowText(window), "Title");
  Msg msg;
  EXPECT_FALSE(PeekMessage(msg));  // nothing left for the loop: the first frame comes after the size
}

TEST_F(PlatformTest, RegistrationAndCreationFailures) {
  WindowClass windowClass;
  windowClass.proc = TestProc;
  windowClass.className = "Test Class";
  EXPECT_FALSE(RegisterClass(windowClass));  // already there
  windowClass.className = "";
  EXPECT_FALSE(RegisterClass(windowClass));
  EXPECT_EQ(CreateWindow("No Such Class", "", 0, 0, 0, 10, 10), nullptr);
  // The class is registered, so here the injected failure alone makes Create return null.
  backend->failing.insert("CreateWindow");
  EXPECT_EQ(Create(), nullptr);
}

TEST_F(PlatformTest, QueueKeepsOrderAndQuitComesLastWithItsCode) {
  WindowHandle window = Create();
  theReceived.clear();
  backend->PostKey(window, kKeyUp);
  // Posted between the key and the wheel, yet expected after both: a quit is held back until the
  // other messages have been taken.
  PostQuitMessage(7);
  backend->PostWheel(window, -240);
  Msg msg;
  // Looking without removing leaves the key in the queue, so the loop below still meets it first.
  ASSERT_TRUE(PeekMessage(msg, kPmNoRemove));
  EXPECT_EQ(msg.message, Message::KeyDown);
  std::vector<Message> seen;
  while (PeekMessage(msg, kPmRemove)) {
    seen.push_back(msg.message);
    // Leaving before the dispatch keeps the quit in msg for the exit code check, and keeps it from
    // the window procedure.
    if (msg.message == Message::Quit) break;
    TranslateMessage(msg);
    DispatchMessage(msg);
  }
  EXPECT_THAT(seen, ElementsAre(Message::KeyDown, Message::MouseWheel, Message::Quit));
  EXPECT_EQ(msg.wParam, 7u);
  // The key was dispatched first and the wheel second, hence index 1. The delta has to come back
  // signed, as -240 and not as a large positive word.
  EXPECT_EQ(GetWheelDelta(theReceived[1].wParam), -240);
  EXPECT_FALSE(PeekMessage(msg));  // the quit was taken
}

TEST_F(PlatformTest, CloseOnlyPostsQuitAndDestroyComesFromDestroyWindow) {
  WindowHandle window = Create();
  theReceived.clear();
  // Two idle turns, then the close box: no frame after it, the loop ends.
  backend->onPump = [window](int pump) {
    // Pumps 1 and 2 find nothing and lead to one frame each. Pump 3 delivers the Close, TestProc
    // answers with a quit, and the loop ends without a third frame.
    if (pump == 3) PostMessage(window, Message::Close, 0, 0);
  };
  // Static so that the lambda can count without capturing anything. It is zeroed separately
  // because a static keeps its value if the test is run again in the same process.
  static int frames;
  frames = 0;
  RunMessageLoop([] { ++frames; });
  EXPECT_EQ(frames, 2);
  EXPECT_TRUE(IsWindow(window));
  EXPECT_THAT(Messages(), ElementsAre(Message::Close));
  // Left in the queue on purpose: destroying the window must discard it, so it appears neither in
  // the log nor in the PeekMessage below.
  PostMessage(window, Message::KeyDown, kKeySpace, 0);
  EXPECT_TRUE(DestroyWindow(window));
  EXPECT_THAT(Messages(), ElementsAre(Message::Close, Message::Destroy));
  EXPECT_FALSE(IsWindow(window));
  Msg msg;
  EXPECT_FALSE(PeekMessage(msg));  // its pending messages went with it
  EXPECT_FALSE(DestroyWindow(window));
}

TEST_F(PlatformTest, DefaultProcedureDestroysOnClose) {
  theCloseQuits = false;
  WindowHandle window = Create();
  // Sent, not posted, so the window is already gone when the call returns and no message loop is
  // needed.
  SendMessage(window, Message::Close, 0, 0);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(Messages().back(), Message::Destroy);
}

TEST_F(PlatformTest, ResizeHoldsTheMinimumClientSize) {
  WindowHandle window = Create();
  theReceived.clear();
  // Resize takes a client size. Both 100 and 50 are below the minimum that TestProc reports, so
  // both sides are raised to 192, while the 800 by 400 below is above it and its width passes
  // unchanged.
  backend->Resize(window, 100, 50);
  ASSERT_EQ(Messages().back(), Message::Size);
  EXPECT_EQ(LoWord(theReceived.back().lParam), 192u);
  EXPECT_EQ(HiWord(theReceived.back().lParam), 192u);
  EXPECT_EQ(GetClientRect(window), (Rect{0, 0, 192, 192}));
  backend->Resize(window, 800, 400);
  EXPECT_EQ(LoWord(theReceived.back().lParam), 800u);
  backend->Minimize(window);
  EXPECT_EQ(HiWord(theReceived.back().wParam), 1u);  // Activate with the minimized word
}

TEST_F(PlatformTest, CaptureChangedComesWhenTheCaptureGoesForAnyReason) {
  WindowHandle window = Create();
  theReceived.clear();
  EXPECT_EQ(SetCapture(window), nullptr);
  EXPECT_EQ(GetCapture(), window);
  EXPECT_TRUE(Messages().empty());
  ReleaseCapture();  // sent at once, not queued
  EXPECT_THAT(Messages(), ElementsAre(Message::CaptureChanged));
  EXPECT_EQ(GetCapture(), nullptr);
  ReleaseCapture();  // nothing held: no message
  EXPECT_EQ(Messages().size(), 1u);

  SetCapture(window);
  // The capture is taken away from outside, without a ReleaseCapture call by the program, and the
  // window is told in the same way.
  backend->LoseCapture();
  EXPECT_EQ(Messages().size(), 2u);
  // Destroying a window that holds the capture gives it up first, so CaptureChanged comes before
  // Destroy.
  SetCapture(window);
  DestroyWindow(window);
  EXPECT_THAT(Messages(), ElementsAre(Message::CaptureChanged, Message::CaptureChanged,
                                      Message::CaptureChanged, Message::Destroy));
  // Three captures and three releases: losing the capture and destroying the window are each
  // recorded as a release, while the ReleaseCapture with nothing held adds no entry.
  EXPECT_THAT(backend->cursorCalls, ElementsAre("SetCapture", "ReleaseCapture", "SetCapture",
                                                "ReleaseCapture", "SetCapture", "ReleaseCapture"));
}

TEST_F(PlatformTest, HiddenCursorComesBackAtTheFirstUpdateAfterTheCapture) {
  WindowHandle window = Create();
  SetCapture(window);
  HideCursor();
  EXPECT_TRUE(CursorHiddenUntilUpdate());
  // The refused update must leave the cursor marked as hidden. The first one after the release
  // returns true and clears the mark, so it is reported once.
  EXPECT_FALSE(TakeCursorUpdate());  // no update while captured
  ReleaseCapture();
  EXPECT_TRUE(TakeCursorUpdate());
  EXPECT_FALSE(CursorHiddenUntilUpdate());
  // ShowCursor keeps a display count, and HideCursor does not touch it: the count goes from 0 to
  // -1 and back to 0.
  EXPECT_EQ(ShowCursor(false), -1);
  EXPECT_EQ(ShowCursor(true), 0);
  EXPECT_TRUE(SetCursorPos(357, 384));
  Point p;
  ASSERT_TRUE(GetCursorPos(p));
  EXPECT_EQ(p, (Point{357, 384}));
  EXPECT_THAT(backend->cursorCalls, ElementsAre("SetCapture", "HideCursor", "ReleaseCapture", "ShowCursor 0",
                                                "ShowCursor 1", "SetCursorPos 357 384"));
}

TEST_F(PlatformTest, MouseMessagesCarryClientCoordinatesAndKeyFlags) {
  WindowHandle window = Create();
  theReceived.clear();
  const Point origin = backend->ClientOrigin();
  // MoveMouse takes screen coordinates and the message carries client ones. Starting from the
  // client origin, 5 to the left and 30 down must arrive as -5 and 30.
  backend->MoveMouse(window, origin.x - 5, origin.y + 30, kMkControl);
  Msg msg;
  ASSERT_TRUE(PeekMessage(msg));
  DispatchMessage(msg);
  // A position left of the client area is negative, and an unsigned reading of the 16-bit word
  // would give 65531 in place of -5.
  EXPECT_EQ(SignedLoWord(theReceived[0].lParam), -5);
  EXPECT_EQ(SignedHiWord(theReceived[0].lParam), 30);
  EXPECT_TRUE(theReceived[0].wParam & kMkControl);
}

TEST_F(PlatformTest, MenuFromTemplateWithCheckMarks) {
  WindowHandle window = Create();
  MenuHandle bar = GetMenu(window);
  ASSERT_EQ(GetMenuItemCount(bar), 2);
  MenuHandle view = GetSubMenu(bar, 1);
  EXPECT_EQ(GetMenuItemText(view, 0, kMfByPosition), "&Earth");
  // CheckMenuItem returns the state from before the call, so the first check reports unchecked and
  // the uncheck that follows reports checked.
  EXPECT_EQ(CheckMenuItem(view, 40003, kMfChecked), kMfUnchecked);
  EXPECT_EQ(CheckMenuItem(view, 40003, kMfUnchecked), kMfChecked);
  EXPECT_EQ(CheckMenuItem(bar, 40004, kMfChecked), kMfUnchecked);  // found through the bar's popups
  EXPECT_EQ(GetMenuState(view, 40004, kMfByCommand), kMfChecked);
  // Items not on the popup are left alone; a separator is not item 0.
  EXPECT_EQ(CheckMenuItem(view, 40001, kMfChecked), kMenuItemNotFound);
  EXPECT_EQ(CheckMenuItem(GetSubMenu(bar, 0), 0, kMfChecked), kMenuItemNotFound);
  // Item 40001 belongs to the File popup. Its state is still 0, so the failed call made through
  // View did not reach across to it.
  EXPECT_EQ(GetMenuState(GetSubMenu(bar, 0), 40001, kMfByCommand), 0u);

  theReceived.clear();
  // InitMenuPopup is sent during the call, with the popup's handle in wParam, so the program can
  // update its check marks first. The Command is queued and has to be fetched with PeekMessage.
  ASSERT_TRUE(backend->ChooseMenuItem(window, 40004));
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(theReceived[0].message, Message::InitMenuPopup);
  EXPECT_EQ(reinterpret_cast<MenuHandle>(theReceived[0].wParam), view);
  Msg msg;
  ASSERT_TRUE(PeekMessage(msg));
  EXPECT_EQ(msg.message, Message::Command);
  EXPECT_EQ(LoWord(msg.wParam), 40004u);
  EXPECT_FALSE(backend->ChooseMenuItem(window, 49999));
}

TEST(DialogUnits, QuarterCharacterWidthAndEighthHeight) {
  struct Case {
    DialogRect units;
    int charWidth, charHeight;
    DialogRect pixels;
  } cases[] = {
      {{37, 74, 50, 14}, 6, 13, {56, 120, 75, 23}},  // 55.5 and 22.75 round to the nearest pixel
      {{0, 0, 186, 95}, 8, 16, {0, 0, 372, 190}},
      {{8, 10, 112, 8}, 7, 15, {14, 19, 196, 15}},
  };
  // Horizontal values are multiplied by the character width and divided by 4, vertical ones by the
  // height and divided by 8. In the first row 74 * 13 / 8 = 120.25 gives 120, and in the last 10 *
  // 15 / 8 = 18.75 gives 19.
  for (const auto& c : cases) EXPECT_EQ(MapDialogRect(c.units, c.charWidth, c.charHeight), c.pixels);
}

// A dialog procedure in the shells' shape: fills the field at init, keeps
// what OK reads, ends on OK and Cancel.
std::string theDialogRead;
std::vector<Message> theDialogMessages;
// When false, TestDialogProc returns 0 for Close and the dialog layer turns it into Cancel. When
// true, the procedure ends the dialog itself with 99, a result that neither button gives.
bool theDialogHandlesClose = false;
// Returning 1 means the message was dealt with, and 0 leaves it to the dialog layer. Each message
// is logged first, whichever way it goes.
std::intptr_t TestDialogProc(WindowHandle dialog, Message message, WParam wParam, LParam) {
  theDialogMessages.push_back(message);
  switch (message) {
    case Message::InitDialog:
      SetDlgItemText(dialog, 1000, "691");
      return 1;
    case Message::Close:
      if (!theDialogHandlesClose) return 0;
      EndDialog(dialog, 99);
      return 1;
    case Message::Command:
      if (LoWord(wParam) == kIdOk) {
        char buffer[32];
        // The size passed includes the terminator, so at most 31 characters are read from a longer
        // field.
        GetDlgItemText(dialog, 1000, buffer, sizeof buffer);
        theDialogRead = buffer;
        EndDialog(dialog, kIdOk);
        return 1;
      }
      if (LoWord(wParam) == kIdCancel) {
        EndDialog(dialog, kIdCancel);
        return 1;
      }
      return 0;
    default:
      return 0;
  }
}

// Offers two dialogs that differ in name and in having a close box, so a difference in behaviour
// between them comes from the kDialogSysMenu bit.
class DialogTest : public PlatformTest {
 protected:
  void SetUp() override {
    // Must come first: it registers the class that Create needs at the end of this function.
    PlatformTest::SetUp();
    theDialogRead.clear();
    theDialogMessages.clear();
    theDialogHandlesClose = false;
    withClose.name = "WithClose";
    withClose.caption = "Viewing Distances";
    withClose.style |= kDialogSysMenu;
    withClose.width = 186;
    withClose.height = 95;
    withClose.controls = {{ControlClass::DefaultButton, kIdOk, "OK", 0, 37, 74, 50, 14},
                          {ControlClass::Button, kIdCancel, "Cancel", 0, 99, 74, 50, 14},
                          {ControlClass::Edit, 1000, "", kEditRight | kEditAutoHScroll, 124, 8, 34, 12}};
    // Copied after all the fields are filled in, so the controls and sizes stay identical. A
    // control added below this line would be missing from one of the two.
    withoutClose = withClose;
    withoutClose.name = "WithoutClose";
    withoutClose.style &= ~kDialogSysMenu;
    window = Create();
  }
  DialogTemplate withClose, withoutClose;
  WindowHandle window = nullptr;
};

TEST_F(DialogTest, InitThenScriptAndOkReadsAtMostMaxMinusOne) {
  // Queued before DialogBox, which runs the script after InitDialog. That is why the field already
  // holds 691 when the script starts.
  backend->dialogScripts.push_back([](ScriptedDialog& d) {
    EXPECT_EQ(d.Text(1000), "691");
    d.Type(1000, std::string(40, '7'));
    d.PressEnter();  // the default button
  });
  EXPECT_EQ(DialogBox(withClose, window, TestDialogProc), kIdOk);
  // Of the 40 characters typed, 31 arrive, because TestDialogProc reads into a buffer of 32.
  EXPECT_EQ(theDialogRead, std::string(31, '7'));
  ASSERT_EQ(backend->dialogs.size(), 1u);
  EXPECT_EQ(backend->dialogs[0].name, "WithClose");
  EXPECT_EQ(backend->dialogs[0].owner, window);
  EXPECT_EQ(backend->dialogs[0].textsAfterInit.at(1000), "691");
  EXPECT_EQ(theDialogMessages.front(), Message::InitDialog);
  EXPECT_FALSE(IsModalLoopActive());
}

TEST_F(DialogTest, EscapeAndCloseBoxCancelOnlyWhenTheTemplateHasACloseBox) {
  struct Case {
    const DialogTemplate* dialog;
    void (ScriptedDialog::*action)();
    bool handlesClose;
    std::intptr_t result;  // -1: still open after the script
  } cases[] = {
      {&withClose, &ScriptedDialog::PressEscape, false, kIdCancel},
      {&withClose, &ScriptedDialog::PressCloseBox, false, kIdCancel},
      {&withClose, &ScriptedDialog::PressCloseBox, true, 99},
      {&withoutClose, &ScriptedDialog::PressEscape, false, -1},
      {&withoutClose, &ScriptedDialog::PressCloseBox, false, -1},
      {&withoutClose, &ScriptedDialog::PressEnter, false, kIdOk},
  };
  for (const auto& c : cases) {
    theDialogHandlesClose = c.handlesClose;
    // Capturing the loop variable by reference works because DialogBox runs the script before this
    // iteration ends.
    backend->dialogScripts.push_back([&c](ScriptedDialog& d) {
      EXPECT_TRUE(IsModalLoopActive());
      (d.*c.action)();
    });
    // Without a close box, Escape and the close box do nothing, so the script finishes with the
    // dialog still open and the result is -1. Enter still presses OK.
    EXPECT_EQ(DialogBox(*c.dialog, window, TestDialogProc), c.result) << c.dialog->name;
  }
}

TEST_F(DialogTest, FailuresGiveMinusOne) {
  EXPECT_EQ(DialogBox(withClose, window, TestDialogProc), -1);  // no script: not left hanging
  backend->failing.insert("DialogBox");
  backend->dialogScripts.push_back([](ScriptedDialog& d) { d.PressEnter(); });
  EXPECT_EQ(DialogBox(withClose, window, TestDialogProc), -1);
  EXPECT_EQ(DialogBox(withClose, window, nullptr), -1);
  char buffer[4] = "xyz";
  // The call fails but still writes an empty string, so a caller never goes on with what the
  // buffer held before.
  EXPECT_EQ(GetDlgItemText(window, 1000, buffer, sizeof buffer), 0u);  // not a dialog
  EXPECT_STREQ(buffer, "");
}

// request points at the member path and is reused between calls within a test, so a name chosen in
// one call is what the next one offers.
class OpenFileTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    // The working directory is simulated, so choosing a file here does not move the test process
    // itself.
    backend->fakeDirectory = "/start";
    request.owner = RecordingBackend::FakeWindow();
    request.filters = {{"Generator files (*.gen)", "*.gen"}, {"Matrix files (*.mat)", "*.mat"}};
    request.file = path;
    request.fileSize = sizeof path;
    request.defaultExtension = "gen";
  }
  char path[kMaxPath] = "";
  OpenFileName request;
};

TEST_F(OpenFileTest, DefaultExtensionIsAddedToANameWithoutOne) {
  struct Case {
    const char* typed;
    const char* result;
    const char* directory;
  } cases[] = {
      {"/spaces/klein", "/spaces/klein.gen", "/spaces"},
      {"/spaces/klein.mat", "/spaces/klein.mat", "/spaces"},
      {"/spa.ces/torus", "/spa.ces/torus.gen", "/spa.ces"},  // a dot in the folder is no extension
      {"/torus", "/torus.gen", "/"},
      {"torus", "torus.gen", "/"},  // a bare name leaves the directory alone
  };
  for (const auto& c : cases) {
    backend->openFileAnswers.push_back(c.typed);
    ASSERT_TRUE(GetOpenFileName(request)) << c.typed;
    EXPECT_STREQ(path, c.result);
    // A successful choice moves the working directory to the file's folder. The rows depend on
    // their order: the bare name in the last row finds \"/\" because the row before it set that.
    EXPECT_EQ(*backend->fakeDirectory, c.directory);
  }
  const auto& shown = backend->openFileDialogs.front();
  ASSERT_EQ(shown.filters.size(), 2u);
  EXPECT_EQ(shown.filters[0].description, "Generator files (*.gen)");
  EXPECT_EQ(shown.filters[1].pattern, "*.mat");
  // The request never sets the filter index; 1 is what the dialog is given by default.
  EXPECT_EQ(shown.filterIndex, 1);
  EXPECT_EQ(shown.fileSize, 260u);
}

TEST_F(OpenFileTest, NameBufferIsOfferedAgainAndKeptOnCancel) {
  backend->openFileAnswers.push_back("/spaces/klein.gen");
  ASSERT_TRUE(GetOpenFileName(request));
  // An empty answer stands for the user cancelling.
  backend->openFileAnswers.push_back(std::nullopt);
  EXPECT_FALSE(GetOpenFileName(request));
  EXPECT_STREQ(path, "/spaces/klein.gen");
  ASSERT_EQ(backend->openFileDialogs.size(), 2u);
  EXPECT_EQ(backend->openFileDialogs[0].initialName, "");
  EXPECT_EQ(backend->openFileDialogs[1].initialName, "/spaces/klein.gen");
  EXPECT_EQ(*backend->fakeDirectory, "/spaces");  // cancelling left it
}

TEST_F(OpenFileTest, InitialDirServesOnlyWhileTheBufferHoldsNoPath) {
  struct Case {
    const char* buffer;
    const char* initialDir;
    const char* folder;  // where the dialog opens; empty: the working directory
  } cases[] = {
      {"", "/samples", "/samples"},
      {"klein.gen", "/samples", "/samples"},  // a bare name is shown in the initial folder
      {"/spaces/flat/klein.gen", "/samples", "/spaces/flat"},
      {"/klein.gen", "/samples", "/"},
      {"", "", ""},
      {"/spaces/klein.gen", "", "/spaces"},
  };
  for (const auto& c : cases) {
    // Cancelling keeps the buffer, so each row has to write its own starting name.
    std::strcpy(path, c.buffer);
    request.initialDir = c.initialDir;
    backend->openFileAnswers.push_back(std::nullopt);
    EXPECT_FALSE(GetOpenFileName(request));
    // Stops the test here if no dialog was recorded, since back() on an empty vector is undefined.
    ASSERT_FALSE(backend->openFileDialogs.empty());
    EXPECT_EQ(backend->openFileDialogs.back().initialName, c.buffer);
    EXPECT_EQ(backend->openFileDialogs.back().initialFolder, c.folder) << c.buffer << " / " << c.initialDir;
  }
  EXPECT_EQ(*backend->fakeDirectory, "/start") << "opening a dialog moves no working directory";
  EXPECT_TRUE(backend->directoryChanges.empty());
}

TEST_F(OpenFileTest, PathLongerThanTheBufferIsRefusedAndNothingChanges) {
  std::strcpy(path, "/old.gen");
  backend->openFileAnswers.push_back("/" + std::string(255, 'd') + "/x.gen");  // 263 characters
  EXPECT_FALSE(GetOpenFileName(request));
  EXPECT_STREQ(path, "/old.gen");
  EXPECT_EQ(*backend->fakeDirectory, "/start");
  backend->openFileAnswers.push_back("/" + std::string(254, 'e') + ".gen");  // 259: fits with its terminator
  // 259 characters and the terminator fill the 260 bytes exactly. This choice also moves the
  // directory to \"/\".
  EXPECT_TRUE(GetOpenFileName(request));
  request.flags = kOfnNoChangeDir;
  backend->openFileAnswers.push_back("/elsewhere/y.gen");
  EXPECT_TRUE(GetOpenFileName(request));
  // Still the folder of the previous choice: with kOfnNoChangeDir the file is taken, but
  // /elsewhere does not become the working directory.
  EXPECT_EQ(*backend->fakeDirectory, "/");
}

// A caller's string in place of the buffer: offered, filled and kept as the
// buffer is, at any length.
TEST_F(OpenFileTest, PathStringTakesAPathOfAnyLength) {
  std::string chosen = "/old/klein.gen";
  request.path = &chosen;
  // With its extension this path has 512 characters, far more than the 260-byte buffer could take.
  const std::string deep = "/" + std::string(300, 'd') + "/" + std::string(200, 'e') + "/torus";
  backend->openFileAnswers.push_back(deep);
  ASSERT_TRUE(GetOpenFileName(request));
  EXPECT_EQ(chosen, deep + ".gen");
  EXPECT_EQ(*backend->fakeDirectory, "/" + std::string(300, 'd') + "/" + std::string(200, 'e'));
  // request.file still points at the buffer, but a set request.path takes its place for both the
  // offered name and the result.
  EXPECT_STREQ(path, "") << "the buffer is not used";
  backend->openFileAnswers.push_back(std::nullopt);
  EXPECT_FALSE(GetOpenFileName(request));
  EXPECT_EQ(chosen, deep + ".gen") << "kept on cancel";
  ASSERT_EQ(backend->openFileDialogs.size(), 2u);
  EXPECT_EQ(backend->openFileDialogs[0].initialName, "/old/klein.gen");
  EXPECT_EQ(backend->openFileDialogs[0].initialFolder, "/old");
  EXPECT_TRUE(backend->openFileDialogs[0].anyLength);
  EXPECT_EQ(backend->openFileDialogs[1].initialName, deep + ".gen");
}

// A progress dialog shows while the object lives; only a change of its line
// reaches the backend; Cancel is the user's; a backend that cannot show one
// is asked nothing more.
TEST_F(PlatformTest, ProgressDialogShowsChangesAndClosesWithItsObject) {
  const WindowHandle owner = RecordingBackend::FakeWindow();
  {
    ProgressDialog dialog(owner, "Opening Big.gen", "Reading the file: 0 numbers read");
    EXPECT_TRUE(dialog.Shown());
    // The same line as at the start, so it must not show up a second time in the recorded texts.
    dialog.SetText("Reading the file: 0 numbers read");
    dialog.SetText("Listing the elements: 10 so far");
    EXPECT_FALSE(dialog.Cancelled());
    EXPECT_FALSE(IsModalLoopActive()) << "frames go on under it";
    ASSERT_TRUE(backend->CancelProgress());
    EXPECT_TRUE(dialog.Cancelled());
    ASSERT_EQ(backend->progressDialogs.size(), 1u);
    EXPECT_TRUE(backend->progressDialogs[0].open);
  }
  // The inner scope has ended and the destructor has closed the dialog. Its record stays on the
  // backend, now with open false.
  ASSERT_EQ(backend->progressDialogs.size(), 1u);
  const RecordedProgressDialog& shown = backend->progressDialogs[0];
  EXPECT_EQ(shown.owner, owner);
  EXPECT_EQ(shown.caption, "Opening Big.gen");
  EXPECT_THAT(shown.texts,
              ::testing::ElementsAre("Reading the file: 0 numbers read", "Listing the elements: 10 so far"));
  EXPECT_FALSE(shown.open);
  EXPECT_FALSE(backend->CancelProgress()) << "none is open";

  backend->failing.insert("ProgressDialog");
  ProgressDialog hidden(owner, "Opening Big.gen", "Reading the file: 0 numbers read");
  hidden.SetText("Listing the elements: 10 so far");
  EXPECT_FALSE(hidden.Shown());
  // Still the one record from before: the failed dialog left none, and setting its text added
  // none.
  EXPECT_EQ(backend->progressDialogs.size(), 1u);
}

TEST_F(PlatformTest, ColourDialogStartsAtTheColourAndKeepsCustomColours) {
  ColorRef custom[16];
  for (auto& c : custom) c = Rgb(255, 255, 255);
  std::array<ColorRef, 16> edited;
  edited.fill(Rgb(255, 255, 255));
  edited[9] = Rgb(0, 128, 0);
  // The request refers to the caller's custom array rather than holding its own colours, so edits
  // made in the dialog are read back from custom.
  ChooseColorRequest request{RecordingBackend::FakeWindow(), Rgb(10, 20, 30), custom, kCcRgbInit};
  backend->colorAnswers.push_back({Rgb(255, 0, 0), edited});
  ASSERT_TRUE(ChooseColor(request));
  // Red sits in the lowest byte of a ColorRef, so Rgb(255, 0, 0) is 0x0000FF.
  EXPECT_EQ(request.result, 0x0000FFu);
  EXPECT_EQ(backend->colorDialogs[0].initial, Rgb(10, 20, 30));
  EXPECT_EQ(custom[9], Rgb(0, 128, 0));
  // Cancelling changes neither the result nor the custom colours, which are therefore still red
  // and the edited green.
  backend->colorAnswers.push_back({std::nullopt, std::nullopt});
  EXPECT_FALSE(ChooseColor(request));
  EXPECT_EQ(request.result, 0x0000FFu);
  EXPECT_EQ(backend->colorDialogs[1].customColors[9], Rgb(0, 128, 0));  // offered again
}

TEST_F(PlatformTest, GlCallsAreRecordedAndFailuresInjected) {
  WindowHandle window = Create();
  const PixelFormatDescriptor request = StandardPixelFormat();
  EXPECT_EQ(request.size, 40);
  EXPECT_EQ(request.flags, kPfdDrawToWindow | kPfdSupportOpenGL | kPfdDoubleBuffer);
  EXPECT_EQ(request.colorBits, 24);
  EXPECT_EQ(request.alphaBits, 8);
  EXPECT_EQ(request.depthBits, 24);
  EXPECT_EQ(request.stencilBits, 0);

  DeviceContext dc = GetDC(window);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(wglCreateContext(dc), nullptr);  // no pixel format yet
  const int format = ChoosePixelFormat(dc, request);
  backend->failing.insert("SetPixelFormat");
  EXPECT_FALSE(SetPixelFormat(dc, format, request));
  // The injected failure stays in force until it is removed, so without this the next
  // SetPixelFormat would fail too.
  backend->failing.clear();
  ASSERT_TRUE(SetPixelFormat(dc, format, request));
  RenderingContext rc = wglCreateContext(dc);
  ASSERT_NE(rc, nullptr);
  EXPECT_TRUE(wglMakeCurrent(dc, rc));
  EXPECT_TRUE(SwapBuffers(dc));
  EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
  EXPECT_TRUE(wglDeleteContext(rc));
  // A refused release leaves the context held, so the release with the right window still succeeds
  // afterwards.
  EXPECT_EQ(ReleaseDC(RecordingBackend::FakeWindow(), dc), 0);  // not its window
  EXPECT_EQ(ReleaseDC(window, dc), 1);
  // Failed calls are recorded as well, which is why wglCreateContext, SetPixelFormat and ReleaseDC
  // each appear twice.
  EXPECT_THAT(backend->glCalls,
              ElementsAre("GetDC", "wglCreateContext", "ChoosePixelFormat", "SetPixelFormat",
                          "SetPixelFormat", "wglCreateContext", "wglMakeCurrent", "SwapBuffers",
                          "wglMakeCurrent none", "wglDeleteContext", "ReleaseDC", "ReleaseDC"));
  ASSERT_EQ(backend->pixelFormatRequests.size(), 1u);
  EXPECT_EQ(backend->pixelFormatRequests[0], request);
  backend->failing.insert("GetDC");
  EXPECT_EQ(GetDC(window), nullptr);
}

TEST_F(PlatformTest, WorkingDirectoryThatDoesNotFitIsNotCopied) {
  char buffer[255];
  std::strcpy(buffer, "untouched");
  backend->fakeDirectory = "/" + std::string(253, 'a');  // 254 characters
  // On success the result is the length without the terminator: 254 characters and the terminator
  // just fill the 255 bytes.
  EXPECT_EQ(GetCurrentDirectory(sizeof buffer, buffer), 254u);
  EXPECT_EQ(std::strlen(buffer), 254u);
  std::strcpy(buffer, "untouched");
  backend->fakeDirectory = "/" + std::string(254, 'a');  // 255 characters
  // When the path does not fit, the result is the size needed with the terminator, 255 + 1. A
  // result above the buffer size therefore tells the caller that nothing was copied.
  EXPECT_EQ(GetCurrentDirectory(sizeof buffer, buffer), 256u);
  EXPECT_STREQ(buffer, "untouched");
  EXPECT_TRUE(SetCurrentDirectory("/x"));
  backend->failing.insert("SetCurrentDirectory");
  EXPECT_FALSE(SetCurrentDirectory("/y"));
  // The refused change to /y is recorded too, so this list shows what was asked for and not what
  // took effect.
  EXPECT_THAT(backend->directoryChanges, ElementsAre("/x", "/y"));
}

TEST(ConsoleBackend, HasNoWindowsOrDialogs) {
  // This test has no fixture and installs no recording backend, so it clears the platform's state
  // itself, here and again at the end to remove its class.
  ResetPlatformState();
  WindowClass windowClass;
  windowClass.proc = TestProc;
  windowClass.className = "Console Class";
  // Registering a class works without a display; it is making the window that fails.
  ASSERT_TRUE(RegisterClass(windowClass));
  EXPECT_EQ(CreateWindow("Console Class", "", 0, 0, 0, 100, 100), nullptr);
  DialogTemplate dialog;
  EXPECT_EQ(DialogBox(dialog, nullptr, TestDialogProc), -1);
  char file[kMaxPath] = "";
  OpenFileName request;
  request.file = file;
  request.fileSize = sizeof file;
  EXPECT_FALSE(GetOpenFileName(request));
  ResetPlatformState();
}

}  // namespace
}  // namespace orvex::platform

namespace orvex::platform {
namespace {

// The file dialog names a file's type after the first of its own filters
// that matches, in any letter case, whatever the desktop calls the suffix.
TEST(FileDialogTypes, TheFirstMatchingFilterNamesTheType) {
  const std::vector<FileFilter> filters = {{"Orvex space files (*.gen *.mat)", "*.gen;*.mat"},
                                           {"Generator files (*.gen)", "*.gen"},
                                           {"Matrix files", "*.mat"}};
  const struct {
    const char* name;
    const char* type;
  } cases[] = {
      {"CubeTorus.gen", "Orvex space files"},
      {"Quaternion.MAT", "Orvex space files"},
      {"rom.gen.zip", ""},
      {"gen", ""},
      {"notes.txt", ""},
      {".gen", "Orvex space files"},
  };
  // The whole name must match a pattern: rom.gen.zip does not end in .gen, and gen has no dot,
  // while .gen matches because the star may stand for nothing. The type is the description without
  // its bracketed patterns.
  for (const auto& c : cases) EXPECT_EQ(FilterTypeName(filters, c.name), c.type) << c.name;
  EXPECT_EQ(FilterTypeName({filters[2]}, "x.mat"), "Matrix files") << "a description without patterns";
  EXPECT_EQ(FilterTypeName({}, "x.gen"), "");
}

}  // namespace
}  // namespace orvex::platform
