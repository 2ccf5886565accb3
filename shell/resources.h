// The shells' resources as data: the complete editions' menu "OrvexMenu",
// dialog templates "EnvironmentDialog", "INSTRUCTIONSDIALOG" and
// "ABOUTDIALOG" and icon "OrvexCompleteIcon", the cursor "OrvexCursor" of
// every edition, and the pieces another edition's boxes are built from (the
// rows of the Instructions box, the About box).  Each resource is built
// once, on first use, and lives for the rest of the run.
#pragma once

#include <vector>

#include "platform/resources.h"

namespace orvex {

// Menu command ids, from platform::kFirstMenuCommand (40001) in this order.
enum MenuCommand : unsigned {
  kCommandOpen = platform::kFirstMenuCommand,
  kCommandExit,
  kCommandEarth,
  kCommandBeams,
  kCommandFog,
  kCommandFogColor,  // the Direct3D edition's item; not in this menu
  kCommandStereo,
  kCommandPerspective,
  kCommandBackHemisphere,
  kCommandFrameRate,
  kCommandInstructions,
  kCommandAbout,
  kCommandSavePicture,  // after Open... in the menu; numbered after the first twelve
  kCommandOpenCensus,   // File > Open Census Manifold..., right after Open...
  kCommandSpaceInfo,    // View > Space Info..., after Beams
};

// Edit fields of the viewing-distances dialog.
enum ViewingDistanceControl : int {
  kWindowWidthField = 1000,
  kViewerDistanceField = 1001,
  kEyeSeparationField = 1002,
  kIntrinsicUnitField = 1003,
};

// The complete editions' menu; the Direct3D one has Fog Color... after Fog.
platform::MenuTemplate MakeCompleteMenu(bool fogColorItem);
const platform::MenuTemplate& OrvexMenu();  // the OpenGL one

// The Instructions box's speed rows ("up arrow = faster", ...): three rows
// of three labels, the first at (x, y), 8 units apart; with the mouse, six,
// the wheel and the middle button after each key.
inline constexpr int kSpeedRows = 3, kSpeedRowsWithMouse = 6;
std::vector<platform::DialogControlTemplate> SpeedRows(int x, int y, bool mouse = false);
// Its steering rows ("pitch  move the mouse ..."): three rows at y, 8 units
// apart, the texts at x 52 and textWidth wide.
std::vector<platform::DialogControlTemplate> SteeringRows(int y, int textWidth);
// An About box "ABOUTDIALOG" with this caption: the distribution terms, the
// copyright and the contact line.
platform::DialogTemplate MakeAboutDialog(const char* caption);
// The contact line of the Instructions and About boxes: the project's home
// page, as the build names it ("Contact: https://orvex.org").
const char* ContactLine();
// The complete editions' About caption: "Orvex" and the version that
// --version gives ("Orvex 1.8.0").
const char* AboutCaption();

const platform::DialogTemplate& EnvironmentDialog();
const platform::DialogTemplate& InstructionsDialog();
const platform::DialogTemplate& AboutDialog();
const platform::CursorImage& OrvexCursor();
const platform::Icon& OrvexCompleteIcon();
// Its picture at any size, for the desktop's icon theme.
platform::IconImage DrawOrvexCompleteIcon(int size);

// The icon's 16-colour palette, 0xAARRGGBB.
inline constexpr std::uint32_t kIconTransparent = 0x00000000u;
inline constexpr std::uint32_t kIconBlack = 0xFF000000u;
inline constexpr std::uint32_t kIconBlue = 0xFF0000FFu;
inline constexpr std::uint32_t kIconTeal = 0xFF008080u;

}  // namespace orvex
