#include "simple/resources.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

#include "shell/resources.h"

namespace orvex {

using namespace platform;

const MenuTemplate& SimpleMenu() {
  static const MenuTemplate menu{
      "OrvexMenu",
      {{"&File", {{"E&xit", kSimpleExit}}},
       {"&Space",
        {{"&Spherical", kSimpleSpherical}, {"&Flat", kSimpleFlat}, {"&Hyperbolic", kSimpleHyperbolic}}},
       {"&Help", {{"&Instructions...", kSimpleInstructions}, {"&About...", kSimpleAbout}}}}};
  return menu;
}

namespace {

DialogControlTemplate Label(ControlClass kind, const char* text, int x, int y, int width, int height) {
  return {kind, kStaticId, text, 0, x, y, width, height};
}
constexpr ControlClass kLeft = ControlClass::StaticLeft;

}  // namespace

// The complete edition's box with an introduction in place of its first
// step, and the rows shifted to make room for it.
const DialogTemplate& SimpleInstructionsDialog() {
  static const DialogTemplate dialog = [] {
    DialogTemplate d{
        "INSTRUCTIONSDIALOG",
        "Orvex - Simple Version",
        kDialogModalFrame | kDialogCaption | kDialogSetFont,
        32,
        32,
        214,
        242,
        "MS Sans Serif",
        8,
        {{ControlClass::DefaultButton, kIdOk, "OK", kTabStop, 82, 208, 50, 14},
         Label(
             kLeft,
             "This program is sample code: it shows how curved spaces are\nrendered, without the complexity "
             "of real software.  To explore\nsuch spaces, run Orvex-Complete instead.\nMeanwhile, to "
             "navigate...",
             8, 8, 204, 32),
         Label(kLeft, "1.  Hit the up-arrow key a few times to get yourself moving.\nTo control your speed",
               8, 48, 204, 16)}};
    auto add = [&d](std::vector<DialogControlTemplate> rows) {
      d.controls.insert(d.controls.end(), rows.begin(), rows.end());
    };
    add(SpeedRows(20, 68));
    add({Label(kLeft, "Make your speed negative if you want to go backwards.", 8, 96, 204, 8),
         Label(kLeft,
               "2.  Click on the scene.  The cursor will disappear, and\nyour mouse will shift into steering "
               "mode.  To regulate",
               8, 112, 204, 16)});
    add(SteeringRows(132, 160));
    add({Label(kLeft,
               "You can pitch, yaw, and roll even when your speed is zero,\nfor example after pressing the "
               "space bar.",
               8, 168, 204, 16),
         Label(kLeft, "3.  Right click or press Esc to recover the standard cursor.", 8, 192, 204, 8),
         Label(ControlClass::StaticCenter, ContactLine(), 0, 228, 212, 8)});
    return d;
  }();
  return dialog;
}

const DialogTemplate& SimpleAboutDialog() {
  static const DialogTemplate dialog = MakeAboutDialog("Orvex - Simple");
  return dialog;
}

// ---- The icon --------------------------------------------------------------------

namespace {

constexpr std::uint32_t kTransparent = 0x00000000u, kBlack = 0xFF000000u, kGreen = 0xFF00FF00u,
                        kBlue = 0xFF0000FFu, kRed = 0xFFFF0000u;

struct Corner {
  double x, y;  // in the unit square, y down
};
using Quad = std::array<Corner, 4>;

// The cube seen from above and to the right: its front face a square in
// the lower left, the top face and the right face slanting back from it.
constexpr double kFront = 0.64, kDepth = 1 - kFront;
constexpr Quad kFrontFace{{{0, kDepth}, {kFront, kDepth}, {kFront, 1}, {0, 1}}};
constexpr Quad kTopFace{{{0, kDepth}, {kDepth, 0}, {1, 0}, {kFront, kDepth}}};
constexpr Quad kRightFace{{{kFront, kDepth}, {1, 0}, {1, kFront}, {kFront, 1}}};

bool Inside(const Quad& quad, Corner p) {
  // Convex, corners in one turning sense: p is on the same side of each edge.
  int positive = 0, negative = 0;
  for (std::size_t i = 0; i < quad.size(); i++) {
    const Corner a = quad[i], b = quad[(i + 1) % quad.size()];
    const double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    positive += cross > 0;
    negative += cross < 0;
  }
  return positive == 0 || negative == 0;
}

}  // namespace

// The cube seen from above right: blue front, green top, red right side, on
// a transparent background, outlined in black one pixel wide (a 32nd of the
// size in the large pictures of the desktop's icon theme).
IconImage DrawOrvexSimpleIcon(int size) {
  IconImage image{size, size,
                  std::vector<std::uint32_t>(static_cast<std::size_t>(size * size), kTransparent)};
  auto pixel = [&](int x, int y) -> std::uint32_t& {
    return image.pixels[static_cast<std::size_t>(y * size + x)];
  };
  // Corners on pixel centres, inset so that the whole pen stays inside.
  const int pen = std::max(1, size / 32), inset = pen / 2;
  const double scale = size - pen;
  for (int y = 0; y < size; y++) {
    for (int x = 0; x < size; x++) {
      const Corner p{(x - inset) / scale, (y - inset) / scale};
      if (Inside(kFrontFace, p))
        pixel(x, y) = kBlue;
      else if (Inside(kTopFace, p))
        pixel(x, y) = kGreen;
      else if (Inside(kRightFace, p))
        pixel(x, y) = kRed;
    }
  }
  // The outline: every edge of the three faces, a square pen of the rim's
  // width centred on the edge (one pixel up to 63 pixels).
  auto dot = [&](int cx, int cy) {
    for (int y = std::max(0, cy - inset); y <= std::min(size - 1, cy - inset + pen - 1); y++)
      for (int x = std::max(0, cx - inset); x <= std::min(size - 1, cx - inset + pen - 1); x++)
        pixel(x, y) = kBlack;
  };
  for (const Quad& face : {kFrontFace, kTopFace, kRightFace}) {
    for (std::size_t i = 0; i < face.size(); i++) {
      const Corner a = face[i], b = face[(i + 1) % face.size()];
      const int steps = 4 * size;
      for (int s = 0; s <= steps; s++) {
        const double t = static_cast<double>(s) / steps;
        dot(inset + static_cast<int>(std::lround((a.x + t * (b.x - a.x)) * scale)),
            inset + static_cast<int>(std::lround((a.y + t * (b.y - a.y)) * scale)));
      }
    }
  }
  return image;
}

const Icon& OrvexSimpleIcon() {
  static const Icon icon = IconGroup("OrvexSimpleIcon", DrawOrvexSimpleIcon);
  return icon;
}

}  // namespace orvex
