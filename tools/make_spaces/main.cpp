// orvex-make-spaces [DIRECTORY]: writes the sample spaces (default: the
// repository's data/spaces, as the make_spaces target does) and lists them.
#include <cstdio>
#include <exception>

#include "tools/make_spaces/catalogue.h"

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fprintf(stderr, "usage: orvex-make-spaces [DIRECTORY]\n");
    return 2;
  }
  const char* directory = argc == 2 ? argv[1] : ORVEX_SPACES_DIR;
  try {
    for (const std::string& path : orvex::spaces::WriteSampleSpaces(directory))
      std::printf("%s/%s\n", directory, path.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orvex-make-spaces: %s\n", e.what());
    return 1;
  }
  return 0;
}
