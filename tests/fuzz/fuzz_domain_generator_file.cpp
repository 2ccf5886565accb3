// Any bytes as a generator file, through the enumeration into the Dirichlet
// domain: whatever group the reader enumerates, the domain is built or
// refused with a box, its records hold together, and carrying the viewer
// back into it neither crashes nor hangs.
#include <cstdint>

#include "tests/fuzz/fuzz_domain.h"
#include "tests/fuzz/fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* path = orvex::fuzzing::WriteInputFile(data, size, ".gen");
  std::optional<orvex::SpaceData> space;
  {
    orvex::platform::ScopedRecordingBackend backend;
    space = orvex::ReadGeneratorFile(path, orvex::kOpenGLReaders, {.maxElements = 2000});
  }
  if (space) orvex::fuzzing::CheckDomainOf(*space, data, size);
  return 0;
}
