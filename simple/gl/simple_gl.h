// The edition of orvex-simple-gl: the simple edition on OpenGL.
#pragma once

#include "shell/shell.h"

namespace orvex {

const Edition& SimpleGLEdition();

}  // namespace orvex
