// The frame step: pacing to one frame per 35 ms, the frame-rate read-out,
// and advancing everything that moves.
#pragma once

namespace orvex {

// Something that turns with time (the Earth, the simple editions' solids).
class TurningObject {
 public:
  virtual ~TurningObject() = default;
  virtual void Update(double seconds) = 0;
};

void AdvanceFrame();

}  // namespace orvex
