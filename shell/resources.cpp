/*
 * Describes the complete editions' menu, dialogs, cursor and icon as data built in code, with no
 * resource files. The accessors that return a reference build their object on first use in a
 * function-local static and return that same object afterwards. Dialogs are put together from
 * small label helpers and shared row builders, whose vertical positions are computed so that added
 * rows push later controls down. The pictures are computed pixel by pixel: the cursor as two bit
 * masks, the icon by projecting a globe and testing each point against coarse land outlines.
 */
#include "shell/resources.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace orvex {

using namespace platform;

MenuTemplate MakeCompleteMenu(bool fogColorItem) {
  MenuTemplate menu{
      "OrvexMenu",
      {{"&File",
        {{"&Open...", kCommandOpen},
         {"Open &Census Manifold...", kCommandOpenCensus},
         {"Save &Picture...", kCommandSavePicture},
         {"E&xit", kCommandExit}}},
       {"&View",
        {{"&Earth", kCommandEarth}, {"&Beams", kCommandBeams}, {"Space &Info...", kCommandSpaceInfo}}},
       {"&Options",
        {{"&Fog", kCommandFog},
         {"&Stereo", kCommandStereo},
         {"&Perspective...", kCommandPerspective},
         {"&Back Hemisphere", kCommandBackHemisphere},
         {"Frame &Rate", kCommandFrameRate}}},
       {"&Help", {{"&Instructions...", kCommandInstructions}, {"&About...", kCommandAbout}}}}};
  if (fogColorItem) {
    // Index 2 is the Options popup and position 1 the place just after Fog. Reordering the popups
    // or the first Options items means changing both numbers.
    auto& options = menu.popups[2].items;
    options.insert(options.begin() + 1, {"Fog &Color...", kCommandFogColor});
  }
  return menu;
}

const MenuTemplate& OrvexMenu() {
  static const MenuTemplate menu = MakeCompleteMenu(false);
  return menu;
}

namespace {

constexpr unsigned kEditStyle = kEditRight | kEditAutoHScroll | kTabStop;
// Has no system menu; the viewing-distances dialog adds kDialogSysMenu for itself.
constexpr unsigned kBoxStyle = kDialogModalFrame | kDialogCaption | kDialogSetFont;

DialogControlTemplate Label(ControlClass kind, const char* text, int x, int y, int width, int height) {
  // Every label shares kStaticId, so a label cannot be found by its id. Text that must change at
  // run time needs a control with an id of its own.
  return {kind, kStaticId, text, 0, x, y, width, height};
}

DialogControlTemplate Left(const char* text, int x, int y, int width, int height) {
  return Label(ControlClass::StaticLeft, text, x, y, width, height);
}
DialogControlTemplate Right(const char* text, int x, int y, int width, int height) {
  return Label(ControlClass::StaticRight, text, x, y, width, height);
}
DialogControlTemplate Centre(const char* text, int x, int y, int width, int height) {
  return Label(ControlClass::StaticCenter, text, x, y, width, height);
}

}  // namespace

// Lays out key, equals sign and effect as three controls per row, in columns 76, 20 and 76 units
// wide. With mouse false the wheel and button rows are left out and the others close up: from y =
// 60 they stand at 60, 68 and 76.
std::vector<DialogControlTemplate> SpeedRows(int x, int y, bool mouse) {
  std::vector<DialogControlTemplate> rows;
  const char* const keys[kSpeedRowsWithMouse][2] = {{"up arrow", "faster"},   {"wheel forward", "faster"},
                                                    {"down arrow", "slower"}, {"wheel back", "slower"},
                                                    {"space bar", "stop"},    {"middle button", "stop"}};
  int rowY = y;
  for (int i = 0; i < kSpeedRowsWithMouse; i++) {
    // Keyboard rows have even indices and mouse rows odd ones, so a new key must be added as such
    // a pair. rowY advances only for rows that are kept, which leaves no gaps.
    if (!mouse && i % 2 == 1) continue;
    rows.push_back(Right(keys[i][0], x, rowY, 76, 8));
    rows.push_back(Centre("=", x + 76, rowY, 20, 8));
    rows.push_back(Left(keys[i][1], x + 96, rowY, 76, 8));
    rowY += 8;
  }
  return rows;
}

// Joined to the text as adjacent literals, so ORVEX_HOMEPAGE must be a string literal, as must
// ORVEX_VERSION below.
const char* ContactLine() { return "Contact: " ORVEX_HOMEPAGE; }

const char* AboutCaption() { return "Orvex " ORVEX_VERSION; }

// Takes up 32 units from y: two rows of 8 and a last one of 16, because the roll text has two
// lines. Callers must leave that much room before their next control.
std::vector<DialogControlTemplate> SteeringRows(int y, int textWidth) {
  return {Right("pitch", 8, y, 32, 8),
          Left("move the mouse forwards or backwards", 52, y, textWidth, 8),
          Right("yaw", 8, y + 8, 32, 8),
          Left("move the mouse left or right", 52, y + 8, textWidth, 8),
          Right("roll", 8, y + 16, 32, 8),
          Left("move the mouse left or right with\n    the control key down.", 52, y + 16, textWidth, 16)};
}

const DialogTemplate& EnvironmentDialog() {
  // Rows are 16 units apart. A label starts 2 units below the top of its field, which centres 8
  // units of text on a box of 12. The fields are empty here; ViewingDistancesDialogProc fills them
  // by id when the dialog opens.
  static const DialogTemplate dialog{
      "EnvironmentDialog",
      "Viewing Distances",
      kBoxStyle | kDialogSysMenu,
      32,
      32,
      186,
      95,
      "MS Sans Serif",
      8,
      {{ControlClass::DefaultButton, kIdOk, "OK", kTabStop, 37, 74, 50, 14},
       {ControlClass::Button, kIdCancel, "Cancel", kTabStop, 99, 74, 50, 14},
       Left("Width of window", 8, 10, 112, 8),
       Left("Distance from viewer to window", 8, 26, 112, 8),
       Left("Distance between viewer's eyes", 8, 42, 112, 8),
       Left("Length of one intrinsic unit", 8, 58, 112, 8),
       {ControlClass::Edit, kWindowWidthField, "", kEditStyle, 124, 8, 34, 12},
       {ControlClass::Edit, kViewerDistanceField, "", kEditStyle, 123, 24, 34, 12},
       {ControlClass::Edit, kEyeSeparationField, "", kEditStyle, 123, 40, 34, 12},
       {ControlClass::Edit, kIntrinsicUnitField, "", kEditStyle, 123, 56, 34, 12},
       Left("cm", 160, 10, 10, 8),
       Left("cm", 160, 26, 10, 8),
       Left("cm", 160, 42, 10, 8),
       Left("cm", 160, 58, 10, 8)}};
  return dialog;
}

const DialogTemplate& InstructionsDialog() {
  // The first step's third line moves everything below it down a line; the
  // wheel and the middle button add three rows to the speed rows, and
  // everything below them moves down by as much again.
  constexpr int kFirst = 8;
  // With three extra rows this is 8 + 8 * 3 = 32, so the dialog is 226 + 32 = 258 units high and
  // its OK button stands at 192 + 32 = 224. Controls above the speed rows shift by kFirst alone,
  // those below by kDown.
  constexpr int kDown = kFirst + 8 * (kSpeedRowsWithMouse - kSpeedRows);
  static const DialogTemplate dialog = [] {
    DialogTemplate d{
        "INSTRUCTIONSDIALOG",
        "Navigation in Orvex",
        kBoxStyle,
        32,
        32,
        208,
        226 + kDown,
        "MS Sans Serif",
        8,
        {{ControlClass::DefaultButton, kIdOk, "OK", kTabStop, 79, 192 + kDown, 50, 14},
         Left("1.  Choose Open... from the File menu and select one of\nthe Sample Spaces, or Open Census "
              "Manifold... and type a\n"
              "name, such as m003(-3,1) for the Weeks manifold.",
              8, 8, 200, 24),
         Left("2.  Hit the up-arrow key a few times to get yourself moving.\nTo control your speed", 8,
              32 + kFirst, 200, 16)}};
    auto add = [&d](std::vector<DialogControlTemplate> rows) {
      d.controls.insert(d.controls.end(), rows.begin(), rows.end());
    };
    // Starts at 52 + 8 = 60. Six rows of 8 end at 108, just above the next text at 80 + 32 = 112.
    add(SpeedRows(12, 52 + kFirst, true));
    add({Left("Make your speed negative if you want to go backwards.", 8, 80 + kDown, 200, 8),
         Left("3.  Click on the scene.  The cursor will disappear, and your\nmouse will shift into steering "
              "mode.  To regulate",
              8, 96 + kDown, 200, 16)});
    // Starts at 116 + 32 = 148 and ends at 180, which leaves 4 units before the paragraph at 152 +
    // 32 = 184.
    add(SteeringRows(116 + kDown, 156));
    add({Left("You can pitch, yaw, and roll even when your speed is zero,\nfor example after pressing the "
              "space bar.",
              8, 152 + kDown, 200, 16),
         Left("4.  Right click or press Esc to recover the standard cursor.", 8, 176 + kDown, 200, 8),
         Centre(ContactLine(), 0, 212 + kDown, 208, 8)});
    return d;
  }();
  return dialog;
}

DialogTemplate MakeAboutDialog(const char* caption) {
  return {"ABOUTDIALOG",
          caption,
          kBoxStyle,
          32,
          32,
          148,
          78,
          "MS Sans Serif",
          8,
          {{ControlClass::DefaultButton, kIdOk, "OK", kTabStop, 49, 56, 50, 14},
           Centre("Orvex is free software, distributed in the hope\nthat it helps you fly through other "
                  "geometries.",
                  0, 8, 148, 16),
           Centre("Copyright \u00A9 2026 the Orvex developers", 0, 32, 148, 8),
           Centre(ContactLine(), 0, 40, 148, 8)}};
}

const DialogTemplate& AboutDialog() {
  static const DialogTemplate dialog = MakeAboutDialog(AboutCaption());
  return dialog;
}

// ---- The cursor ------------------------------------------------------------------

// Eight white rays around an empty centre: the straight ones from 4 to 12
// pixels out, the diagonal ones from 3 to 9 steps (about the same length).
const CursorImage& OrvexCursor() {
  static const CursorImage cursor = [] {
    CursorImage c;
    c.name = "OrvexCursor";
    c.width = c.height = 32;
    c.hotX = c.hotY = 16;
    // Each mask has 32 rows of 4 bytes, one bit per pixel. AND 1 with XOR 0 leaves the screen as
    // it is, and AND 0 with XOR 1 gives white, so a pixel needs both masks changed.
    c.andMask.assign(32 * 4, 0xFF);  // all transparent
    c.xorMask.assign(32 * 4, 0x00);
    auto white = [&c](int x, int y) {
      // The leftmost pixel of a byte is its highest bit. For x = 20, y = 16 the byte is 16 * 4 + 2
      // = 66 and the bit 0x80 >> 4 = 0x08.
      const std::size_t byte = static_cast<std::size_t>(y * 4 + x / 8);
      const auto bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
      c.andMask[byte] &= static_cast<std::uint8_t>(~bit);
      c.xorMask[byte] |= bit;
    };
    for (int dx = -1; dx <= 1; ++dx) {
      for (int dy = -1; dy <= 1; ++dy) {
        if (dx == 0 && dy == 0) continue;
        const bool diagonal = dx != 0 && dy != 0;
        // Nine diagonal steps are about 12.7 pixels, close to the straight rays' 12. The farthest
        // coordinates are 16 - 12 = 4 and 16 + 12 = 28, inside the 32-pixel square; white() checks
        // no bounds, so longer rays must stay within it.
        const int first = diagonal ? 3 : 4, last = diagonal ? 9 : 12;
        for (int r = first; r <= last; ++r) white(16 + dx * r, 16 + dy * r);
      }
    }
    return c;
  }();
  return cursor;
}

// ---- The icon --------------------------------------------------------------------

namespace {

struct LonLat {
  // East and north are positive, so the Americas have negative longitudes.
  double lon, lat;  // degrees
};

// Coarse outlines of the land facing the viewer: the two Americas and
// Greenland, enough for a picture of 16 to 32 pixels.
const std::vector<std::vector<LonLat>>& Continents() {
  // An outline does not repeat its first point, because InsideOutline joins the last point to the
  // first. None may cross the 180 degree meridian, since longitudes are compared as plain numbers.
  static const std::vector<std::vector<LonLat>> outlines{
      // North and Central America, from Alaska round the Atlantic coast and
      // back up the Pacific coast.
      {{-168, 66}, {-160, 71}, {-140, 70}, {-125, 70}, {-95, 72},  {-80, 73},  {-62, 60},
       {-55, 52},  {-66, 45},  {-70, 42},  {-76, 35},  {-81, 31},  {-80, 25},  {-83, 29},
       {-90, 30},  {-97, 27},  {-97, 22},  {-88, 21},  {-87, 15},  {-83, 10},  {-78, 8},
       {-80, 7},   {-86, 11},  {-92, 15},  {-105, 20}, {-110, 23}, {-115, 30}, {-118, 34},
       {-124, 40}, {-124, 48}, {-133, 56}, {-150, 60}, {-165, 60}},
      // South America.
      {{-78, 8},
       {-72, 12},
       {-62, 10},
       {-52, 5},
       {-35, -5},
       {-39, -13},
       {-48, -26},
       {-58, -38},
       {-65, -42},
       {-68, -55},
       {-73, -50},
       {-74, -40},
       {-71, -30},
       {-70, -18},
       {-76, -14},
       {-81, -5},
       {-80, 1}},
      // Greenland.
      {{-55, 60}, {-43, 60}, {-20, 70}, {-20, 80}, {-40, 83}, {-60, 80}, {-70, 77}, {-55, 68}},
  };
  return outlines;
}

// Counts the edges met by a ray running east from p; an odd number means inside. The direction in
// which the outline is listed does not matter.
bool InsideOutline(const std::vector<LonLat>& outline, LonLat p) {
  bool inside = false;
  for (std::size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
    const LonLat a = outline[i], b = outline[j];
    // Comparing with > on both ends counts a corner shared by two edges consistently, and skips
    // level edges, so the division is never by zero. For an edge from (-60, 0) to (-50, 10) and p
    // = (-70, 5), the crossing is at 10 * 5 / 10 - 60 = -55, east of p, so inside flips.
    if ((a.lat > p.lat) != (b.lat > p.lat) &&
        p.lon < (b.lon - a.lon) * (p.lat - a.lat) / (b.lat - a.lat) + a.lon)
      inside = !inside;
  }
  return inside;
}

bool IsLand(LonLat p) {
  for (const auto& outline : Continents())
    if (InsideOutline(outline, p)) return true;
  return false;
}

}  // namespace

// The globe seen from above longitude 75 W, latitude 15 N, in orthographic
// projection: a black rim one pixel wide (a 32nd of the size in the large
// pictures of the desktop's icon theme), land teal, sea blue.
IconImage DrawOrvexCompleteIcon(int size) {
  // Degrees in a radian: multiplying by it turns radians into degrees, dividing does the reverse.
  // Below, kLon0 stays in degrees because it is added to a converted angle, while kLat0 is in
  // radians for sin and cos.
  constexpr double kDegrees = 180.0 / std::numbers::pi;
  constexpr double kLon0 = -75.0, kLat0 = 15.0 / kDegrees;
  IconImage image{size, size,
                  std::vector<std::uint32_t>(static_cast<std::size_t>(size * size), kIconTransparent)};
  // The integer division gives 0 below size 32, so max keeps a rim of one pixel there. Size 16
  // gets 1, size 64 gets 2 and size 256 gets 8.
  const double centre = size / 2.0, radius = size / 2.0, rim = std::max(1, size / 32);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Samples the middle of the pixel, scaled so that the globe has radius 1, with py turned to
      // point up. At size 32 the top left pixel gives (-0.97, 0.97), about 1.37 from the centre,
      // and so stays transparent.
      const double px = (x + 0.5 - centre) / radius, py = (centre - (y + 0.5)) / radius;
      const double rho = std::sqrt(px * px + py * py);
      // Also keeps the square root for z below from getting a negative argument.
      if (rho > 1.0) continue;
      std::uint32_t& pixel = image.pixels[static_cast<std::size_t>(y * size + x)];
      if (rho * radius > radius - rim) {
        pixel = kIconBlack;
        continue;
      }
      // Height of the point on the unit sphere towards the viewer. The next two lines tilt it back
      // by kLat0 to find its latitude and longitude. At the centre px and py are 0 and z is 1,
      // which gives latitude 15 and longitude -75.
      const double z = std::sqrt(1.0 - rho * rho);
      const double lat = std::asin(z * std::sin(kLat0) + py * std::cos(kLat0)) * kDegrees;
      // The longitude is not wrapped and can fall below -180 near the western edge. That is
      // harmless for these outlines, which lie between -168 and -20, but land added beyond the
      // meridian would need wrapping.
      const double lon = kLon0 + std::atan2(px, z * std::cos(kLat0) - py * std::sin(kLat0)) * kDegrees;
      pixel = IsLand({lon, lat}) ? kIconTeal : kIconBlue;
    }
  }
  return image;
}

const Icon& OrvexCompleteIcon() {
  // Hands over the drawing function instead of a finished picture, because the rim and the
  // sampling depend on the size.
  static const Icon icon = IconGroup("OrvexCompleteIcon", DrawOrvexCompleteIcon);
  return icon;
}

}  // namespace orvex
