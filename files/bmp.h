// The program's own BMP reader: uncompressed bitmaps of 8 or 24 bits per
// pixel, stored bottom-up or top-down, turned into top-down rows, tightly
// packed, red-green-blue (24 bits) or one luminance byte per pixel (8 bits;
// the colour table is not used).  An image larger than the caller can use
// is reduced while it is read: each side by a whole factor, texels the
// means of their blocks across a row, and only the middle row of each
// block read, so that neither the full-size image nor more rows than the
// result has are ever held or read.  DecodeBMPFile says what went wrong
// and shows nothing, so that each edition words its own failure; ReadBMPFile is the OpenGL editions' reader,
// which reports every failure in a "Texture Failure" box naming the path.
// Only regular files are opened (a FIFO or a device would block or never
// end).  No GL here.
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

// Largest width or height the reader accepts (an image is read a row at a
// time, so this bounds one row, not the image).
inline constexpr int kLargestBmpSide = 65536;

// What DecodeBMPFile found.
enum class BmpResult {
  Ok,
  CannotOpen,   // missing, unreadable, or not a regular file
  Invalid,      // not a BMP file, or its headers do not fit its length
  Unsupported,  // a BMP file of a kind the reader does not handle
  NoMemory,
};

// Fills image from the file at path, reduced where needed to at most
// largestSide pixels across and down (each side divided by the smallest
// whole factor that fits); a data offset or pixel rows beyond the file's
// end make it Invalid.  On any failure leaves image.pixels null, its
// sizes 0, and says why.  Shows nothing; never throws.
BmpResult DecodeBMPFile(TextureImage& image, const char* path, int largestSide = kLargestBmpSide);
// The "Texture Failure" box for the file at path.
void ShowBMPFailure(const char* path);
// DecodeBMPFile, with every failure shown in the "Texture Failure" box.
void ReadBMPFile(TextureImage& image, const char* path, int largestSide = kLargestBmpSide);
// Frees the pixels, if any, and sets the pointer to null.
void FreeTextureImage(TextureImage& image);

}  // namespace orvex
