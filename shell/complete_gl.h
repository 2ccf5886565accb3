// The edition of orvex-complete-gl: the complete edition on OpenGL.
#pragma once

#include "shell/shell.h"

namespace orvex {

const Edition& CompleteGLEdition();

}  // namespace orvex
