// The simple edition's resources as data: the menu "OrvexMenu" with its
// Space popup, the dialog templates "INSTRUCTIONSDIALOG" and "ABOUTDIALOG",
// and the icon "OrvexSimpleIcon".  Each is built once, on first use, and
// lives for the rest of the run.  The Instructions box is built from the
// complete edition's rows, the About box is the complete edition's with
// the caption "Orvex - Simple".
#pragma once

#include <cstdint>

#include "platform/resources.h"

namespace orvex {

// Menu command ids, from platform::kFirstMenuCommand (40001) in this order.
enum SimpleCommand : unsigned {
  kSimpleExit = platform::kFirstMenuCommand,
  kSimpleSpherical,
  kSimpleFlat,
  kSimpleHyperbolic,
  kSimpleInstructions,
  kSimpleAbout,
};

const platform::MenuTemplate& SimpleMenu();
const platform::DialogTemplate& SimpleInstructionsDialog();
const platform::DialogTemplate& SimpleAboutDialog();
const platform::Icon& OrvexSimpleIcon();  // DrawOrvexSimpleIcon at 32, 16 and 20 pixels
// The icon's picture at any size (the desktop's icon theme draws it too).
platform::IconImage DrawOrvexSimpleIcon(int size);

}  // namespace orvex
