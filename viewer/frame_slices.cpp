/*
 * Decides frame by frame whether drawing starts afresh or goes on where the last frame stopped.
 * Begin compares the new key with the last and starts the clock, OutOfTime reads that clock
 * between batches, and End records where the work stopped and whether to show the picture. Begin
 * must come first, since the other two rely on the flags it sets.
 */
#include "viewer/frame_slices.h"

#include <cmath>

#include "viewer/detail.h"
#include "viewer/navigation.h"
#include "viewer/options.h"
#include "viewer/projection.h"
#include "viewer/visibility.h"

namespace orvex {

bool theSliceFrames = false;

bool FrameKey::SameView(const FrameKey& other) const {
  if (exact != other.exact || values.size() != other.values.size()) return false;
  // The slack grows with the value, 2e-6 at 1 and 1e-5 at 9. The negated test makes a NaN count as
  // a change.
  for (std::size_t i = 0; i < values.size(); i++)
    if (!(std::fabs(values[i] - other.values[i]) <= 1e-6f * (1 + std::fabs(values[i])))) return false;
  return true;
}

FrameSlices::Start FrameSlices::Begin(const FrameKey& key, bool whole) {
  start_ = std::chrono::steady_clock::now();
  unlimited_ = whole;
  if (whole) {
    Forget();
    return {true, 0};
  }
  still_ = haveLast_ && key.SameView(last_);
  if (!still_) viewSerial_++;
  last_ = key;
  haveLast_ = true;
  if (inRound_ && still_) {
    // The clear is handed out once: this frame starts from 0, and later ones can go on from
    // reached_.
    const Start start{roundNeedsClear_, roundNeedsClear_ ? 0 : reached_};
    roundNeedsClear_ = false;
    return start;
  }
  inRound_ = false;
  return {true, 0};
}

bool FrameSlices::OutOfTime(std::chrono::steady_clock::duration next) const {
  // With a last batch of 6 ms as next, a slice stops at 19 ms, since 19 + 6 reaches the limit of
  // 25.
  return theSliceFrames && !unlimited_ && !small_ &&
         std::chrono::steady_clock::now() + next - start_ >= kSliceTime;
}

bool FrameSlices::End(std::size_t reached, bool finished) {
  whole_ = finished;
  if (unlimited_) {
    unlimited_ = false;
    return true;
  }
  if (finished) {
    inRound_ = false;
    return true;
  }
  inRound_ = true;
  if (!still_) {
    // A view of its own: shown as far as it got, and drawn again from the
    // start, whole, while it holds still.
    roundNeedsClear_ = true;
    reached_ = 0;
    return true;
  }
  // Kept for the next Begin; false holds back the half-drawn picture.
  reached_ = reached;
  return false;
}

void FrameSlices::Forget() {
  viewSerial_++;
  haveLast_ = false;
  inRound_ = false;
  roundNeedsClear_ = false;
  reached_ = 0;
}

std::vector<EyePass> FramePasses(bool stereo, bool backHemisphere) {
  std::vector<EyePass> passes;
  for (int eye : stereo ? std::vector<int>{1, 2} : std::vector<int>{0}) {
    if (!backHemisphere) {
      passes.push_back({eye, 0});
    } else {
      passes.push_back({eye, 1});
      passes.push_back({eye, 2});
    }
  }
  return passes;
}

FrameKey ViewKey(int width, int height, const void* tiles, int tileCount, unsigned long domainSerial,
                 std::vector<std::uintptr_t> more) {
  FrameKey key;
  key.values.assign(thePlacement.data(), thePlacement.data() + 16);
  for (const auto& eye : theProjections)
    for (const Matrix44& projection : eye)
      key.values.insert(key.values.end(), projection.data(), projection.data() + 16);
  // The tiles count by address and number only, so a list rewritten in place shows up here only
  // through a new domainSerial.
  key.exact = {std::uintptr_t(tiles),
               std::uintptr_t(tileCount),
               std::uintptr_t(theGeometry),
               std::uintptr_t(domainSerial),
               std::uintptr_t(theFogFlag),
               std::uintptr_t(theEarthFlag),
               std::uintptr_t(theBeamsFlag),
               std::uintptr_t(theStereoFlag),
               std::uintptr_t(theBackHemisphereFlag),
               std::uintptr_t(theViewParity),
               std::uintptr_t(width),
               std::uintptr_t(height),
               std::uintptr_t(theSkipUnseenTiles),
               std::uintptr_t(theFullDetail)};
  key.exact.insert(key.exact.end(), more.begin(), more.end());
  return key;
}

}  // namespace orvex
