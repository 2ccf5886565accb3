// File > Save Picture... of the complete editions: the save dialog, started
// in the user's pictures folder with the space's name proposed, then the
// edition's frame read back (Edition::graphics.picture) and written as a
// PNG file.  A failure to write is told in a "Save Error" box and changes
// nothing else: the space and the flight go on.
#pragma once

#include <string>

#include "platform/platform.h"

namespace orvex {

inline constexpr char kSaveErrorCaption[] = "Save Error";

void SavePicture(platform::WindowHandle window);

// Where the save dialog starts: the desktop's pictures folder
// (XDG_PICTURES_DIR in $XDG_CONFIG_HOME/user-dirs.dirs, or ~/.config's)
// when it exists, else the home folder, else empty (the working directory).
std::string PicturesFolder();
// The name proposed: the loaded space's ("CubeTorus.png"), or the
// edition's title word ("Orvex.png") before any space.
std::string ProposedPictureName();
// The box's text for a picture that could not be written to path.
std::string SaveErrorText(const std::string& path, const std::string& reason);

}  // namespace orvex
