// Any bytes as a texture file: the BMP reader must read or report, once,
// never crash, read out of bounds, hang or leak.
#include <cstdint>

#include "files/bmp.h"
#include "platform/recording_backend.h"
#include "tests/fuzz/fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* path = orvex::fuzzing::WriteInputFile(data, size, ".bmp");
  orvex::platform::ScopedRecordingBackend backend;
  orvex::TextureImage image;
  orvex::ReadBMPFile(image, path);
  if ((image.pixels != nullptr) == !backend->boxes.empty() || backend->boxes.size() > 1) __builtin_trap();
  if (image.pixels) {
    if (image.width <= 0 || image.height <= 0 || (image.depth != 8 && image.depth != 24)) __builtin_trap();
    // Touch the first and last byte: the block must be as large as the image says.
    const std::size_t bytes = std::size_t(image.width) * image.height * (image.depth / 8);
    volatile std::uint8_t sink = image.pixels[0] ^ image.pixels[bytes - 1];
    (void)sink;
  }
  return 0;
}
