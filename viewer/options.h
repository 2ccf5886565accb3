// The option flags of the complete editions, ints used as booleans, toggled
// by the menu commands and read every frame.
#pragma once

namespace orvex {

extern int theEarthFlag;           // initially 1
extern int theBeamsFlag;           // 1
extern int theFogFlag;             // 1
extern int theStereoFlag;          // 0
extern int theBackHemisphereFlag;  // 0
extern int theFrameRateFlag;       // 0

void ResetOptionFlags();

}  // namespace orvex
