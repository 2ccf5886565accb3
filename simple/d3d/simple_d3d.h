// The edition of orvex-simple-d3d: the simple edition on our Direct3D layer.
#pragma once

#include "shell/shell.h"

namespace orvex {

const Edition& SimpleD3DEdition();

}  // namespace orvex
