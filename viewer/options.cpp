/*
 * Holds the display switches as plain globals and puts them back to the values defined here.
 */
#include "viewer/options.h"

namespace orvex {

int theEarthFlag = 1;
int theBeamsFlag = 1;
int theFogFlag = 1;
int theStereoFlag = 0;
int theBackHemisphereFlag = 0;
int theFrameRateFlag = 0;

void ResetOptionFlags() {
  theEarthFlag = theBeamsFlag = theFogFlag = 1;
  theStereoFlag = theBackHemisphereFlag = theFrameRateFlag = 0;
}

}  // namespace orvex
