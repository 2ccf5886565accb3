// DrawDebugText's glyphs: the program's overlay text, in a D3DCOLOR.
#include "d3d/layer.h"
#include "render_gl/overlay_text.h"

namespace orvex::d3d::detail {

void DrawText(int width, int height, int x, int y, D3DCOLOR colour, const char* text) {
  DrawOverlayText(width, height, x, y,
                  {std::uint8_t(colour >> 16), std::uint8_t(colour >> 8), std::uint8_t(colour)}, text);
}

}  // namespace orvex::d3d::detail
