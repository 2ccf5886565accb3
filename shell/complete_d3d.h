// The edition of orvex-complete-d3d: the complete edition on our Direct3D
// layer.
#pragma once

#include "shell/shell.h"

namespace orvex {

const Edition& CompleteD3DEdition();

}  // namespace orvex
