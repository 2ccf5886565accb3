/*
 * Measures the ticks since the last step, waits if too few have passed, then moves the viewer and
 * the turning objects by the same span of seconds.
 */
#include "viewer/frame.h"

#include <cstdio>
#include <utility>

#include "geometry/edition.h"
#include "platform/platform.h"
#include "viewer/navigation.h"
#include "viewer/options.h"

namespace orvex {

namespace {

std::uint32_t thePreviousTick = 0;
std::vector<TurningObject*> theTurningObjects;

}  // namespace

void SetTurningObjects(std::vector<TurningObject*> objects) { theTurningObjects = std::move(objects); }

std::string FrameRateText(std::uint32_t elapsed) {
  // Whole division: 35 ms reads as 28, and 0 ms reads as 0.
  const std::uint32_t rate = elapsed >= 1 ? 1000 / elapsed : 0;
  char title[128];
  std::snprintf(title, sizeof title, "%3d milliseconds per frame  =  %3d frames per second",
                static_cast<int>(elapsed), static_cast<int>(rate));
  return title;
}

void AdvanceFrame() {
  // Unsigned differences absorb the wrap-around of the tick counter.
  std::uint32_t now = platform::GetTickCount();
  std::uint32_t elapsed = now - thePreviousTick;
  if (theFrameRateFlag && theEdition->frameRateInTitle && platform::theMainWindow)
    platform::SetWindowText(platform::theMainWindow, FrameRateText(elapsed));
  if (elapsed < kMinimumFrameInterval) {
    platform::Sleep(kMinimumFrameInterval - elapsed);
    now = platform::GetTickCount();
    elapsed = now - thePreviousTick;
  }
  // A 2 s stall moves things by 0.25 s; the rest is dropped.
  if (elapsed > kMaximumStep) elapsed = kMaximumStep;
  thePreviousTick = now;
  const double seconds = elapsed / 1000.0;

  // Motion can leave the domain, so the return follows it; renormalising last corrects the
  // rounding of both.
  MovePlacement(seconds);
  ReturnIntoDomain();
  RenormalizePlacement();
  for (TurningObject* object : theTurningObjects)
    if (object) object->Update(seconds);
}

void ResetFrame() {
  // The next step then measures from tick 0, and the cap limits it to 250 ms.
  thePreviousTick = 0;
  theTurningObjects.clear();
}

}  // namespace orvex
