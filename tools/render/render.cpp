/*
 * Turns a command line into a PNG picture: ParseRenderCommandLine fills a RenderRequest, and
 * RenderToFile passes it to RenderPicture and writes what comes back. RenderPicture runs the
 * program's own loop on an offscreen context and backend and does its work inside the backend's
 * onPump callback, one pump applying the options and a later one taking the picture and asking the
 * loop to quit. The options travel through the viewer's global flags and placement, so they are
 * set from within the loop, after start-up. An empty picture means failure, with the reason in the
 * error string.
 */
#include "tools/render/render.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "command_line/command_line.h"
#include "files/census.h"
#include "platform/backend_objects.h"
#include "platform/platform.h"
#include "tools/render/offscreen_backend.h"
#include "tools/render/offscreen_context.h"
#include "viewer/detail.h"
#include "viewer/frame.h"
#include "viewer/navigation.h"
#include "viewer/options.h"

namespace orvex {

namespace {

// The table is built at the first call and kept, so parsing and the usage line printed with a
// refusal share one description. Its last two numbers bound the operands: none is required, and
// one FILE is allowed only where the tool opens files.
const cli::Program& RenderProgram() {
  const RenderTool& tool = ThisRenderTool();
  static const cli::Program program{
      tool.name,
      tool.opensFiles ? "[OPTION]... [FILE | --census NAME]" : "[OPTION]...",
      tool.summary,
      {{"--output", "FILE", "the picture to write, - for standard output (default picture.png)"},
       {"--size", "WxH", "the picture's size in pixels, up to 16384x16384 (default 691x691)"},
       {"--edition", "gl|d3d", "the complete edition whose frame is drawn (default gl)"},
       {"--simple", "gl|d3d", "draw the simple edition's scene instead (no FILE)"},
       {"--space", "KIND", "the simple edition's space: spherical, flat or hyperbolic"},
       {"--no-earth", "", "leave the Earth out"},
       {"--no-beams", "", "leave the beams out"},
       {"--no-fog", "", "draw without fog"},
       {"--full-detail", "", "draw every triangle, even those that cover no pixel"},
       {"--stereo", "", "both eyes, red and cyan"},
       {"--back-hemisphere", "", "draw the back hemisphere of a spherical space"},
       {"--fog-color", "RRGGBB", "the fog colour, six hex digits (d3d edition; default 000000)"},
       {"--forward", "DISTANCE", "fly this far forward from the start first"},
       {"--yaw", "DEGREES", "then turn sideways (yaw) by this much"},
       {"--pitch", "DEGREES", "then turn up or down (pitch) by this much"},
       {"--roll", "DEGREES", "then roll about the line of sight by this much"},
       {"--spin", "SECONDS", "how long the Earth has turned (default 0)"},
       {"--census", "NAME", "draw the census manifold NAME instead of a FILE, e.g. 'm003(-3,1)'"}},
      "FILE is a space file (.gen or .mat).  Without one the edition's empty frame is drawn.\n"
      "NAME is a manifold of the closed hyperbolic census (the Weeks manifold is m003(-3,1));\n"
      "a name the census does not hold is answered with the nearest names and exit status 1.\n"
      "Textures are looked for as the programs look for them.  The same input gives the same\n"
      "bytes.  Exit status: 0 written, 1 the file could not be read or the picture not drawn\n"
      "or written, 2 usage.",
      0,
      tool.opensFiles ? 1 : 0};
  return program;
}

// The whole text must be one finite number. errno is cleared first because strtod sets it only on
// failure; comparing end with the text's end refuses "12x", and isfinite refuses "inf" and "nan",
// which strtod accepts. value may be overwritten even when the answer is false.
bool ParseNumber(const std::string& text, double& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtod(text.c_str(), &end);
  return errno == 0 && end == text.c_str() + text.size() && std::isfinite(value);
}

// At most nine digits are let through, so atoi cannot overflow: 999999999 still fits a 32-bit int
// and then fails the range test. Asking for digits alone also shuts out signs and spaces.
bool ParseSide(const std::string& text, int& side) {
  if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), ::isdigit)) return false;
  side = std::atoi(text.c_str());
  return side >= 1 && side <= kMaxPictureSide;
}

// A single number serves for both sides, so "512" means 512x512. The split is at the first x, and
// "640x480x2" fails because "480x2" is not all digits.
bool ParseSize(const std::string& text, int& width, int& height) {
  const std::size_t x = text.find('x');
  if (x == std::string::npos) return ParseSide(text, width) && ParseSide(text, height);
  return ParseSide(text.substr(0, x), width) && ParseSide(text.substr(x + 1), height);
}

// The digits are checked beforehand because strtoul by itself would also take a sign, leading
// blanks or a 0x prefix. "203040" gives 0x203040, with red in the highest of the three bytes.
bool ParseColour(const std::string& text, std::uint32_t& colour) {
  if (text.size() != 6 || !std::all_of(text.begin(), text.end(), ::isxdigit)) return false;
  colour = std::uint32_t(std::strtoul(text.c_str(), nullptr, 16));
  return true;
}

// Must run inside the loop, once start-up is over, since it advances frames and moves the viewer.
// The flight comes after the spin, so the placement it leaves is the last thing set here.
void ApplyOptions(const RenderRequest& request, OffscreenBackend& backend) {
  theEarthFlag = request.earth;
  theBeamsFlag = request.beams;
  theFullDetail = request.fullDetail;
  theFogFlag = request.fog;
  theStereoFlag = request.stereo;
  theBackHemisphereFlag = request.backHemisphere;
  theFrameRateFlag = 0;
  ApplyEditionOptions(request);
  // The frame step turns what turns, a quarter of a second at most a step.
  auto remaining = std::uint64_t(std::llround(request.spinSeconds * 1000));
  // A spin of 2.6 seconds is 2600 ms, taken at a quarter of a second a step as ten steps of 250
  // and one of 100. The backend's clock stands still by itself, so tick has to move before each
  // AdvanceFrame.
  while (remaining > 0) {
    const std::uint32_t step = std::uint32_t(std::min<std::uint64_t>(remaining, kMaximumStep));
    backend.tick += step;
    AdvanceFrame();
    remaining -= step;
  }
  PlaceViewer(request.flight);
}

}  // namespace

// An empty result means go on with the request; a value is the exit status to end with. Single
// values are checked in the loop and combinations after it, so the order of the options on the
// command line does not change which combinations are refused.
std::optional<int> ParseRenderCommandLine(int argc, const char* const* argv, RenderRequest& request,
                                          std::FILE* out, std::FILE* err) {
  cli::Arguments arguments;
  if (const auto code = cli::ParseCommandLine(RenderProgram(), argc, argv, arguments, out, err)) return code;
  const auto refuse = [&](const std::string& option, const std::string& value, const char* expected) {
    std::fprintf(err, "orvex-render: %s %s: %s\n%s\n", option.c_str(), value.c_str(), expected,
                 cli::UsageLine(RenderProgram()).c_str());
    return 2;
  };
  std::optional<std::string> simple;
  for (const auto& [name, value] : arguments.options) {
    double number = 0;
    if (name == "--output") {
      if (value.empty()) return refuse(name, "\"\"", "a file name is needed");
      request.output = value;
    } else if (name == "--size") {
      if (!ParseSize(value, request.width, request.height))
        return refuse(name, value, "expected WxH, each side from 1 to 16384");
    } else if (name == "--edition" || name == "--simple") {
      if (value != "gl" && value != "d3d") return refuse(name, value, "expected gl or d3d");
      if (name == "--simple") {
        simple = value;
      } else {
        request.edition = value == "gl" ? RenderEdition::CompleteGL : RenderEdition::CompleteD3D;
      }
    } else if (name == "--space") {
      if (value == "spherical")
        request.simpleSpace = Spherical;
      else if (value == "flat")
        request.simpleSpace = Flat;
      else if (value == "hyperbolic")
        request.simpleSpace = Hyperbolic;
      else
        return refuse(name, value, "expected spherical, flat or hyperbolic");
    } else if (name == "--no-earth") {
      request.earth = false;
    } else if (name == "--no-beams") {
      request.beams = false;
    } else if (name == "--no-fog") {
      request.fog = false;
    } else if (name == "--full-detail") {
      request.fullDetail = true;
    } else if (name == "--stereo") {
      request.stereo = true;
    } else if (name == "--back-hemisphere") {
      request.backHemisphere = true;
    } else if (name == "--fog-color") {
      std::uint32_t colour = 0;
      if (!ParseColour(value, colour)) return refuse(name, value, "expected six hex digits, e.g. 203040");
      request.fogColor = colour;
    } else if (name == "--spin") {
      if (!ParseNumber(value, number) || number < 0 || number > 1e6)
        return refuse(name, value, "expected seconds from 0 to 1000000");
      request.spinSeconds = number;
    } else {
      // The two arrays are paired by index, so a new entry needs the same place in both. --census
      // reaches this branch too, matches no name and is read after the loop.
      double* const targets[] = {&request.flight.forward, &request.flight.yaw, &request.flight.pitch,
                                 &request.flight.roll};
      const char* const names[] = {"--forward", "--yaw", "--pitch", "--roll"};
      for (int i = 0; i < 4; i++) {
        if (name != names[i]) continue;
        if (!ParseNumber(value, number) || std::fabs(number) > 1e6)
          return refuse(name, value, "expected a number");
        *targets[i] = number;
      }
    }
  }
  // Applied after the loop so that --simple wins over --edition wherever either stands.
  if (simple) {
    request.edition = *simple == "gl" ? RenderEdition::SimpleGL : RenderEdition::SimpleD3D;
    if (!arguments.operands.empty())
      return refuse("--simple", *simple, "the simple editions draw their own scene, not a FILE");
  } else if (request.simpleSpace) {
    return refuse("--space", arguments.Value("--space").value_or(""), "only with --simple");
  }
  // The edition is final by now, so --edition d3d --simple d3d --fog-color 203040 is refused:
  // --simple has already made it SimpleD3D.
  if (request.fogColor && request.edition != RenderEdition::CompleteD3D)
    return refuse("--fog-color", arguments.Value("--fog-color").value_or(""),
                  "needs --edition d3d (only the Direct3D edition has a fog colour)");
  if (!arguments.operands.empty()) request.spaceFile = arguments.operands[0];
  request.census = arguments.Value("--census");
  if (request.census && (simple || !request.spaceFile.empty()))
    return refuse(
        "--census", *request.census,
        simple ? "the simple editions draw their own scene" : "give a FILE or --census NAME, not both");
  return std::nullopt;
}

void PlaceViewer(const Flight& flight) {
  constexpr double kRadians = std::numbers::pi / 180;
  const float saved = theSpeed;
  // theSpeed is borrowed to carry the distance: MovePlacement(1.0) applies it for one unit of
  // time. The old value goes back at once, so later frames do not fly on with it.
  theSpeed = float(flight.forward);
  MovePlacement(1.0);
  theSpeed = saved;
  // One angle per call, because turns do not commute: yaw, then pitch, then roll is the order the
  // help text promises. Degrees become radians here, 90 turning into about 1.571.
  SteerPlacement(0, float(flight.yaw * kRadians), 0);
  SteerPlacement(float(flight.pitch * kRadians), 0, 0);
  SteerPlacement(0, 0, float(flight.roll * kRadians));
  ReturnIntoDomain();
  RenormalizePlacement();
}

Picture RenderPicture(const RenderRequest& request, std::string& error) {
  // A name the census does not hold is told before anything is drawn.
  if (request.census) {
    const CensusCatalogue* census = TheCensus(error);
    if (!census) return {};
    if (!census->Find(*request.census)) {
      error = UnknownCensusNameText(*census, *request.census);
      return {};
    }
  }
  OffscreenContext context(request.width, request.height);
  if (!context.Ok()) {
    error = "no offscreen GL context of " + std::to_string(request.width) + "x" +
            std::to_string(request.height) + ": " + context.Error();
    return {};
  }
  OffscreenBackend backend(request.width, request.height);
  // The global backend pointer is about to refer to a local object, so the previous backend is
  // remembered and put back right after RunOrvex, ahead of the early returns that follow it.
  platform::Backend* previous = &platform::CurrentBackend();
  platform::SetBackend(&backend);
  const Edition& edition = EditionToRender(request.edition);
  Picture picture;
  // stage is 0 while the options are still to be applied, 1 while the picture is to be taken and 2
  // when all is done. startUpBoxes stays -1 until the first pump, then keeps the number of boxes
  // shown before it.
  int stage = 0, startUpBoxes = -1;
  bool installed = false;
  // Capturing by reference works because the pumps happen during RunOrvex, while these locals are
  // still alive.
  backend.onPump = [&] {
    // What start-up tells (a texture that cannot be loaded) spoils the picture.
    if (startUpBoxes < 0) startUpBoxes = backend.boxes;
    // Waiting messages are left for the loop to handle first. Past stage 1 the picture is taken,
    // and further pumps before the loop ends must not replace it.
    if (platform::MessagesPending() || stage > 1) return;
    if (WaitForSpaceLoad()) return;
    if (stage == 0) {
      installed = SpaceInstalled();
      ApplyOptions(request, backend);  // then one frame runs with them, as in the program
    } else if (edition.graphics.picture) {
      // An edition with a picture function of its own hands the frame over itself; otherwise the
      // frame is drawn again and read back from the context's colour buffer.
      picture = edition.graphics.picture();
      platform::PostQuitMessage(0);
    } else {
      edition.graphics.draw();  // nothing is drawn over the simple editions' frame
      picture = context.ReadPicture();
      platform::PostQuitMessage(0);
    }
    stage++;
  };
  RunOrvex(edition, request.spaceFile.empty() ? nullptr : request.spaceFile.c_str(),
           request.census ? request.census->c_str() : nullptr);
  platform::SetBackend(previous);
  // A box about the space alone (its domain too big for beams) leaves a
  // picture worth having; one that kept the space out does not.
  if (startUpBoxes > 0) {
    error = "no picture written: the program could not start as it should";
    return {};
  }
  // Only a space that was asked for can be missing: without FILE or --census the edition's own
  // frame is a proper result.
  if ((!request.spaceFile.empty() || request.census) && !installed) {
    error = "no picture written: " + (request.census ? *request.census : request.spaceFile) +
            " could not be read";
    return {};
  }
  // Reached with no pixels when the loop ended before a picture was taken or the edition gave back
  // an empty one.
  if (picture.pixels.empty()) error = "nothing could be drawn";
  return picture;
}

// Returns the exit status, 0 or 1. Pixels decide whether drawing worked, so an error text beside a
// usable picture would not stop the writing.
int RenderToFile(const RenderRequest& request) {
  std::string error;
  const Picture picture = RenderPicture(request, error);
  if (picture.pixels.empty()) {
    std::fprintf(stderr, "orvex-render: %s\n", error.c_str());
    return 1;
  }
  // "-" is standard output; a FIFO is waited on until something reads it.
  const std::string reason = request.output == "-"
                                 ? WritePng(STDOUT_FILENO, picture)
                                 : WritePngFile(request.output, picture, FifoReader::WaitedFor);
  // Both writers answer with an empty string when the picture was written and with the reason when
  // it was not.
  if (!reason.empty()) {
    std::fprintf(stderr, "orvex-render: couldn't write %s: %s\n", request.output.c_str(), reason.c_str());
    return 1;
  }
  return 0;
}

}  // namespace orvex
