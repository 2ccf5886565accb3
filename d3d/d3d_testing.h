// Stand-ins for conditions of the machine that a test cannot bring about:
// which hardware levels it offers, a context lost under the program, and
// another program holding the display.  The window programs never call
// these.  ResetMachine puts everything back to the real machine.
#pragma once

#include <optional>

#include "d3d/d3d.h"

namespace orvex::d3d::testing {

// The hardware levels a context can be made at from now on, as if the
// machine offered exactly these: bit 0 D3DX_HWLEVEL_TL, bit 1
// D3DX_HWLEVEL_RASTER, bit 2 D3DX_HWLEVEL_2D.  nullopt: what the GL
// implementation offers.
inline constexpr unsigned kLevelTL = 1, kLevelRaster = 2, kLevel2D = 4;
void PretendMachineLevels(std::optional<unsigned> levels);

// Every context alive now is lost: each call of its device, its
// DrawDebugText, Resize and UpdateFrame gives DDERR_SURFACELOST from now on.
// Contexts made afterwards are sound.
void LoseAllContexts();

// The next `tests` calls of TestCooperativeLevel give
// DDERR_EXCLUSIVEMODEALREADYSET, as while another program holds the display.
void HoldDisplayElsewhere(int tests);

// The real machine again, and the layer stopped (as after D3DXUninitialize).
void ResetMachine();

}  // namespace orvex::d3d::testing
