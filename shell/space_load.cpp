/*
 * Keeps at most one load in theSpaceLoad and carries it from a Start function, which builds it
 * with its worker, through PollSpaceLoad to EndFinishedLoad, which takes it apart. Worker and
 * window's thread share atomics for progress and stopping, while the result itself passes over
 * once, guarded by done_. The variables at namespace level have no lock, so the functions that
 * touch them belong to the window's thread.
 */
#include "shell/space_load.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <variant>

#include "geometry/edition.h"
#include "platform/platform.h"
#include "space/census_load.h"
#include "space/space.h"

namespace orvex {

using namespace platform;

namespace {

// One load: its worker and what the worker shares with the window's thread
// (the progress it reports, the request to stop, the result).  The dialog
// and the user's Cancel belong to the window's thread.
class SpaceLoad final : public LoadProgress {
 public:
  // census: the census manifold loaded, null for a file.
  SpaceLoad(const std::string& path, const CensusManifold* census, SpaceLoadWork work)
      : path_(path),
        name_(census ? census->name : std::filesystem::path(path).filename().string()),
        census_(census ? std::optional<CensusManifold>(*census) : std::nullopt),
        started_(GetTickCount()) {
    // Started in the body, when every member the worker touches is initialised. The work must
    // report failure through its LoadResult: an exception leaving a thread's function ends the
    // program.
    worker_ = std::jthread([this, path, work = std::move(work)] {
      result_ = work(path, *this);
      // Stored after result_. The release pairs with the acquire in Done and Wait, so whoever sees
      // true also sees the whole result.
      done_.store(true, std::memory_order_release);
      done_.notify_all();
    });
  }
  // The worker is asked to stop and joined (worker_ goes first).
  ~SpaceLoad() override { Stop(); }
  SpaceLoad(const SpaceLoad&) = delete;
  SpaceLoad& operator=(const SpaceLoad&) = delete;

  // Called by the work on the worker; false asks it to give up. Phase and count are stored
  // separately, so a poll in between may pair a new phase with the old count for one frame.
  bool Proceed(LoadPhase phase, std::int64_t count) override {
    phase_.store(phase, std::memory_order_relaxed);
    count_.store(count, std::memory_order_relaxed);
    return !stop_.load(std::memory_order_relaxed);
  }

  // Only a request: the work notices it at its next Proceed, and the destructor waits until then.
  void Stop() { stop_.store(true, std::memory_order_relaxed); }
  bool Done() const { return done_.load(std::memory_order_acquire); }
  void Wait() const { done_.wait(false, std::memory_order_acquire); }
  // Moves the result out, so it is good for one call; before Done, result_ is still empty.
  LoadResult TakeResult() { return std::move(*result_); }  // once Done
  LoadPhase Phase() const { return phase_.load(std::memory_order_relaxed); }
  std::int64_t Count() const { return count_.load(std::memory_order_relaxed); }
  std::uint32_t Started() const { return started_; }
  const std::string& Name() const { return name_; }
  const std::string& Path() const { return path_; }
  // Points into this load's own copy, so it is valid only while the load lives.
  const CensusManifold* Census() const { return census_ ? &*census_ : nullptr; }

  std::unique_ptr<ProgressDialog> dialog;
  bool cancelled = false;  // by the user: whatever the work gives is dropped

 private:
  std::string path_;
  std::string name_;
  std::optional<CensusManifold> census_;
  std::uint32_t started_;
  std::atomic<LoadPhase> phase_{LoadPhase::Reading};
  std::atomic<std::int64_t> count_{0};
  std::atomic<bool> stop_{false};
  std::atomic<bool> done_{false};
  std::optional<LoadResult> result_;
  std::jthread worker_;  // last: joined before the rest goes
};

std::unique_ptr<SpaceLoad> theSpaceLoad;
SpaceLoadWork theSpaceLoadWork;
std::string theLoadedSpaceTitle;
std::optional<SpaceFacts> theLoadedSpaceFacts;

// The edition's settings are read here, on the window's thread.
SpaceLoadWork EditionLoadWork() {
  if (theSpaceLoadWork) return theSpaceLoadWork;
  return [readers = EditionReaders(), precision = theEdition->beamPrecision](const std::string& path,
                                                                             LoadProgress& progress) {
    return LoadSpace(path, readers, precision, progress);
  };
}

// A comma goes in wherever a multiple of three digits remains: for 41905, at i = 2 three remain,
// giving 41,905. A negative count shows as 0.
std::string WithThousands(std::int64_t count) {
  const std::string digits = std::to_string(count < 0 ? 0 : count);
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

void EndFinishedLoad() {
  // Taken out first, so theSpaceLoad is already null while the space is installed or a box is up.
  std::unique_ptr<SpaceLoad> finished = std::move(theSpaceLoad);
  LoadResult result = finished->TakeResult();
  const bool dropped = finished->cancelled;
  // Worked out before finished is reset, because Path and Census refer into it.
  std::optional<SpaceFacts> facts;
  if (const auto* space = std::get_if<LoadedSpace>(&result))
    facts = FactsOfSpace(*space, finished->Path(), finished->Census());
  finished.reset();  // the dialog goes before any box or notice
  std::optional<LoadBox> box;
  if (auto* space = std::get_if<LoadedSpace>(&result); space && !dropped) {
    // The title is read from the space before InstallLoadedSpace is handed it.
    theLoadedSpaceTitle = SpaceTitleFromPath(space->path);
    theLoadedSpaceFacts = std::move(facts);
    InstallLoadedSpace(std::move(*space));
  } else if (const auto* failure = std::get_if<LoadFailure>(&result);
             failure && !failure->cancelled && !dropped) {
    box = failure->box;
  }
  // What the load made and dropped, or the space it replaced, is gone by
  // now: its memory goes back before any box waits for the user.
  result = LoadFailure{true, {}};
  ReleaseFreeMemory();
  if (box) MessageBox(box->text, box->caption);
}

}  // namespace

void StartSpaceLoad(const std::string& path) {
  // Joins the old worker before a new one starts, so two never run together; the call blocks until
  // the old work stops.
  CancelSpaceLoad();
  LimitMemoryPools();
  theSpaceLoad = std::make_unique<SpaceLoad>(path, nullptr, EditionLoadWork());
}

void StartCensusLoad(const CensusCatalogue& census, const CensusManifold& manifold) {
  CancelSpaceLoad();
  LimitMemoryPools();
  SpaceLoadWork work = theSpaceLoadWork;
  if (!work) {
    // census and manifold are held by reference, so both must outlive the work, though SpaceLoad
    // copies the manifold for itself.
    work = [&census, &manifold, readers = EditionReaders(), precision = theEdition->beamPrecision](
               const std::string&, LoadProgress& progress) {
      return LoadCensusManifold(census, manifold, readers, precision, progress);
    };
  }
  theSpaceLoad = std::make_unique<SpaceLoad>(CensusSpacePath(manifold), &manifold, std::move(work));
}

void PollSpaceLoad() {
  if (!theSpaceLoad) return;
  SpaceLoad& load = *theSpaceLoad;
  // Looked at before Done, so a Cancel seen in the very frame the work ends still drops the
  // result.
  if (load.dialog && load.dialog->Cancelled()) {
    load.cancelled = true;
    load.Stop();
    load.dialog.reset();
  }
  if (load.Done()) {
    EndFinishedLoad();
    return;
  }
  if (load.cancelled) return;  // waiting for the worker to stop
  const std::string text = ProgressText(load.Phase(), load.Count());
  // Done was tested above, so a load that ends within 500 ms never opens a dialog, even if the
  // next poll comes later.
  if (load.dialog) {
    load.dialog->SetText(text);
  } else if (GetTickCount() - load.Started() >= kProgressDelay) {
    load.dialog = std::make_unique<ProgressDialog>(theMainWindow, "Opening " + load.Name(), text);
  }
}

void CancelSpaceLoad() {
  if (!theSpaceLoad) return;
  // The destructor stops and joins the worker; a finished result not yet polled is lost too.
  theSpaceLoad.reset();
  ReleaseFreeMemory();
}

// Stays true after the work has returned, until a poll ends the load.
bool SpaceLoadRunning() { return theSpaceLoad != nullptr; }

const std::string& LoadedSpaceTitle() { return theLoadedSpaceTitle; }

const std::optional<SpaceFacts>& LoadedSpaceFacts() { return theLoadedSpaceFacts; }

std::string ProgressText(LoadPhase phase, std::int64_t count) {
  switch (phase) {
    case LoadPhase::Reading:
      return "Reading the file: " + WithThousands(count) + " numbers read";
    case LoadPhase::Listing:
      return "Listing the elements: " + WithThousands(count) + " so far";
    case LoadPhase::Building:
      return "Building the domain: " + WithThousands(count) + " elements cut";
  }
  return {};
}

// Affects loads started later; a running one keeps the work it was given.
void SetSpaceLoadWork(SpaceLoadWork work) { theSpaceLoadWork = std::move(work); }

void WaitForSpaceLoadWork() {
  if (theSpaceLoad) theSpaceLoad->Wait();
}

// Clears the title and facts but leaves the installed space itself alone.
void ResetSpaceLoadState() {
  theSpaceLoad.reset();
  theSpaceLoadWork = nullptr;
  theLoadedSpaceTitle.clear();
  theLoadedSpaceFacts.reset();
}

}  // namespace orvex
