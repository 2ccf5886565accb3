// Resources as data: the menu, dialog, cursor and icon descriptions that a
// program hands to the platform layer, and the dialog-unit arithmetic.  No
// state here; the shells own their resource objects.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace orvex::platform {

// ---- Menus ----------------------------------------------------------------

// Menu command ids: each program numbers its commands from here, one after
// another in its own order.
inline constexpr unsigned kFirstMenuCommand = 40001;

// One item of a popup; "&" marks the access key.  An item with id 0 and no
// text is a separator.
struct MenuItemTemplate {
  std::string text;
  unsigned id = 0;
};

struct MenuPopupTemplate {
  std::string text;  // e.g. "&File"
  std::vector<MenuItemTemplate> items;
};

// A menu bar: its popups from left to right.
struct MenuTemplate {
  std::string name;  // resource name, e.g. "OrvexMenu"
  std::vector<MenuPopupTemplate> popups;
};

// ---- Dialogs --------------------------------------------------------------

enum class ControlClass {
  Button,         // push button
  DefaultButton,  // push button pressed by Enter
  StaticLeft,     // label, left-aligned
  StaticCenter,   // label, centred
  StaticRight,    // label, right-aligned
  Edit,           // single-line edit field
};

// Control styles (combine with |).
enum ControlStyle : unsigned {
  kEditRight = 0x0002,        // edit text right-aligned
  kEditAutoHScroll = 0x0080,  // edit scrolls horizontally
  kTabStop = 0x00010000,
};

// Label ids: labels need none.
inline constexpr int kStaticId = -1;

// Dialog styles (combine with |).
enum DialogStyle : unsigned {
  kDialogModalFrame = 0x0080,
  kDialogSetFont = 0x0040,
  kDialogCaption = 0x00C00000,
  // A system menu with a close box.  Only such dialogs end with Esc or the
  // close box (both give the Cancel command, id 2).
  kDialogSysMenu = 0x00080000,
};

// Positions and sizes are in dialog units, relative to the dialog's client
// area (controls) or to the owner's client area (the dialog).
struct DialogControlTemplate {
  ControlClass kind = ControlClass::StaticLeft;
  int id = kStaticId;
  std::string text;  // "\n" breaks a label's line
  unsigned style = 0;
  int x = 0, y = 0, width = 0, height = 0;
};

struct DialogTemplate {
  std::string name;  // resource name, e.g. "EnvironmentDialog"
  std::string caption;
  unsigned style = kDialogModalFrame | kDialogCaption | kDialogSetFont;
  int x = 32, y = 32, width = 0, height = 0;
  std::string fontName = "MS Sans Serif";
  int fontPoints = 8;
  std::vector<DialogControlTemplate> controls;
};

// Command ids of the standard buttons.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;

struct DialogRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const DialogRect&) const = default;
};

// Dialog units to pixels: one horizontal unit is a quarter of the dialog
// font's average character width, one vertical unit an eighth of its height
// (both in pixels), rounded to the nearest pixel.
DialogRect MapDialogRect(const DialogRect& units, int averageCharWidth, int charHeight);

// ---- Cursor and icon images -------------------------------------------------

// A monochrome cursor as two masks of width × height bits, rows top-down,
// each row width / 8 bytes, most significant bit leftmost.  Per pixel:
// AND 1, XOR 0 transparent; AND 0, XOR 0 black; AND 0, XOR 1 white;
// AND 1, XOR 1 inverted screen.
struct CursorImage {
  std::string name;  // resource name, e.g. "OrvexCursor"
  int width = 32, height = 32;
  int hotX = 16, hotY = 16;
  std::vector<std::uint8_t> andMask;
  std::vector<std::uint8_t> xorMask;
};

// One image of an icon: width × height pixels 0xAARRGGBB, rows top-down.
struct IconImage {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
};

// An icon group: the same picture at several sizes.
struct Icon {
  std::string name;  // resource name, e.g. "OrvexCompleteIcon"
  std::vector<IconImage> images;
};

// A window's icon group drawn from one picture at any size: the images at
// 32, 16 and 20 pixels, in that order.
inline Icon IconGroup(std::string name, IconImage (*draw)(int size)) {
  return {std::move(name), {draw(32), draw(16), draw(20)}};
}

}  // namespace orvex::platform
