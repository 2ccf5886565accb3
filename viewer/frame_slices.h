// A frame drawn in slices: where a space has so many tiles that one frame
// would take longer than the pace, a frame draws the tiles nearest first
// for as long as the pace allows and the next frames go on where it
// stopped, so that the window answers between them.  Owns no state
// program-wide; each renderer keeps one.
//
// While the view changes, each frame starts afresh and shows what it drew
// in its time, the nearest part of the picture.  While the view holds
// still, the frames that follow draw the rest into the back buffer over
// what is there (the depth buffer keeps what was drawn) and show the
// picture once it is whole; then a new round begins, so that the Earths
// turn.  A frame whose picture is whole within its time is shown at once,
// every frame, as ever.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/matrix.h"

namespace orvex {

// True: a large frame stops when its slice's time is up, as the programs'
// main loop wants it.  False (the default) draws every frame whole, as a
// picture or a test wants it, whatever the machine's load.
extern bool theSliceFrames;

// What a frame's picture depends on, but for the time: compared with a
// little slack for the floats (the placement is renormalized every frame),
// exactly for the rest.
struct FrameKey {
  std::vector<float> values;
  std::vector<std::uintptr_t> exact;

  bool SameView(const FrameKey& other) const;
};

class FrameSlices {
 public:
  // The time a slice may take.
  static constexpr std::chrono::milliseconds kSliceTime{25};

  struct Start {
    bool clear;        // clear the buffers (or paint the backdrop) first
    std::size_t from;  // the unit of work to go on from
  };
  // Starts a frame for this view; whole: draw the whole picture however
  // long it takes (a picture to save, say), which forgets any round.
  Start Begin(const FrameKey& key, bool whole = false);
  // Whether the slice's time is up, or would be after another `next` of
  // work.  Never for a frame of less work than kSlicedWork.
  bool OutOfTime(std::chrono::steady_clock::duration next = {}) const;
  // The frame's work, in beams and tiles it must look at; a small frame is
  // drawn whole, whatever the machine's load (stereo's second eye, say, is
  // never left for the next frame).
  static constexpr double kSlicedWork = 4e6;
  void SetWork(double work) { small_ = work < kSlicedWork; }
  // Ends the frame having drawn the units before `reached`, all of them if
  // finished; true when the picture is to be shown.
  bool End(std::size_t reached, bool finished);
  // Whether the last frame ended with its picture whole.
  bool Whole() const { return whole_; }
  // Changes whenever a frame's view is not the last one's (or a whole
  // picture is drawn): what a frame chose may serve the next frames while
  // it stays the same.
  std::uint64_t ViewSerial() const { return viewSerial_; }
  // Forgets the round and the view (a new space, a picture read back).
  void Forget();

 private:
  FrameKey last_;
  bool haveLast_ = false, still_ = false, whole_ = true, unlimited_ = false;
  bool inRound_ = false, roundNeedsClear_ = false, small_ = false;
  std::size_t reached_ = 0;
  std::uint64_t viewSerial_ = 1;
  std::chrono::steady_clock::time_point start_{};
};

// The eyes and passes of a frame in the order they are drawn: eye 0, or the
// left (1) and right (2) eye of stereo; pass 0, or passes 1 and 2 for the
// back hemisphere of a spherical space.
struct EyePass {
  int eye, pass;
};
std::vector<EyePass> FramePasses(bool stereo, bool backHemisphere);

// What the picture depends on, but for the Earths' turn: the placement,
// the projections, the tiles, the options and what decides the frame's
// choice (theSkipUnseenTiles, theFullDetail; more of an edition's own in
// `more`).
FrameKey ViewKey(int width, int height, const void* tiles, int tileCount, unsigned long domainSerial,
                 std::vector<std::uintptr_t> more = {});

// Draws a frame's passes from start on, a batch of tile places at a time,
// until the slice's time is up; true when the picture is to be shown.
// makePass(eyePass) gives an object with Count() (the places it draws),
// Work() (what they cost, as for FrameSlices::SetWork), Begin() and End()
// (before its first batch in a slice and after its last: what Draw queued
// is drawn) and Draw(first, last); betweenEyes() runs once the left eye is
// whole.
template <typename MakePass, typename BetweenEyes>
bool DrawSlices(FrameSlices& slices, const FrameSlices::Start& start, const std::vector<EyePass>& passes,
                MakePass&& makePass, BetweenEyes&& betweenEyes) {
  // Batches of places between looks at the clock, a few milliseconds each:
  // twice as many after a short one, half as many after a long one.
  constexpr std::size_t kFewest = 256, kMost = 1 << 16;
  constexpr auto kShort = std::chrono::milliseconds(2), kLong = std::chrono::milliseconds(6);
  std::size_t batch = 2048;
  std::chrono::steady_clock::duration last{};
  bool drawn = false;
  std::size_t unit = 0;
  std::vector<decltype(makePass(passes[0]))> made;
  double work = 0;
  for (const EyePass& at : passes) {
    made.push_back(makePass(at));
    work += made.back().Work();
  }
  slices.SetWork(work);
  for (std::size_t n = 0; n < passes.size(); n++) {
    auto& pass = made[n];
    const std::size_t count = pass.Count();
    if (start.from < unit + count) {
      pass.Begin();
      for (std::size_t k = start.from > unit ? start.from - unit : 0; k < count;) {
        // A slice draws one batch at least, however long making the passes
        // took (the first frame of a new space sorts its tiles): the
        // picture never stands still.
        if (drawn && slices.OutOfTime(last)) {
          pass.End();
          return slices.End(unit + k, false);
        }
        const auto began = std::chrono::steady_clock::now();
        const std::size_t end = std::min(count, k + batch);
        pass.Draw(k, end);
        drawn = true;
        k = end;
        last = std::chrono::steady_clock::now() - began;
        if (last < kShort) batch = std::min(kMost, 2 * batch);
        if (last > kLong) batch = std::max(kFewest, batch / 2);
      }
      pass.End();
    }
    unit += count;
    if (n + 1 < passes.size() && passes[n + 1].eye != passes[n].eye && start.from < unit) betweenEyes();
  }
  return slices.End(unit, true);
}

}  // namespace orvex
