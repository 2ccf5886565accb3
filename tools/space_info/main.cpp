// orvex-space-info FILE [--elements] [--times]: loads a space file as the programs
// do (LoadSpace: the reader picked by the name's last three characters, the
// OpenGL edition's readers, the Dirichlet domain built from the elements in
// double precision) and prints what it holds, one "key: value" a line, with
// the shape of the domain ("domain:" polyhedron, simply connected,
// projective, too big, not a polyhedron or too many faces).  A file error
// and the domain's boxes go to standard error through the console backend;
// while it loads, a terminal on standard error shows the phase and count.
// With --times it also prints how long each phase took and the peak memory.
// Exit status: 0 read, 1 file error, 2 usage.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>

#include "command_line/command_line.h"
#include "platform/platform.h"
#include "space/dirichlet.h"
#include "space/load.h"
#include "space/readers.h"

namespace {

const char* GeometryName(orvex::GeometryKind geometry) {
  switch (geometry) {
    case orvex::Spherical:
      return "spherical";
    case orvex::Flat:
      return "flat";
    default:
      return "hyperbolic";
  }
}

const char* DomainOutcomeName(orvex::DomainOutcome outcome) {
  switch (outcome) {
    case orvex::DomainOutcome::Polyhedron:
      return "polyhedron";
    case orvex::DomainOutcome::SimplyConnected:
      return "simply connected";
    case orvex::DomainOutcome::Projective:
      return "projective";
    case orvex::DomainOutcome::NotPolyhedron:
      return "not a polyhedron";
    case orvex::DomainOutcome::TooManyFaces:
      return "too many faces";
    case orvex::DomainOutcome::Cancelled:
      return "cancelled";
    case orvex::DomainOutcome::TooBig:
      break;
  }
  return "too big";
}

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

// Everything the tool prints about a loaded space; the domain's boxes go to
// standard error.
void PrintSpace(std::FILE* out, const orvex::LoadedSpace& loaded, bool listElements) {
  const orvex::SpaceData& space = loaded.data;
  int reversing = 0;
  for (int parity : space.parities) reversing += parity;
  std::fprintf(out, "geometry: %s\n", GeometryName(space.geometry));
  std::fprintf(out, "elements: %d\n", space.Count());
  std::fprintf(out, "reversing: %d\n", reversing);
  for (const orvex::LoadBox& box : loaded.notices) orvex::platform::MessageBox(box.text, box.caption);

  const orvex::DomainSummary summary = loaded.domain->Summary();
  std::fprintf(out, "domain: %s\n", DomainOutcomeName(summary.outcome));
  if (summary.outcome == orvex::DomainOutcome::Polyhedron) {
    std::fprintf(out, "vertices: %d\n", summary.vertices);
    std::fprintf(out, "edges: %d\n", summary.edges);
    std::fprintf(out, "faces: %d\n", summary.faces);
    std::fprintf(out, "unmated faces: %d\n", summary.unmatedFaces);
  }
  if (!listElements) return;
  for (const orvex::Matrix44& m : space.elements) {
    // Adding zero prints the z reversal's negative zeros as plain zeros.
    for (int i = 0; i < 16; i++) std::fprintf(out, i ? " %.9g" : "%.9g", m.data()[i] + 0.0f);
    std::fputc('\n', out);
  }
}

const orvex::cli::Program kProgram{
    "orvex-space-info",
    "FILE [--elements]",
    "Reads a space file as the programs do and prints what it holds, one \"key: value\" a line.",
    {{"--elements", "", "also list every group element, 16 numbers a line"},
     {"--times", "", "also print the seconds each phase took and the peak memory"}},
    "FILE is a generator file (name ending in \"gen\": a cutoff radius, then 4x4 generator\n"
    "matrices) or a matrix file (\"mat\": the group elements).  The sample spaces are\n"
    "installed in share/orvex/spaces beside the programs' bin folder.\n"
    "Exit status: 0 read, 1 file error, 2 usage.",
    1,
    1};

}  // namespace

int main(int argc, char** argv) {
  orvex::cli::Arguments arguments;
  if (const auto exit = orvex::cli::ParseCommandLine(kProgram, argc, argv, arguments)) return *exit;
  const char* path = arguments.operands.front().c_str();
  if (orvex::SpaceFileKindFromPath(path) == orvex::SpaceFileKind::Unknown) {
    std::fprintf(stderr, "orvex-space-info: %s: the name must end in \"gen\" or \"mat\"\n%s\n", path,
                 orvex::cli::UsageLine(kProgram).c_str());
    return 2;
  }
  std::optional<std::chrono::steady_clock::time_point> began[3];
  const auto start = std::chrono::steady_clock::now();
  orvex::LoadResult result = [&] {
    TerminalProgress progress;
    orvex::LoadResult loaded =
        orvex::LoadSpace(path, orvex::kOpenGLReaders, orvex::BeamPrecision::Double, progress);
    std::copy(std::begin(progress.began_), std::end(progress.began_), began);
    return loaded;
  }();
  const auto end = std::chrono::steady_clock::now();
  if (const orvex::LoadFailure* failure = std::get_if<orvex::LoadFailure>(&result)) {
    orvex::platform::MessageBox(failure->box.text, failure->box.caption);
    return 1;
  }
  PrintSpace(stdout, std::get<orvex::LoadedSpace>(result), arguments.Has("--elements"));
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
