// The program's own BMP reader: uncompressed bottom-up bitmaps of 8 or 24
// bits per pixel, turned into top-down rows, tightly packed, red-green-blue
// (24 bits) or one luminance byte per pixel (8 bits; the colour table is not
// used).  Everything it cannot handle is reported in a "Texture Failure" box
// naming the path.  No GL here.
#pragma once

namespace orvex {

// What ReadBMPFile fills.  The pixels belong to the record: FreeTextureImage
// (or the destructor) frees them.
struct TextureImage {
  int width = 0;
  int height = 0;
  int depth = 0;                    // bits per pixel: 8 or 24 for a usable image
  unsigned char* pixels = nullptr;  // null when the file was not usable

  TextureImage() = default;
  ~TextureImage();
  TextureImage(const TextureImage&) = delete;
  TextureImage& operator=(const TextureImage&) = delete;
};

// Largest width or height the reader accepts.
inline constexpr int kMaxTextureDimension = 16384;

// Fills image from the file at path; on any failure leaves image.pixels null
// and shows the failure box.  Never throws.
void ReadBMPFile(TextureImage& image, const char* path);
// Frees the pixels, if any, and sets the pointer to null.
void FreeTextureImage(TextureImage& image);

}  // namespace orvex
