// Opening a space in the background, through the recording backend: the
// progress dialog only past the delay, Cancel, a failure's box, the
// installation in one step, File > Open during a load, and Exit during a
// load.  The loads here run a work the test holds at a gate (a real
// worker thread that reports progress and waits), so each case happens at
// the moment the test chooses; once let through, the work loads the real
// file.  The frames' fake clock gives the delay.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "shell/complete.h"
#include "shell/resources.h"
#include "shell/space_load.h"
#include "space/load.h"
#include "space/space.h"
#include "tests/shell/shell_fixture.h"
#include "viewer/navigation.h"

namespace orvex::testing {
namespace {

using namespace platform;

// The work of every load in these tests: a file named `held` waits at the
// gate, reporting phase and count, until the test opens the gate or the
// load is stopped; then (or at once, for any other file) the real load, or
// the failure the test asks for.
class HeldLoad {
 public:
  std::string held;
  std::atomic<LoadPhase> phase{LoadPhase::Reading};
  std::atomic<std::int64_t> count{0};
  std::optional<LoadFailure> failWith;  // set before the gate opens
  bool finishEvenIfStopped = false;     // a work that ends just as it is stopped
  std::atomic<bool> sawStop{false};
  std::atomic<int> returned{0};  // loads of `held` whose work has returned
  std::atomic<int> proceeds{0};  // its reports so far

  // Reports phase and count from now on, and returns once the load has
  // been told them.
  void Report(LoadPhase newPhase, std::int64_t newCount) {
    phase = newPhase;
    count = newCount;
    const int seen = proceeds;  // the report under way may carry the old ones
    while (proceeds < seen + 2) std::this_thread::yield();
  }

  void Open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }

  LoadResult operator()(const std::string& path, LoadProgress& progress) {
    LoadResult result = Work(path, progress);
    if (path == held) ++returned;
    return result;
  }

 private:
  LoadResult Work(const std::string& path, LoadProgress& progress) {
    if (path == held) {
      for (;;) {
        const bool go = progress.Proceed(phase, count);
        ++proceeds;
        if (!go) {
          sawStop = true;
          if (!finishEvenIfStopped) return LoadFailure{true, {}};
          break;
        }
        std::unique_lock lock(mutex_);
        if (opened_.wait_for(lock, std::chrono::milliseconds(1), [this] { return open_; })) break;
      }
      if (failWith) return *failWith;
    }
    NoLoadProgress unstoppable;
    return LoadSpace(path, EditionReaders(), BeamPrecision::Double, unstoppable);
  }

  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

class LoadingTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    settleLoads_ = false;
    held_.held = SamplePath("flat/HalfTurnSpace.gen");
    SetSpaceLoadWork(
        [this](const std::string& path, LoadProgress& progress) { return held_(path, progress); });
  }

  // Steps that each wait one frame: the fake clock goes on by the pacing.
  static std::vector<std::function<void()>> Frames(int n) {
    return std::vector<std::function<void()>>(n, [] {});
  }
  // The steps, with `frames` empty frames after each one.
  static std::vector<std::function<void()>> Spaced(std::vector<std::function<void()>> steps, int frames) {
    std::vector<std::function<void()>> spaced;
    for (auto& step : steps) {
      spaced.push_back(std::move(step));
      for (auto& frame : Frames(frames)) spaced.push_back(std::move(frame));
    }
    return spaced;
  }

  // The cube torus as the current space, loaded through File > Open.
  std::function<void()> OpenCubeTorus() {
    return [this] {
      backend_->openFileAnswers.push_back(SamplePath("flat/CubeTorus.gen"));
      Choose(kCommandOpen);
    };
  }
  std::function<void()> OpenHeld() {
    return [this] {
      backend_->openFileAnswers.push_back(held_.held);
      Choose(kCommandOpen);
    };
  }
  // Frames until the work has returned and a frame has ended the load.
  std::function<void()> Settle() {
    return [] { WaitForSpaceLoadWork(); };
  }

  bool DialogOpen() { return !backend_->progressDialogs.empty() && backend_->progressDialogs.back().open; }

  // What must not change while a load that installs nothing runs and ends.
  struct Snapshot {
    int count = 0;
    std::vector<Matrix44> matrices;
    const DirichletDomain* domain = nullptr;
    GeometryKind geometry = Flat;
    std::string title;
    bool operator==(const Snapshot& other) const {
      return count == other.count && domain == other.domain && geometry == other.geometry &&
             title == other.title && matrices.size() == other.matrices.size() &&
             std::memcmp(matrices.data(), other.matrices.data(), matrices.size() * sizeof(Matrix44)) == 0;
    }
  };
  static Snapshot Take() {
    return {theNumMatrices, theMatrices, theDirichletDomain.get(), theGeometry, GetWindowText(theMainWindow)};
  }

  HeldLoad held_;
};

TEST_F(LoadingTest, TheDialogShowsOnlyPastTheDelayFollowsTheWorkAndTheSpaceInstallsInOneStep) {
  std::uint32_t started = 0;
  std::vector<std::pair<std::uint32_t, bool>> frames;  // the clock and whether the dialog was up
  std::string textAtShow, textLater, titleWhileLoading;
  int countWhileLoading = -1;
  std::vector<std::function<void()>> steps{OpenCubeTorus(), Settle(), [&] {
                                             OpenHeld()();
                                             started = backend_->tick;
                                           }};
  for (int i = 0; i < 30; i++) steps.push_back([&] { frames.emplace_back(backend_->tick, DialogOpen()); });
  steps.push_back([&] {
    ASSERT_TRUE(DialogOpen());
    textAtShow = backend_->progressDialogs.back().texts.front();
    held_.Report(LoadPhase::Listing, 41905);
  });
  steps.push_back([] {});
  steps.push_back([&] {
    textLater = backend_->progressDialogs.back().texts.back();
    countWhileLoading = theNumMatrices;
    titleWhileLoading = GetWindowText(theMainWindow);
    held_.Open();
  });
  steps.push_back(Settle());
  Run(steps);

  ASSERT_EQ(backend_->progressDialogs.size(), 1u) << "the cube torus loads without one";
  const RecordedProgressDialog& dialog = backend_->progressDialogs[0];
  EXPECT_NE(dialog.owner, nullptr) << "over the main window";
  EXPECT_EQ(dialog.caption, "Opening HalfTurnSpace.gen");
  EXPECT_GE(dialog.shownAt - started, kProgressDelay);
  EXPECT_LT(dialog.shownAt - started, kProgressDelay + 100) << "it shows at the first frame past the delay";
  // Each step runs just before its frame looks at the load.
  for (const auto& [tick, up] : frames) EXPECT_EQ(up, tick > dialog.shownAt) << tick - started;
  EXPECT_EQ(textAtShow, "Reading the file: 0 numbers read");
  EXPECT_EQ(textLater, "Listing the elements: 41,905 so far");
  EXPECT_GT(countWhileLoading, 1) << "the cube torus flies on meanwhile";
  EXPECT_EQ(titleWhileLoading, "CubeTorus");
  // The finished load: the dialog gone, the held space current.
  EXPECT_FALSE(dialog.open);
  EXPECT_EQ(theNumMatrices, 0) << "freed at exit";
  EXPECT_EQ(backend_->titles.back(), "HalfTurnSpace");
  EXPECT_TRUE(backend_->boxes.empty()) << backend_->boxes[0].text;
  EXPECT_FALSE(held_.sawStop);
  EXPECT_EQ(backend_->waitCursorCalls, 0) << "the program is not busy: it flies on";
}

TEST(ProgressText, NamesThePhaseAndGroupsTheCountsDigits) {
  EXPECT_EQ(ProgressText(LoadPhase::Reading, 0), "Reading the file: 0 numbers read");
  EXPECT_EQ(ProgressText(LoadPhase::Reading, 999), "Reading the file: 999 numbers read");
  EXPECT_EQ(ProgressText(LoadPhase::Listing, 1000), "Listing the elements: 1,000 so far");
  EXPECT_EQ(ProgressText(LoadPhase::Building, 1234567), "Building the domain: 1,234,567 elements cut");
  EXPECT_EQ(ProgressText(LoadPhase::Listing, 100000), "Listing the elements: 100,000 so far");
}

TEST_F(LoadingTest, ALoadThatEndsWithinTheDelayShowsNoDialog) {
  Run(Spaced({OpenHeld(), [&] { held_.Open(); }, Settle()}, 5));
  EXPECT_TRUE(backend_->progressDialogs.empty());
  EXPECT_EQ(backend_->titles.back(), "HalfTurnSpace");
}

// Cancel drops the load whatever its work then gives: stopped, or a space
// it finished just then.
class CancelTest : public LoadingTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CancelTest, CancelLeavesTheCurrentSpaceAsItWas) {
  held_.finishEvenIfStopped = GetParam();
  Snapshot before, after;
  bool dialogOpenAfterCancel = true;
  std::vector<std::function<void()>> steps{OpenCubeTorus(), Settle(), [&] {
                                             before = Take();
                                             OpenHeld()();
                                           }};
  for (auto& frame : Frames(20)) steps.push_back(std::move(frame));
  steps.push_back([&] { ASSERT_TRUE(backend_->CancelProgress()); });
  steps.push_back([&] { dialogOpenAfterCancel = DialogOpen(); });
  steps.push_back(Settle());
  steps.push_back([&] { after = Take(); });
  Run(steps);
  EXPECT_FALSE(dialogOpenAfterCancel) << "the dialog goes at the next frame";
  EXPECT_TRUE(held_.sawStop);
  EXPECT_EQ(held_.returned, 1);
  EXPECT_TRUE(after == before);
  EXPECT_EQ(after.title, "CubeTorus");
  EXPECT_TRUE(backend_->boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(WorkStopsOrFinishes, CancelTest, ::testing::Bool());

TEST_F(LoadingTest, AFailureShowsItsBoxOnceTheDialogIsGoneAndChangesNothing) {
  held_.failWith = LoadFailure{false, {"File is empty.", "File Error"}};
  Snapshot before, after;
  std::vector<bool> dialogOpenAtBox;
  backend_->onBox = [&](const RecordedBox&) { dialogOpenAtBox.push_back(DialogOpen()); };
  std::vector<std::function<void()>> steps{OpenCubeTorus(), Settle(), [&] {
                                             before = Take();
                                             OpenHeld()();
                                           }};
  for (auto& frame : Frames(20)) steps.push_back(std::move(frame));
  steps.push_back([&] {
    ASSERT_TRUE(DialogOpen());
    held_.Open();
  });
  steps.push_back(Settle());
  steps.push_back([&] { after = Take(); });
  Run(steps);
  EXPECT_THAT(backend_->boxes, ::testing::ElementsAre(RecordedBox{"File Error", "File is empty."}));
  EXPECT_THAT(dialogOpenAtBox, ::testing::ElementsAre(false));
  EXPECT_TRUE(after == before);
}

// Whatever a load leaves behind goes back to the system once it is gone:
// a space installed (and the one it replaced), a load cancelled, refused
// (before its box waits for the user), or dropped for another file.
TEST_F(LoadingTest, TheMemoryALoadLeavesGoesBackOnceItEnds) {
  std::vector<int> releases, atBox;
  backend_->onBox = [&](const RecordedBox&) { atBox.push_back(FreeMemoryReleases()); };
  const auto count = [&] { releases.push_back(FreeMemoryReleases()); };
  std::vector<std::function<void()>> steps{count, OpenCubeTorus(), Settle(), [] {}, count, OpenHeld()};
  for (auto& frame : Frames(20)) steps.push_back(std::move(frame));
  steps.push_back([&] { ASSERT_TRUE(backend_->CancelProgress()); });
  for (auto step : {Settle(), std::function<void()>([] {}), std::function<void()>(count)})
    steps.push_back(step);
  steps.push_back([&] {
    held_.failWith = LoadFailure{false, {"Too many.", "File Error"}};
    OpenHeld()();
  });
  steps.push_back([&] { held_.Open(); });
  for (auto step : {Settle(), std::function<void()>([] {}), std::function<void()>(count)})
    steps.push_back(step);
  steps.push_back([&] {
    held_.failWith.reset();
    OpenHeld()();
  });
  steps.push_back(OpenCubeTorus());  // the held load is open, and dropped
  for (auto step : {Settle(), std::function<void()>([] {}), std::function<void()>(count)})
    steps.push_back(step);
  Run(steps);
  ASSERT_EQ(releases.size(), 5u);
  EXPECT_EQ(releases[1] - releases[0], 1) << "a space installed";
  EXPECT_EQ(releases[2] - releases[1], 1) << "a load cancelled";
  EXPECT_EQ(releases[3] - releases[2], 1) << "a load refused";
  EXPECT_EQ(releases[4] - releases[3], 2) << "a load dropped for another, which installs";
  EXPECT_THAT(atBox, ::testing::ElementsAre(releases[3])) << "the memory goes back before the box";
  EXPECT_EQ(backend_->titles.back(), "CubeTorus");
}

// Another file chosen while one loads: the running load is stopped and its
// result dropped (even a space it gives all the same), the new file is
// loaded.  A cancelled open dialog leaves the running load alone.
TEST_F(LoadingTest, OpenDuringALoadReplacesItUnlessTheOpenDialogIsCancelled) {
  bool stoppedByCancelledOpen = true, dialogAfterCancelledOpen = false;
  std::vector<std::function<void()>> steps{OpenHeld()};
  for (auto& frame : Frames(20)) steps.push_back(std::move(frame));
  steps.push_back([&] {
    ASSERT_TRUE(DialogOpen());
    backend_->openFileAnswers.push_back(std::nullopt);
    Choose(kCommandOpen);
  });
  steps.push_back([&] {
    stoppedByCancelledOpen = held_.sawStop;
    dialogAfterCancelledOpen = DialogOpen();
    held_.finishEvenIfStopped = true;
  });
  steps.push_back(OpenCubeTorus());
  steps.push_back(Settle());
  steps.push_back([] { EXPECT_EQ(GetWindowText(theMainWindow), "CubeTorus"); });
  Run(steps);
  EXPECT_FALSE(stoppedByCancelledOpen);
  EXPECT_TRUE(dialogAfterCancelledOpen);
  EXPECT_TRUE(held_.sawStop);
  EXPECT_EQ(held_.returned, 1);
  EXPECT_FALSE(DialogOpen());
  EXPECT_THAT(backend_->titles, ::testing::ElementsAre("CubeTorus")) << "the held space never installed";
  EXPECT_TRUE(backend_->boxes.empty());
}

// File > Exit or the close box while a file loads: the worker is stopped
// and joined before the program ends, nothing is installed or shown.
struct ExitCase {
  const char* name;
  Message message;  // Command (File > Exit) or Close (the close box)
  int frames;       // before it: 0, before the dialog shows; 20, with it up
  bool finishEvenIfStopped;
};
void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }
class ExitDuringLoadTest : public LoadingTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitDuringLoadTest, StopsAndJoinsTheWorkerAndInstallsNothing) {
  held_.finishEvenIfStopped = GetParam().finishEvenIfStopped;
  std::vector<std::function<void()>> steps{OpenHeld()};
  for (auto& frame : Frames(GetParam().frames)) steps.push_back(std::move(frame));
  steps.push_back([&] {
    EXPECT_EQ(DialogOpen(), GetParam().frames > 0);
    if (GetParam().message == Message::Close)
      PostMessage(theMainWindow, Message::Close, 0, 0);
    else
      Choose(kCommandExit);
  });
  EXPECT_EQ(Run(steps), 0);
  EXPECT_FALSE(SpaceLoadRunning());
  EXPECT_TRUE(held_.sawStop);
  EXPECT_EQ(held_.returned, 1) << "joined";
  EXPECT_FALSE(DialogOpen());
  EXPECT_TRUE(backend_->titles.empty());
  EXPECT_TRUE(backend_->boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(ExitOrClose, ExitDuringLoadTest,
                         ::testing::Values(ExitCase{"ExitWithTheDialogUp", Message::Command, 20, false},
                                           ExitCase{"ExitBeforeTheDialog", Message::Command, 0, false},
                                           ExitCase{"CloseWhileTheWorkFinishesAnyway", Message::Close, 20,
                                                    true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvex::testing
