// Text drawn over a finished GL frame, as every edition draws its hints
// and read-outs: a bitmap font of our own, 5 x 9 cells (capitals and digits
// 7 high, two rows below the baseline for descenders) for ASCII 32 to 126,
// each lit pixel a square of the buffer's pixels that grows with the
// buffer's height; no background.  Also the hint an empty view shows.
// GL calls only; every GL state it changes is put back.
#pragma once

#include <cstdint>

namespace orvex {

struct OverlayColour {
  std::uint8_t red, green, blue;
};

// Draws text with its top-left corner at pixel (x, y), counted from the
// top-left corner of a width x height buffer; '\n' starts a new line, a
// character without a glyph shows as a box.
void DrawOverlayText(int width, int height, int x, int y, const OverlayColour& colour, const char* text);

// The hint of a view with nothing to show yet: cyan, its corner a tenth of
// the width and height in.
inline constexpr char kInstructionsHint[] = "Choose Instructions... from the Help menu.";
inline constexpr OverlayColour kHintColour{0, 255, 255};
inline constexpr float kHintCorner = 0.1f;
// The hint's colour packed as 0x00RRGGBB, as the Direct3D editions give it.
inline constexpr std::uint32_t kHintColourRGB =
    std::uint32_t(kHintColour.red) << 16 | std::uint32_t(kHintColour.green) << 8 | kHintColour.blue;

// The hint over the current GL viewport.
void DrawInstructionsHint();

}  // namespace orvex
