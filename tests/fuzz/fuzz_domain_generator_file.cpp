// Any bytes as a generator file, through the enumeration into the Dirichlet
// domain: whatever group the reader enumerates, the domain is built or
// refused with a box, its records hold together, and carrying the viewer
// back into it neither crashes nor hangs.
#include <cstdint>

#include "tests/fuzz/fuzz_domain.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return orvex::fuzzing::FuzzDomainThrough(orvex::ReadGeneratorFile, ".gen", data, size);
}
