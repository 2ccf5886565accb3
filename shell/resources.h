// The shell's resources as data: the menu "OrvexMenu", the dialog templates
// "EnvironmentDialog", "INSTRUCTIONSDIALOG" and "ABOUTDIALOG", the cursor
// "OrvexCursor" and the icon "OrvexCompleteIcon".  Each is built once, on
// first use, and lives for the rest of the run.
#pragma once

#include "platform/resources.h"

namespace orvex {

// Menu command ids.
enum MenuCommand : unsigned {
  kCommandOpen = 40001,
  kCommandExit = 40002,
  kCommandEarth = 40003,
  kCommandBeams = 40004,
  kCommandFog = 40005,
  kCommandFogColor = 40006,  // the Direct3D edition's item; not in this menu
  kCommandStereo = 40007,
  kCommandPerspective = 40008,
  kCommandBackHemisphere = 40009,
  kCommandFrameRate = 40010,
  kCommandInstructions = 40011,
  kCommandAbout = 40012,
};

// Edit fields of the viewing-distances dialog.
enum ViewingDistanceControl : int {
  kWindowWidthField = 1000,
  kViewerDistanceField = 1001,
  kEyeSeparationField = 1002,
  kIntrinsicUnitField = 1003,
};

const platform::MenuTemplate& OrvexMenu();
const platform::DialogTemplate& EnvironmentDialog();
const platform::DialogTemplate& InstructionsDialog();
const platform::DialogTemplate& AboutDialog();
const platform::CursorImage& OrvexCursor();
const platform::Icon& OrvexCompleteIcon();

// The icon's 16-colour palette, 0xAARRGGBB.
inline constexpr std::uint32_t kIconTransparent = 0x00000000u;
inline constexpr std::uint32_t kIconBlack = 0xFF000000u;
inline constexpr std::uint32_t kIconBlue = 0xFF0000FFu;
inline constexpr std::uint32_t kIconTeal = 0xFF008080u;

}  // namespace orvex
