// orvex-make-spaces [DIRECTORY]: writes the sample spaces (default: the
// repository's data/spaces, as the make_spaces target does) and lists them.
#include <cstdio>
#include <exception>

#include "command_line/command_line.h"
#include "tools/make_spaces/catalogue.h"

namespace {

// ORVEX_SPACES_DIR has to be a string literal macro: the help text joins it to the literals beside
// it.
const orvex::cli::Program kProgram{
    "orvex-make-spaces",
    "[DIRECTORY]",
    "Writes the sample spaces (generator and matrix files) and lists them.",
    {},
    "DIRECTORY is where the files go, in folders by geometry; by default the source\n"
    "tree's data/spaces (" ORVEX_SPACES_DIR "), as the make_spaces target does.",
    0,
    1};

}  // namespace

int main(int argc, char** argv) {
  orvex::cli::Arguments arguments;
  // A value in the result ends the program with that exit status; an empty result lets it go on
  // with the parsed arguments.
  if (const auto exit = orvex::cli::ParseCommandLine(kProgram, argc, argv, arguments)) return *exit;
  // The pointer may refer to a string held by arguments, so the operands must stay unchanged until
  // the listing is done.
  const char* directory = arguments.operands.empty() ? ORVEX_SPACES_DIR : arguments.operands[0].c_str();
  try {
    for (const std::string& path : orvex::spaces::WriteSampleSpaces(directory))
      std::printf("%s/%s\n", directory, path.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orvex-make-spaces: %s\n", e.what());
    return 1;
  }
  return 0;
}
