// orvex-render: a space drawn into a PNG file without a window or a display.
// The edition's own shell runs as the program does (its scene, graphics,
// main loop and per-frame code) on the offscreen backend and context; once
// the file is loaded the options and the viewer's placement are set, one
// frame runs, and the edition's picture (the frame without the hint and
// the read-out) is read back and written.  The clock stands still, so the
// same input gives the same bytes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "files/png_file.h"
#include "geometry/edition.h"
#include "geometry/matrix.h"
#include "shell/shell.h"

namespace orvex {

// The viewer's placement as a flight from the start of the space: forward
// by a distance (intrinsic units), then turned by a yaw, a pitch and a
// roll (degrees), in that order.
struct Flight {
  double forward = 0, yaw = 0, pitch = 0, roll = 0;
};

enum class RenderEdition { CompleteGL, CompleteD3D, SimpleGL, SimpleD3D };

struct RenderRequest {
  std::string output = "picture.png";
  int width = 691, height = 691;
  RenderEdition edition = RenderEdition::CompleteGL;
  std::string spaceFile;                    // empty: the edition's empty frame
  std::optional<std::string> census;        // a census manifold's name instead of a file
  std::optional<GeometryKind> simpleSpace;  // the simple editions' Space menu
  bool earth = true, beams = true, fog = true, stereo = false, backHemisphere = false;
  bool fullDetail = false;                // every triangle drawn, as a check on the frame's selection
  std::optional<std::uint32_t> fogColor;  // 0xRRGGBB (the Direct3D edition's)
  Flight flight;
  double spinSeconds = 0;  // how long the Earth (or the solids) have turned
};

inline constexpr int kMaxPictureSide = 16384;

// Reads the command line.  Gives the exit status when the tool is to end
// now: 0 after --help or --version, 2 after a usage error or a value that
// cannot be (with the message on err).
std::optional<int> ParseRenderCommandLine(int argc, const char* const* argv, RenderRequest& request,
                                          std::FILE* out = stdout, std::FILE* err = stderr);

// Puts the viewer where the flight takes it from the start: forward, then
// yaw, pitch and roll, back into the domain and renormalised, as the
// frame step leaves a placement.
void PlaceViewer(const Flight& flight);

// Draws the picture the request asks for.  Every box the program would
// have shown is on standard error.  Empty (with error telling why) when it
// could not be drawn, when start-up showed a box (a texture that is
// missing) or when the space file was not installed.
Picture RenderPicture(const RenderRequest& request, std::string& error);

// What differs between the tool's programs: orvex-render draws the
// complete editions and hands the simple ones to orvex-render-simple-gl and
// orvex-render-simple-d3d (each simple edition's drawing is a program of
// its own).  Each program defines these four.
//
// The name and summary the program answers --help and --version with, and
// whether it takes a FILE.
struct RenderTool {
  const char* name;
  const char* summary;
  bool opensFiles;
};
const RenderTool& ThisRenderTool();
const Edition& EditionToRender(RenderEdition edition);
// While a file is being loaded: waits for the loader's work and gives true
// (the next frame installs the space).
bool WaitForSpaceLoad();
// Whether a space file has been installed (the simple editions open none).
bool SpaceInstalled();
// The options only some editions have: the fog colour, the simple
// editions' space.
void ApplyEditionOptions(const RenderRequest& request);

// The whole tool after the command line: the picture drawn and written.
// Exit status 0, or 1 with a message on standard error.
int RenderToFile(const RenderRequest& request);

}  // namespace orvex
