// How long work on a space (reading, listing elements, building the domain)
// reports how far it has got and learns that it should stop, and the box a
// finished or failed load asks the window's thread to show.  Shared by the
// readers, the domain and the loader; owns no state.
#pragma once

#include <cstdint>
#include <string>

namespace orvex {

enum class LoadPhase { Reading, Listing, Building };

// The worker's link to whoever waits for it.  Proceed is called now and then
// from the worker's thread (every few milliseconds of work at most) with the
// phase and a count in it (numbers read, elements listed, elements cut);
// false asks the work to stop as soon as it can.  It must be safe to call
// from any thread.
class LoadProgress {
 public:
  virtual ~LoadProgress() = default;
  virtual bool Proceed(LoadPhase phase, std::int64_t count) = 0;
};

// A progress that never stops the work and tells no one.
class NoLoadProgress final : public LoadProgress {
 public:
  bool Proceed(LoadPhase, std::int64_t) override { return true; }
};

// A message box to show on the window's thread.
struct LoadBox {
  std::string text;
  std::string caption;
};

// Asks a progress whether to go on once every `every` units of work, so
// that a loop can tick once per small step at the cost of an addition.
class ProgressPacer {
 public:
  ProgressPacer(LoadProgress& progress, LoadPhase phase, std::int64_t every)
      : progress_(progress), phase_(phase), every_(every) {}
  // Adds work done; false once the progress has asked to stop.
  bool Tick(std::int64_t work, std::int64_t count) {
    due_ += work;
    if (due_ < every_) return true;
    due_ = 0;
    return progress_.Proceed(phase_, count);
  }
  bool Now(std::int64_t count) {
    due_ = 0;
    return progress_.Proceed(phase_, count);
  }

 private:
  LoadProgress& progress_;
  LoadPhase phase_;
  std::int64_t every_;
  std::int64_t due_ = 0;
};

}  // namespace orvex
