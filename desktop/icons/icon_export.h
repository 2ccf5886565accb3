// Writes a program's icon into an icon theme folder as PNG files
// (FOLDER/hicolor/SIZExSIZE/apps/NAME.png), from the drawing the program's
// window uses, so that the menus, the file manager and the window show one
// picture.  A drawing is a function of the size, or an icon group, whose
// image of that size is taken when it has one and whose nearest image is
// scaled otherwise.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "platform/resources.h"

namespace orvex::icons {

using Drawing = std::function<platform::IconImage(int size)>;

// The group's image of that size, or the smallest larger one scaled down,
// or the largest scaled up pixel by pixel.  Empty for an empty group.
platform::IconImage FromGroup(const platform::Icon& group, int size);

inline Drawing DrawingOf(const platform::Icon& (*group)()) {
  return [group](int size) { return FromGroup(group(), size); };
}
inline Drawing DrawingOf(platform::IconImage (*draw)(int size)) { return draw; }

// Writes one image as PNG, making the folders; false on failure.
bool WritePng(const platform::IconImage& image, const std::filesystem::path& path);

// The whole export tool: PROGRAM [OPTION]... NAME FOLDER SIZE...
int ExportMain(int argc, char** argv, const char* program, const Drawing& drawing);

}  // namespace orvex::icons
