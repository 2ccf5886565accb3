// Any bytes as a matrix file: the reader must report or read, never crash,
// hang or leak.  Odd-sized inputs go through the Direct3D edition's reader
// (no z reversal, nearest first), the others through the OpenGL one.  A
// lower element limit than the program's keeps each run short; the limit
// itself is still reached and reported.
#include <cstdint>

#include "platform/recording_backend.h"
#include "space/readers.h"
#include "tests/fuzz/fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* path = orvex::fuzzing::WriteInputFile(data, size, ".mat");
  orvex::platform::ScopedRecordingBackend backend;
  const orvex::ReaderEdition& edition = size % 2 ? orvex::kDirect3DReaders : orvex::kOpenGLReaders;
  const auto space = orvex::ReadMatrixFile(path, edition, {.maxElements = 2000});
  // A read either hands back a space or says why not, once.
  if (space.has_value() == !backend->boxes.empty()) __builtin_trap();
  if (space && (space->elements.empty() || space->parities.size() != space->elements.size() ||
                space->exactElements.size() != space->elements.size()))
    __builtin_trap();
  return 0;
}
