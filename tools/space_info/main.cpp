// orvex-space-info FILE | --census NAME [--elements] [--times]: loads a
// space file, or a census manifold by name, as the programs do (LoadSpace:
// the reader picked by the name's last three characters, the OpenGL
// edition's readers, the Dirichlet domain built from the elements in double
// precision) and prints what it holds, one "key: value" a line: the facts
// the programs' Space Info... shows (space/space_facts.h).  A file error
// and the domain's boxes go to standard error through the console backend;
// while it loads, a terminal on standard error shows the phase and count.
// With --times it also prints how long each phase took and the peak memory.
// Exit status: 0 read, 1 file error or a name not in the census, 2 usage.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>

#include "command_line/command_line.h"
#include "files/census.h"
#include "platform/platform.h"
#include "space/census_load.h"
#include "space/dirichlet.h"
#include "space/load.h"
#include "space/readers.h"
#include "space/space_facts.h"

namespace {

// One line on a terminal, rewritten in place as a phase begins and at most
// every tenth of a second within it: the phase and its count.  Cleared when
// the load is over.
class TerminalProgress final : public orvex::LoadProgress {
 public:
  TerminalProgress() : shown_(::isatty(STDERR_FILENO) == 1) {}
  ~TerminalProgress() override {
    if (drawn_) std::fputs("\r\033[K", stderr);
  }
  bool Proceed(orvex::LoadPhase phase, std::int64_t count) override {
    const auto now = std::chrono::steady_clock::now();
    auto& began = began_[static_cast<int>(phase)];
    if (!began) began = now;
    if (!shown_) return true;
    if (drawn_ && phase == phase_ && now - last_ < std::chrono::milliseconds(100)) return true;
    last_ = now;
    phase_ = phase;
    drawn_ = true;
    static constexpr const char* kPhases[] = {"reading: %lld numbers", "listing elements: %lld",
                                              "building the domain: %lld elements cut"};
    std::fputs("\r\033[K", stderr);
    std::fprintf(stderr, kPhases[static_cast<int>(phase)], static_cast<long long>(count));
    std::fflush(stderr);
    return true;
  }

  // When each phase first reported (none for a phase never reached).
  std::optional<std::chrono::steady_clock::time_point> began_[3];

 private:
  bool shown_;
  bool drawn_ = false;
  std::chrono::steady_clock::time_point last_;
  orvex::LoadPhase phase_ = orvex::LoadPhase::Reading;
};

// Everything the tool prints about a loaded space (the facts the programs'
// Space Info... shows, then the elements when asked for); the domain's
// boxes go to standard error.
void PrintSpace(std::FILE* out, const orvex::LoadedSpace& loaded, const orvex::SpaceFacts& facts,
                bool listElements) {
  for (const orvex::LoadBox& box : loaded.notices) orvex::platform::MessageBox(box.text, box.caption);
  std::fputs(orvex::FormatSpaceFacts(facts).c_str(), out);
  if (!listElements) return;
  for (const orvex::Matrix44& m : loaded.data.elements) {
    // Adding zero prints the z reversal's negative zeros as plain zeros.
    for (int i = 0; i < 16; i++) std::fprintf(out, i ? " %.9g" : "%.9g", m.data()[i] + 0.0f);
    std::fputc('\n', out);
  }
}

const orvex::cli::Program kProgram{
    "orvex-space-info",
    "[OPTION]... FILE | --census NAME",
    "Reads a space file as the programs do and prints what it holds, one \"key: value\" a line.",
    {{"--census", "NAME", "read the census manifold NAME instead of a FILE, e.g. 'm003(-3,1)'"},
     {"--elements", "", "also list every group element, 16 numbers a line"},
     {"--times", "", "also print the seconds each phase took and the peak memory"}},
    "FILE is a generator file (name ending in \"gen\": a cutoff radius, then 4x4 generator\n"
    "matrices) or a matrix file (\"mat\": the group elements).  The sample spaces are\n"
    "installed in share/orvex/spaces beside the programs' bin folder.  NAME is the name of a\n"
    "manifold of the closed hyperbolic census, from the Weeks manifold m003(-3,1) to volume 6.45\n"
    "(11,048 in all; the Meyerhoff manifold is m003(-2,3)), read from share/orvex/census.\n"
    "Exit status: 0 read, 1 file error or a name not in the census, 2 usage.",
    0,
    1};

}  // namespace

int main(int argc, char** argv) {
  orvex::cli::Arguments arguments;
  if (const auto exit = orvex::cli::ParseCommandLine(kProgram, argc, argv, arguments)) return *exit;
  const std::optional<std::string> name = arguments.Value("--census");
  if (name.has_value() == !arguments.operands.empty()) {
    std::fprintf(stderr, "orvex-space-info: give a FILE or --census NAME\n%s\n",
                 orvex::cli::UsageLine(kProgram).c_str());
    return 2;
  }
  const orvex::CensusCatalogue* census = nullptr;
  const orvex::CensusManifold* manifold = nullptr;
  std::string path;
  if (name) {
    std::string error;
    census = orvex::TheCensus(error);
    if (!census) {
      std::fprintf(stderr, "orvex-space-info: %s\n", error.c_str());
      return 1;
    }
    manifold = census->Find(*name);
    if (!manifold) {
      std::fprintf(stderr, "orvex-space-info: %s\n", orvex::UnknownCensusNameText(*census, *name).c_str());
      return 1;
    }
  } else {
    path = arguments.operands.front();
    if (orvex::SpaceFileKindFromPath(path.c_str()) == orvex::SpaceFileKind::Unknown) {
      std::fprintf(stderr, "orvex-space-info: %s: the name must end in \"gen\" or \"mat\"\n%s\n",
                   path.c_str(), orvex::cli::UsageLine(kProgram).c_str());
      return 2;
    }
  }
  std::optional<std::chrono::steady_clock::time_point> began[3];
  const auto start = std::chrono::steady_clock::now();
  orvex::LoadResult result = [&] {
    TerminalProgress progress;
    orvex::LoadResult loaded =
        manifold ? orvex::LoadCensusManifold(*census, *manifold, orvex::kOpenGLReaders,
                                             orvex::BeamPrecision::Double, progress)
                 : orvex::LoadSpace(path, orvex::kOpenGLReaders, orvex::BeamPrecision::Double, progress);
    std::copy(std::begin(progress.began_), std::end(progress.began_), began);
    return loaded;
  }();
  const auto end = std::chrono::steady_clock::now();
  if (const orvex::LoadFailure* failure = std::get_if<orvex::LoadFailure>(&result)) {
    orvex::platform::MessageBox(failure->box.text, failure->box.caption);
    return 1;
  }
  const orvex::LoadedSpace& loaded = std::get<orvex::LoadedSpace>(result);
  PrintSpace(stdout, loaded, orvex::FactsOfSpace(loaded, path, manifold), arguments.Has("--elements"));
  if (arguments.Has("--times")) {
    // Each phase runs from its first report to the next phase's (the load's
    // end for the last).
    static constexpr const char* kNames[] = {"reading", "listing", "domain"};
    for (int phase = 0; phase < 3; phase++) {
      if (!began[phase]) continue;
      auto until = end;
      for (int later = phase + 1; later < 3; later++)
        if (began[later]) {
          until = *began[later];
          break;
        }
      std::fprintf(stdout, "time %s: %.3f s\n", kNames[phase],
                   std::chrono::duration<double>(until - (phase == 0 ? start : *began[phase])).count());
    }
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::fprintf(stdout, "peak memory: %.0f MiB\n", usage.ru_maxrss / 1024.0);
  }
  return 0;
}
