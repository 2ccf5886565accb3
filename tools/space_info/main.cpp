// orvex-space-info FILE [--elements]: reads a space file as the program
// does (the reader picked by the name's last three characters, the OpenGL
// edition's readers) and prints what it holds, one "key: value" a line,
// with the shape of the Dirichlet domain built from the elements in double
// precision ("domain:" polyhedron, simply connected, projective, too big,
// not a polyhedron or too many faces).  A file error and the domain's boxes
// go to standard error through the console backend.
// Exit status: 0 read, 1 file error, 2 usage.
#include <cstdio>
#include <optional>

#include "command_line/command_line.h"
#include "space/dirichlet.h"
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

// Everything the tool prints about a space that was read.  The Dirichlet
// domain is built as a load builds it; its boxes go to standard error.
void PrintSpace(std::FILE* out, const orvex::SpaceData& space, bool listElements) {
  int reversing = 0;
  for (int parity : space.parities) reversing += parity;
  std::fprintf(out, "geometry: %s\n", GeometryName(space.geometry));
  std::fprintf(out, "elements: %d\n", space.Count());
  std::fprintf(out, "reversing: %d\n", reversing);

  // The domain is built from the elements as exactly as the reader gives
  // them.
  const orvex::DirichletDomain domain =
      space.exactElements.size() != space.elements.size()
          ? orvex::DirichletDomain(space.Count(), space.elements.data(), space.geometry)
          : orvex::DirichletDomain(space.Count(), space.exactElements.data(), space.geometry);
  const orvex::DomainSummary summary = domain.Summary();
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
    {{"--elements", "", "also list every group element, 16 numbers a line"}},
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
  const std::optional<orvex::SpaceData> space = orvex::ReadSpaceFile(path, orvex::kOpenGLReaders);
  if (!space) return 1;
  PrintSpace(stdout, *space, arguments.Has("--elements"));
  return 0;
}
