// The simple edition's menu, dialog templates and icon.
#include "simple/resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace orvex {
namespace {

using namespace platform;

// Flattens the popups into one list of texts and one of items, in template order, so a reordered,
// added or renamed entry breaks the comparison. The ids are plain numbers rather than the named
// constants, so renumbering a constant fails here too.
TEST(SimpleResourcesTest, MenuHasTheSpacePopupAndTheEditionsCommands) {
  const MenuTemplate& menu = SimpleMenu();
  EXPECT_EQ(menu.name, "OrvexMenu");
  std::vector<std::string> popups;
  std::vector<std::pair<std::string, unsigned>> items;
  for (const MenuPopupTemplate& popup : menu.popups) {
    popups.push_back(popup.text);
    for (const MenuItemTemplate& item : popup.items) items.emplace_back(item.text, item.id);
  }
  EXPECT_EQ(popups, (std::vector<std::string>{"&File", "&Space", "&Help"}));
  EXPECT_EQ(items, (std::vector<std::pair<std::string, unsigned>>{{"E&xit", 40001},
                                                                  {"&Spherical", 40002},
                                                                  {"&Flat", 40003},
                                                                  {"&Hyperbolic", 40004},
                                                                  {"&Instructions...", 40005},
                                                                  {"&About...", 40006}}));
}

TEST(SimpleResourcesTest, BoxesCloseOnlyWithOkAndFitTheirControls) {
  struct Case {
    const DialogTemplate& dialog;
    const char* name;
    const char* caption;
    int width, height;
  };
  for (const Case& c :
       {Case{SimpleInstructionsDialog(), "INSTRUCTIONSDIALOG", "Orvex - Simple Version", 214, 242},
        Case{SimpleAboutDialog(), "ABOUTDIALOG", "Orvex - Simple", 148, 78}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.dialog.name, c.name);
    EXPECT_EQ(c.dialog.caption, c.caption);
    EXPECT_EQ(c.dialog.width, c.width);
    EXPECT_EQ(c.dialog.height, c.height);
    EXPECT_EQ(c.dialog.x, 32);
    EXPECT_EQ(c.dialog.y, 32);
    EXPECT_EQ(c.dialog.fontName, "MS Sans Serif");
    EXPECT_EQ(c.dialog.fontPoints, 8);
    // Tests this one bit alone; the other style bits are left open.
    EXPECT_EQ(c.dialog.style & kDialogSysMenu, 0u) << "no close box, Esc does nothing";
    int buttons = 0;
    for (const DialogControlTemplate& control : c.dialog.controls) {
      // Right and bottom edges may touch the box's own edge: a control at x 10 and 204 wide just
      // fits in 214.
      EXPECT_LE(control.x + control.width, c.width) << control.text;
      EXPECT_LE(control.y + control.height, c.height) << control.text;
      // Plain buttons are counted along with default ones, so a second button of either kind
      // breaks the count of one below.
      if (control.kind == ControlClass::Button || control.kind == ControlClass::DefaultButton) {
        buttons++;
        EXPECT_EQ(control.kind, ControlClass::DefaultButton);
        EXPECT_EQ(control.id, kIdOk);
        EXPECT_EQ(control.text, "OK");
      }
    }
    EXPECT_EQ(buttons, 1);
  }
  // The introduction names the complete edition and leads to the keys.
  const std::string intro = SimpleInstructionsDialog().controls[1].text;
  EXPECT_NE(intro.find("Orvex-Complete"), std::string::npos);
  // The closing phrase is 25 characters long, dots included, so this compares the very end of the
  // text. Keep the number in step with the phrase.
  EXPECT_EQ(intro.substr(intro.size() - 25), "Meanwhile, to navigate...");
}

// A cube outlined in black on a transparent background: green on top, blue
// in front, red on the right, in the window's icon at 32, 16 and 20 pixels
// and drawn at the desktop's larger sizes with an outline a 32nd as wide.
TEST(SimpleResourcesTest, IconIsTheColouredCubeAtEverySize) {
  const Icon& icon = OrvexSimpleIcon();
  EXPECT_EQ(icon.name, "OrvexSimpleIcon");
  // Fatal, because the loop below indexes three images.
  ASSERT_EQ(icon.images.size(), 3u);
  const int groupSizes[3] = {32, 16, 20};
  // A copy, so that the larger drawings can be appended and go through the same checks: six images
  // in all.
  std::vector<IconImage> images(icon.images.begin(), icon.images.end());
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(images[static_cast<std::size_t>(i)].pixels, DrawOrvexSimpleIcon(groupSizes[i]).pixels)
        << "the group holds the drawing at " << groupSizes[i];
  }
  for (int n : {48, 128, 256}) images.push_back(DrawOrvexSimpleIcon(n));
  for (const IconImage& image : images) {
    const int n = image.width;
    SCOPED_TRACE(n);
    // The lookup below uses n for both row length and row count, so a picture that is not square
    // must stop here.
    ASSERT_EQ(image.height, n);
    auto at = [&](double x, double y) {
      // Each coordinate is cut to a whole pixel before the row is multiplied out. At n = 16, (0.3,
      // 0.7) gives column 4 and row 11, index 180.
      return image.pixels[static_cast<std::size_t>(static_cast<int>(y * n) * n + static_cast<int>(x * n))];
    };
    // Pixels are packed as alpha, red, green, blue from the high byte down, so opaque blue ends in
    // FF.
    EXPECT_EQ(at(0.3, 0.7), 0xFF0000FFu) << "blue front";
    EXPECT_EQ(at(0.6, 0.18), 0xFF00FF00u) << "green top";
    EXPECT_EQ(at(0.85, 0.55), 0xFFFF0000u) << "red right side";
    EXPECT_EQ(at(0.02, 0.02), 0u) << "transparent beyond the cube";
    EXPECT_EQ(at(0.98, 0.98), 0u);
    EXPECT_EQ(image.pixels.back(), 0u);
    // Rows run from the top down, so this is the first pixel of the bottom row: index 240 at n =
    // 16.
    EXPECT_EQ(image.pixels[static_cast<std::size_t>(n * (n - 1))], 0xFF000000u)
        << "outline at the front's corner";
    // The front's left edge, across the middle row: as wide as the pen.
    const std::size_t row = static_cast<std::size_t>(n * 3 / 4 * n);
    // Counts black pixels rightward from the start of row n * 3 / 4, which is row 15 and index 300
    // at n = 20. The bound on n keeps the count inside that row.
    int outline = 0;
    while (outline < n && image.pixels[row + static_cast<std::size_t>(outline)] == 0xFF000000u) outline++;
    // Whole-number division gives 0 below 32 pixels, so 16 and 20 fall back to one pixel; 48 also
    // gives 1, 128 gives 4 and 256 gives 8.
    EXPECT_EQ(outline, std::max(1, n / 32));
    // Equality of the sets means all five values occur and no blended shade does, so smoothing the
    // edges would fail here.
    const std::set<std::uint32_t> palette(image.pixels.begin(), image.pixels.end());
    EXPECT_EQ(palette, (std::set<std::uint32_t>{0u, 0xFF000000u, 0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u}));
  }
}

}  // namespace
}  // namespace orvex
