// Prints the X server's current cursor image: width, height, hot spot, and
// the counts of opaque and of opaque white pixels.  The end-to-end tests use
// it to see which cursor the pointer shows.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdio>

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "cursor_probe: no display\n");
    return 1;
  }
  XFixesCursorImage* image = XFixesGetCursorImage(display);
  if (!image) {
    std::fprintf(stderr, "cursor_probe: no cursor image\n");
    XCloseDisplay(display);
    return 1;
  }
  int opaque = 0, white = 0;
  for (int i = 0; i < image->width * image->height; ++i) {
    const unsigned long argb = image->pixels[i];
    if ((argb >> 24) & 0xFF) {
      ++opaque;
      if ((argb & 0xFFFFFF) == 0xFFFFFF) ++white;
    }
  }
  std::printf("%d %d %d %d %d %d\n", image->width, image->height, image->xhot, image->yhot, opaque, white);
  XFree(image);
  XCloseDisplay(display);
  return 0;
}
