// The set-up a complete edition keeps between runs: the viewing distances,
// the option flags, the fog colour and the colour dialog's custom colours,
// the open dialog's folder and the main window's place and size.  They live
// in a plain "key = value" text file, one per program, at
// $XDG_CONFIG_HOME/orvex/<program>.conf (~/.config when XDG_CONFIG_HOME is
// unset or not absolute).  Owns theSettingsPath and the reading, checking
// and writing of that file; the values themselves stay with the modules
// that own them, which apply and collect them through the edition.
//
// Nothing in the file can stop a start: each value is checked on its own,
// and one that does not parse or is out of range is left out, so that its
// start-up value stands.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "platform/program.h"

namespace orvex {

inline constexpr std::size_t kOptionFlagCount = 6;
inline constexpr std::size_t kCustomColorCount = 16;

// One value per key; a value not given (or refused) is nullopt.
struct Settings {
  // In the dialog's order: window width, viewer distance, eye separation,
  // intrinsic unit (cm).
  std::array<std::optional<float>, 4> distances;
  // Earth, beams, fog, stereo, back hemisphere, frame rate: 0 or 1.
  std::array<std::optional<int>, kOptionFlagCount> flags;
  std::optional<platform::ColorRef> fogColor;
  std::array<std::optional<platform::ColorRef>, kCustomColorCount> customColors;
  std::optional<std::string> openFolder;  // absolute
  // The window's outer rectangle when restored, in screen coordinates,
  // and whether it is maximized or full screen.
  std::optional<platform::Point> windowPosition;
  std::optional<platform::Point> windowSize;
  std::optional<platform::WindowState> windowState;
  bool operator==(const Settings&) const = default;
};

// Where this run keeps its settings; empty: nothing is read or written
// (tests, and a home that cannot be found).
extern std::string theSettingsPath;

// The file of a program: from XDG_CONFIG_HOME when it is absolute, else
// from HOME's .config; empty when neither is absolute.
std::string SettingsPathFor(std::string_view program, const char* xdgConfigHome, const char* home);
// The same from the process's environment.
std::string SettingsPathFor(std::string_view program);

// The text read as settings: lines of "key = value" ('#' starts a comment
// line); unknown keys, malformed lines and values that fail their check are
// skipped; of a key given twice the last good value counts.  The checks
// need nothing outside the text: a folder's existence and the window's
// screen are checked where they are applied.
Settings ParseSettings(std::string_view text);
// The text written: every value that is set, one a line, under a comment
// that says how to start afresh.  ParseSettings gives the same values back.
std::string FormatSettings(const Settings& settings);

// At most this much of a settings file is read.
inline constexpr std::size_t kMaxSettingsFileSize = 64 * 1024;
// The first kMaxSettingsFileSize bytes of a regular file (a line cut short
// there is dropped); empty for a missing or unreadable file, a folder, a
// pipe or a device.  Never blocks.
std::string ReadSettingsFile(const std::string& path);
// Writes text to path through a temporary file in the same folder renamed
// over it, making the folder when needed; the message of the failure, or
// nullopt.  A failed write leaves the old file as it was.
std::optional<std::string> WriteSettingsFile(const std::string& path, std::string_view text);

// The window's place from the settings: the default placement with the
// kept place (when the window's top edge lies on one of the screens, with
// room to grab it) and the kept size (when its client area is at least
// minClient square, no larger than the renderers draw, and the whole
// window fits the screen it is shown on); the default for what does not
// hold.  The kept state (maximized, full screen) comes with it.
platform::WindowPlacement PlacementFromSettings(const Settings& settings,
                                                const platform::WindowPlacement& fallback,
                                                const std::vector<platform::Rect>& screens, int minClient);

// The viewing distances and the option flags: applied (each that is set)
// and collected (all) from their owners' program-wide state.
void ApplyViewerSettings(const Settings& settings);
void CollectViewerSettings(Settings& settings);
// The main window's restored rectangle and its state, unless it is
// minimized.
void CollectWindowSettings(Settings& settings);

// Back to the state before start-up (for tests): no settings file.
void ResetSettingsState();

}  // namespace orvex
