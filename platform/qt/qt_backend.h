// The Qt 6 backend of the window programs.  Only platform/qt/ includes Qt
// headers; this header does not, so that a program's main can make the
// backend without seeing Qt.
#pragma once

#include <memory>

#include "platform/platform.h"

namespace orvex::platform {

// Sets the default GL surface format (2.1 compatibility profile, double
// buffer, 16 depth and 8 alpha bits, no vertical sync wait), chooses the X11
// platform plugin under Wayland when an X server is reachable (the pointer
// must be warped while steering), then makes the application object.  argc
// and argv must outlive the backend.
std::unique_ptr<Backend> MakeQtBackend(int& argc, char** argv);

}  // namespace orvex::platform
