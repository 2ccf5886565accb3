// Any bytes as a generator file: the reader must report or read, never crash,
// hang or leak.  Odd-sized inputs go through the Direct3D edition's reader
// (no z reversal, nearest first), the others through the OpenGL one.
// Lower element and work limits than the program's keep each run short;
// the limits themselves are still reached and reported.
#include <cstdint>

#include "platform/recording_backend.h"
#include "space/readers.h"
#include "tests/fuzz/fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* path = orvex::fuzzing::WriteInputFile(data, size, ".gen");
  orvex::platform::ScopedRecordingBackend backend;
  const orvex::ReaderEdition& edition = size % 2 ? orvex::kDirect3DReaders : orvex::kOpenGLReaders;
  const auto space = orvex::ReadGeneratorFile(
      path, edition, {.maxElements = 2000});
  // A read either hands back a space or says why not, once.
  if (space.has_value() == !backend->boxes.empty()) __builtin_trap();
  if (space && (space->elements.empty() || space->parities.size() != space->elements.size() ||
                space->exactElements.size() != space->elements.size()))
    __builtin_trap();
  // The elements are the exact ones rounded.
  if (space)
    for (std::size_t i = 0; i < space->elements.size(); i++)
      for (int k = 0; k < 16; k++)
        if (space->elements[i].data()[k] != static_cast<float>(space->exactElements[i].m[k / 4][k % 4]))
          __builtin_trap();
  return 0;
}
