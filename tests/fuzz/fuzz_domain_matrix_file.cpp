// Any bytes as a matrix file, through the reader into the Dirichlet domain:
// whatever elements the reader accepts, the domain is built or refused with
// a box, its records hold together, and carrying the viewer back into it
// neither crashes nor hangs.
#include <cstdint>

#include "tests/fuzz/fuzz_domain.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return orvex::fuzzing::FuzzDomainThrough(orvex::ReadMatrixFile, ".mat", data, size);
}
