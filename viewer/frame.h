// The frame step: pacing to one frame per 35 ms, the frame-rate read-out in
// the window title (in the editions whose theEdition->frameRateInTitle is
// set), and advancing everything that moves with time.  Owns the previous
// tick and the list of turning objects.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvex {

// Something that turns with time (the Earth, the simple editions' solids).
// The frame holds it by address, so it is never copied.
class TurningObject {
 public:
  TurningObject() = default;
  TurningObject(const TurningObject&) = delete;
  TurningObject& operator=(const TurningObject&) = delete;
  virtual ~TurningObject() = default;
  virtual void Update(double seconds) = 0;
};

// The objects AdvanceFrame turns, in this order (not owned; null entries
// are passed over).  The shell sets them once it has made them and clears
// them before deleting them.
void SetTurningObjects(std::vector<TurningObject*> objects);

inline constexpr std::uint32_t kMinimumFrameInterval = 35;  // ms
inline constexpr std::uint32_t kMaximumStep = 250;          // ms

// One simulation step, run before each frame is drawn.
void AdvanceFrame();

// The read-out for a tick difference, as the title shows it.
std::string FrameRateText(std::uint32_t elapsed);

// Previous tick 0, no turning objects.
void ResetFrame();

}  // namespace orvex
