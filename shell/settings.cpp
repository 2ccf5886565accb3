/*
 * Turns settings text into checked optional values and back, and moves those values between the
 * file, the viewer's globals and the window's placement. At start-up the text goes from
 * ReadSettingsFile through ParseSettings to ApplyViewerSettings and PlacementFromSettings. At the
 * end the collectors overwrite fields of a Settings, FormatSettings turns it into text and
 * WriteSettingsFile replaces the file. The key tables serve both directions; a key outside them is
 * spelled in both ParseLine and FormatSettings, and the two must match.
 */
#include "shell/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "files/replace_file.h"
#include "viewer/options.h"
#include "viewer/projection.h"

namespace orvex {

using platform::ColorRef;
using platform::Point;
using platform::Rect;

std::string theSettingsPath;

namespace {

// The index is shared with Settings::distances and theViewingDistanceFields, so the order here
// must follow theirs.
constexpr std::array<const char*, 4> kDistanceKeys{"window-width-cm", "viewer-distance-cm",
                                                   "eye-separation-cm", "intrinsic-unit-cm"};
constexpr std::array<const char*, kOptionFlagCount> kFlagKeys{"earth",  "beams",           "fog",
                                                              "stereo", "back-hemisphere", "frame-rate"};
// Runs parallel to kFlagKeys and Settings::flags: entry i of each is the same option, and
// reordering one alone would swap options in files already written.
constexpr std::array<int*, kOptionFlagCount> kFlags{
    &theEarthFlag, &theBeamsFlag, &theFogFlag, &theStereoFlag, &theBackHemisphereFlag, &theFrameRateFlag};
// A line longer than this holds nothing we write (the longest is a folder).
constexpr std::size_t kMaxLine = 8192;
// Beyond this a size cannot be told to the window in its size message.
constexpr int kMaxCoordinate = 32767;

std::string_view Trim(std::string_view s) {
  // The carriage return counts as blank so that a file with CRLF line ends reads the same:
  // ParseSettings splits at the newline and leaves the '\r' on the line.
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// The whole of s as one number, or nothing.
template <typename T>
std::optional<T> ParseNumber(std::string_view s, int base = 10) {
  T value{};
  const char* end = s.data() + s.size();
  std::from_chars_result r;
  if constexpr (std::is_floating_point_v<T>)
    r = std::from_chars(s.data(), end, value);
  else
    r = std::from_chars(s.data(), end, value, base);
  // from_chars stops at the first character it cannot use, so the end pointer is compared too:
  // "12cm" is refused, not read as 12. Leading blanks and a plus sign are refused, and so is a
  // number that overflows T.
  if (s.empty() || r.ec != std::errc() || r.ptr != end) return std::nullopt;
  return value;
}

std::optional<int> ParseFlag(std::string_view s) {
  if (s == "0") return 0;
  if (s == "1") return 1;
  return std::nullopt;
}

// "0xRRGGBB" or "R G B" (commas allowed), each channel 0..255.
std::optional<ColorRef> ParseColor(std::string_view s) {
  if (s.size() == 8 && (s.substr(0, 2) == "0x" || s.substr(0, 2) == "0X")) {
    const auto rgb = ParseNumber<unsigned>(s.substr(2), 16);
    if (!rgb) return std::nullopt;
    // The shifts leave higher channels above the low byte: 0x112233 gives 0x11, 0x1122 and
    // 0x112233. The call therefore relies on platform::Rgb keeping only the low eight bits of
    // each.
    return platform::Rgb(*rgb >> 16, *rgb >> 8, *rgb);
  }
  std::array<unsigned, 3> channels{};
  for (unsigned& channel : channels) {
    s = Trim(s);
    // With no separator left find_first_of gives npos, and min turns that into the rest of the
    // string.
    const std::size_t end = std::min(s.find_first_of(" \t,"), s.size());
    const auto value = ParseNumber<unsigned>(s.substr(0, end));
    if (!value || *value > 255) return std::nullopt;
    channel = *value;
    s = Trim(s.substr(end));
    // One comma at most is taken between channels. In "1,,2" the second comma stays, the next
    // number is empty and the whole colour is refused.
    if (!s.empty() && s.front() == ',') s.remove_prefix(1);
  }
  if (!Trim(s).empty()) return std::nullopt;
  return platform::Rgb(channels[0], channels[1], channels[2]);
}

std::string FormatColor(ColorRef c) {
  char text[16];
  // A ColorRef holds red in its lowest byte, so the bytes come out in reverse: 0x00FF8040 is
  // written "0x4080FF", which ParseColor reads back as red 0x40, green 0x80, blue 0xFF.
  std::snprintf(text, sizeof text, "0x%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  return text;
}

std::string FormatFloat(float value) {
  char text[32];
  // Nine significant digits are enough for a float to come back with exactly the same value.
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  return text;
}

// A distance the viewing-distances dialog would store: the dialog's own
// check, the other three fields holding a good value.
std::optional<float> ParseDistance(std::size_t index, std::string_view s) {
  const auto value = ParseNumber<float>(s);
  // from_chars accepts "inf" and "nan" for floating-point types, so they are turned away here
  // before the dialog's check.
  if (!value || !std::isfinite(*value)) return std::nullopt;
  std::array<std::string, 4> texts{"1", "1", "1", "1"};
  texts[index] = FormatFloat(*value);
  if (RefusedViewingDistance(texts)) return std::nullopt;
  return value;
}

std::optional<int> ParseCoordinate(std::string_view s) {
  const auto value = ParseNumber<int>(s);
  if (!value || *value < -kMaxCoordinate || *value > kMaxCoordinate) return std::nullopt;
  return value;
}

std::optional<Point> ParsePair(std::string_view s) {
  s = Trim(s);
  const std::size_t space = s.find_first_of(" \t");
  if (space == std::string_view::npos) return std::nullopt;
  // Everything after the first blank must be one number: "100 -20" gives x 100 and y -20, while in
  // "1 2 3" the second part is "2 3" and the pair is refused.
  const auto x = ParseCoordinate(s.substr(0, space)), y = ParseCoordinate(Trim(s.substr(space)));
  if (!x || !y) return std::nullopt;
  return Point{*x, *y};
}

// The keys count from 1 and the array from 0: slot 0 is "custom-color-1" and slot 15
// "custom-color-16".
std::string CustomColorKey(std::size_t i) { return "custom-color-" + std::to_string(i + 1); }

constexpr std::array<std::pair<platform::WindowState, const char*>, 3> kWindowStates{{
    {platform::WindowState::Normal, "normal"},
    {platform::WindowState::Maximized, "maximized"},
    {platform::WindowState::FullScreen, "full-screen"},
}};

std::optional<platform::WindowState> ParseWindowState(std::string_view s) {
  for (const auto& [state, name] : kWindowStates)
    if (s == name) return state;
  return std::nullopt;
}

void ParseLine(std::string_view line, Settings& settings) {
  line = Trim(line);
  if (line.empty() || line.front() == '#' || line.size() > kMaxLine) return;
  // A folder holding a NUL would be cut short wherever it is used as a C string, so such a line is
  // dropped whole.
  if (line.find('\0') != std::string_view::npos) return;
  // Only the first '=' divides the line, so a folder name may itself contain one.
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return;
  const std::string_view key = Trim(line.substr(0, equals)), value = Trim(line.substr(equals + 1));
  // Assigns only when the value parsed. A bad repeat of a key therefore leaves the earlier good
  // value in place.
  const auto set = [](auto& slot, const auto& parsed) {
    if (parsed) slot = parsed;
  };
  for (std::size_t i = 0; i < kDistanceKeys.size(); i++)
    if (key == kDistanceKeys[i]) return set(settings.distances[i], ParseDistance(i, value));
  for (std::size_t i = 0; i < kFlagKeys.size(); i++)
    if (key == kFlagKeys[i]) return set(settings.flags[i], ParseFlag(value));
  for (std::size_t i = 0; i < kCustomColorCount; i++)
    if (key == CustomColorKey(i)) return set(settings.customColors[i], ParseColor(value));
  if (key == "fog-color") return set(settings.fogColor, ParseColor(value));
  if (key == "window-position") return set(settings.windowPosition, ParsePair(value));
  if (key == "window-state") return set(settings.windowState, ParseWindowState(value));
  if (key == "window-size") {
    const auto size = ParsePair(value);
    // ParsePair allows zero and negative numbers, which suit a position on a screen to the left or
    // above but not a size.
    if (size && size->x > 0 && size->y > 0) settings.windowSize = size;
    return;
  }
  if (key == "open-folder" && !value.empty() && value.front() == '/')
    settings.openFolder = std::string(value);
}

// The part of the window's top edge that lies on the screen, and whether
// one can grab it there.
bool TopEdgeOnScreen(Point position, Point size, const Rect& screen) {
  constexpr int kGrip = 32;
  // The overlap of the window's and the screen's horizontal spans. A window 800 wide at x -780
  // ends at 20, so on a screen starting at 0 only 20 units show, less than kGrip, and the place is
  // refused. A negative result means no overlap.
  const int left = std::max(position.x, screen.left), right = std::min(position.x + size.x, screen.right);
  return position.y >= screen.top && position.y + kGrip <= screen.bottom && right - left >= kGrip;
}

}  // namespace

std::string SettingsPathFor(std::string_view program, const char* xdgConfigHome, const char* home) {
  std::filesystem::path folder;
  if (xdgConfigHome && xdgConfigHome[0] == '/')
    folder = xdgConfigHome;
  else if (home && home[0] == '/')
    folder = std::filesystem::path(home) / ".config";
  else
    return {};
  // With HOME "/home/user" and no absolute XDG_CONFIG_HOME, program "p" gets
  // "/home/user/.config/orvex/p.conf".
  return (folder / "orvex" / (std::string(program) + ".conf")).string();
}

std::string SettingsPathFor(std::string_view program) {
  return SettingsPathFor(program, std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

Settings ParseSettings(std::string_view text) {
  Settings settings;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    ParseLine(text.substr(0, end), settings);
    // The newline goes with its line; the inner min covers a last line without one, where end + 1
    // would pass the end of the text.
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return settings;
}

std::string FormatSettings(const Settings& settings) {
  std::string text =
      "# Orvex keeps its set-up here between runs.  Delete this file (or a line of it)\n"
      "# to start afresh with the start-up values.\n";
  const auto line = [&text](std::string_view key, const std::string& value) {
    text.append(key).append(" = ").append(value).append("\n");
  };
  for (std::size_t i = 0; i < kDistanceKeys.size(); i++)
    if (settings.distances[i]) line(kDistanceKeys[i], FormatFloat(*settings.distances[i]));
  for (std::size_t i = 0; i < kFlagKeys.size(); i++)
    if (settings.flags[i]) line(kFlagKeys[i], std::to_string(*settings.flags[i]));
  if (settings.fogColor) line("fog-color", FormatColor(*settings.fogColor));
  for (std::size_t i = 0; i < kCustomColorCount; i++)
    if (settings.customColors[i]) line(CustomColorKey(i), FormatColor(*settings.customColors[i]));
  // A folder name may legally contain a newline, but here it would break into two lines and the
  // second could be read as another key, so such a folder is not kept.
  if (settings.openFolder && settings.openFolder->find('\n') == std::string::npos)
    line("open-folder", *settings.openFolder);
  const auto pair = [](Point p) { return std::to_string(p.x) + " " + std::to_string(p.y); };
  if (settings.windowPosition) line("window-position", pair(*settings.windowPosition));
  if (settings.windowSize) line("window-size", pair(*settings.windowSize));
  if (settings.windowState)
    for (const auto& [state, name] : kWindowStates)
      if (state == *settings.windowState) line("window-state", name);
  return text;
}

std::string ReadSettingsFile(const std::string& path) {
  if (path.empty()) return {};
  // Non-blocking, so that a pipe put there cannot hold the start.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {};
  std::string text;
  struct stat info {};
  // The check is made on the open descriptor, so what was tested is what gets read, even if the
  // path is replaced meanwhile.
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    text.resize(kMaxSettingsFileSize);
    std::size_t got = 0;
    while (got < text.size()) {
      const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
      // A signal that interrupts the read is no failure; the loop tries again. Any other error
      // ends the loop like the end of the file and keeps what was read so far.
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    text.resize(got);
    // A full buffer means the file may go on. Without any newline rfind gives npos, npos + 1 wraps
    // to 0 and the whole text is erased.
    if (got == kMaxSettingsFileSize) text.erase(text.rfind('\n') + 1);  // the cut line goes
  }
  ::close(fd);
  return text;
}

std::optional<std::string> WriteSettingsFile(const std::string& path, std::string_view text) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path target(path);
  fs::create_directories(target.parent_path(), error);
  // A folder that already exists is no error, so this returns only when it could not be made.
  if (error) return error.message();
  // Private to its user, as the temporary file was made.
  if (const int failed = ReplaceFile(path, text, 0600)) return std::strerror(failed);
  return std::nullopt;
}

platform::WindowPlacement PlacementFromSettings(const Settings& settings,
                                                const platform::WindowPlacement& fallback,
                                                const std::vector<Rect>& screens, int minClient) {
  platform::WindowPlacement placement = fallback;
  // The outer size of an empty client area, which is what the frame alone adds. The settings hold
  // outer sizes and the placement client sizes; with a frame of 16 by 39, a kept 816 by 639
  // becomes a client of 800 by 600.
  const Point frame = platform::WindowSizeForClient(0, 0);
  // The kept client size, while the renderers can draw it.
  std::optional<Point> client;
  if (settings.windowSize) {
    const Point c{settings.windowSize->x - frame.x, settings.windowSize->y - frame.y};
    const auto drawable = [&](int side) { return side >= minClient && side <= platform::kMaxClientSide; };
    if (drawable(c.x) && drawable(c.y)) client = c;
  }
  // The screen the window is shown on: the one its kept top edge lies on,
  // else the one holding the default place (or the first).
  const Rect* screen = nullptr;
  if (settings.windowPosition) {
    platform::WindowPlacement kept = placement;
    if (client) kept.clientWidth = client->x, kept.clientHeight = client->y;
    // Measures the window as it would open: with the kept client size if it is drawable, else with
    // the default one.
    const Point size = platform::OuterSizeFor(kept);
    for (const Rect& s : screens)
      if (!screen && TopEdgeOnScreen(*settings.windowPosition, size, s)) screen = &s;
    if (screen) {
      placement.x = settings.windowPosition->x;
      placement.y = settings.windowPosition->y;
    }
  }
  if (!screen) {
    for (const Rect& s : screens)
      if (!screen && placement.x >= s.left && placement.x < s.right && placement.y >= s.top &&
          placement.y < s.bottom)
        screen = &s;
    // With no screens listed the pointer stays null, and both the kept position and the kept size
    // are dropped.
    if (!screen && !screens.empty()) screen = &screens.front();
  }
  if (settings.windowState) placement.state = *settings.windowState;
  // A size larger than that screen is not kept.
  if (client && screen && client->x + frame.x <= screen->Width() && client->y + frame.y <= screen->Height()) {
    // Position and size are judged apart: a window whose kept size fails still opens at its kept
    // place with the default size.
    placement.clientWidth = client->x;
    placement.clientHeight = client->y;
  }
  return placement;
}

// Writes through pointers into the viewer's globals; an unset value leaves the global as it is.
// The fog colour, custom colours and folder are not handled here.
void ApplyViewerSettings(const Settings& settings) {
  for (std::size_t i = 0; i < settings.distances.size(); i++)
    if (settings.distances[i]) *theViewingDistanceFields[i].value = *settings.distances[i];
  for (std::size_t i = 0; i < kFlags.size(); i++)
    if (settings.flags[i]) *kFlags[i] = *settings.flags[i];
}

void CollectViewerSettings(Settings& settings) {
  for (std::size_t i = 0; i < settings.distances.size(); i++)
    settings.distances[i] = *theViewingDistanceFields[i].value;
  // Any nonzero flag is stored as 1, since ParseFlag accepts only "0" and "1".
  for (std::size_t i = 0; i < kFlags.size(); i++) settings.flags[i] = *kFlags[i] ? 1 : 0;
}

void CollectWindowSettings(Settings& settings) {
  // On an early return the fields keep what they held, so a run that ends minimized writes back
  // the place it was given at start-up.
  if (!platform::theMainWindow || platform::theWindowIsMinimized) return;
  const Rect r = platform::GetNormalWindowRect(platform::theMainWindow);
  if (r.Width() <= 0 || r.Height() <= 0) return;
  settings.windowPosition = Point{r.left, r.top};
  settings.windowSize = Point{r.Width(), r.Height()};
  settings.windowState = platform::GetWindowState(platform::theMainWindow);
}

void ResetSettingsState() { theSettingsPath.clear(); }

}  // namespace orvex
