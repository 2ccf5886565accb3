// Any bytes as a texture file: the BMP reader must read or report, once,
// never crash, read out of bounds, hang or leak; read again with a small
// largest side (the reduction while reading, top-down or bottom-up), it
// must give the same answer and an image of at most that side.
#include <cstdint>

#include "files/bmp.h"
#include "platform/recording_backend.h"
#include "tests/fuzz/fuzz_input_file.h"

namespace {

// Touches the first and last byte: the block must be as large as the image
// says.
void CheckImage(const orvex::TextureImage& image) {
  if (image.width <= 0 || image.height <= 0 || (image.depth != 8 && image.depth != 24)) __builtin_trap();
  const std::size_t bytes = std::size_t(image.width) * image.height * (image.depth / 8);
  volatile std::uint8_t sink = image.pixels[0] ^ image.pixels[bytes - 1];
  (void)sink;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* path = orvex::fuzzing::WriteInputFile(data, size, ".bmp");
  orvex::platform::ScopedRecordingBackend backend;
  orvex::TextureImage image;
  orvex::ReadBMPFile(image, path);
  if ((image.pixels != nullptr) == !backend->boxes.empty() || backend->boxes.size() > 1) __builtin_trap();
  if (image.pixels) CheckImage(image);

  const int largest = size ? 1 + data[size - 1] % 8 : 1;
  orvex::TextureImage reduced;
  const bool read = orvex::DecodeBMPFile(reduced, path, largest) == orvex::BmpResult::Ok;
  if (read != (image.pixels != nullptr)) __builtin_trap();
  if (read) {
    CheckImage(reduced);
    if (reduced.width > largest || reduced.height > largest || reduced.depth != image.depth) __builtin_trap();
  }
  return 0;
}
