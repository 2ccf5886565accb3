// The generator reader's enumeration against the plain quadratic search it
// replaces, on the flat cube torus of side 2 out to 30 (about 14,000
// elements) and on the reflection group of the right-angled hyperbolic
// dodecahedron (a few thousand); a long Dehn filling, m003(-30,1) (328,001
// elements, 240 generators), on one thread and on the machine's cores; the
// time a hostile group takes to run into an element limit; and whole
// reads, file to elements, of every shipped sample space and of any space
// file named on the command line:
//   orvex-bench-enumerate [benchmark flags] [FILE.gen|FILE.mat ...]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "space/exception.h"
#include "space/readers.h"
#include "tests/support/reference_enumeration.h"
#include "tests/support/sample_groups.h"

namespace orvex {
namespace {

using namespace orvex::testing;

struct Group {
  std::vector<Matrix44> generators;
  double cutoff;
  GeometryKind geometry;
};

const Group& CubeTorus() {
  static const Group group{WithInverses(CubeTorusGenerators(2.0f), Flat), 30.0, Flat};
  return group;
}

const Group& Dodecahedron() {
  static const Group group{WithInverses(RightAngledDodecahedronGenerators(), Hyperbolic), 4.9, Hyperbolic};
  return group;
}

template <const Group& (*G)()>
void Fast(benchmark::State& state) {
  const Group& g = G();
  std::size_t count = 0;
  for (auto _ : state) count = EnumerateElements(g.generators, g.cutoff, g.geometry).size();
  state.counters["elements"] = static_cast<double>(count);
}

template <const Group& (*G)()>
void Reference(benchmark::State& state) {
  const Group& g = G();
  std::size_t count = 0;
  for (auto _ : state) count = ReferenceEnumerateElements(g.generators, g.cutoff, g.geometry).size();
  state.counters["elements"] = static_cast<double>(count);
}

// The filling's generators, each followed by its inverse, as the reader
// forms them (less the z reversal, which changes no count).
const std::vector<Matrix44d>& FillingGenerators() {
  static const std::vector<Matrix44d> generators = [] {
    std::ifstream in(ORVEX_SOURCE_DIR "/tests/space_domain/fillings/m003_-30_1.gen");
    double cutoff = 0.0;
    in >> cutoff;
    std::vector<Matrix44d> all;
    Matrix44d g;
    while (in >> g[0][0]) {
      for (int k = 1; k < 16; k++) in >> g[k / 4][k % 4];
      Matrix44d inverse;
      GeneratorInverse(inverse, g, Hyperbolic);
      all.push_back(g);
      all.push_back(inverse);
    }
    return all;
  }();
  return generators;
}

void Filling(benchmark::State& state) {
  std::size_t count = 0;
  for (auto _ : state)
    count = EnumerateElements(FillingGenerators(), 6.4756690515038624, Hyperbolic, kMaxElements, nullptr,
                              static_cast<int>(state.range(0)))
                .size();
  state.counters["elements"] = static_cast<double>(count);
}
BENCHMARK(Filling)->Name("Fast/m003(-30,1)/threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Two turns by one radian about different axes fix the origin and are
// dense in the turns: the enumeration runs until the element limit (here
// 250,000, the program's is far larger).
void DenseTurnsToTheLimit(benchmark::State& state) {
  Matrix44 a, b;
  MatrixRotation(a, 0, 1.0);
  MatrixRotation(b, 1, 1.0);
  const auto generators = WithInverses({a, b}, Flat);
  for (auto _ : state) {
    try {
      EnumerateElements(generators, 0.0, Flat, 250000);
    } catch (CException* raised) {
      std::unique_ptr<CException> owned(raised);
    }
  }
}

BENCHMARK(Fast<CubeTorus>)->Name("Fast/CubeTorus30")->Unit(benchmark::kMillisecond);
BENCHMARK(Reference<CubeTorus>)->Name("Reference/CubeTorus30")->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(Fast<Dodecahedron>)->Name("Fast/RightAngledDodecahedron")->Unit(benchmark::kMillisecond);
BENCHMARK(Reference<Dodecahedron>)
    ->Name("Reference/RightAngledDodecahedron")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(DenseTurnsToTheLimit)->Unit(benchmark::kMillisecond)->Iterations(2);

// A whole read as a load does it: the file read, the elements enumerated
// or listed, the parities.
void ReadSpace(benchmark::State& state, const std::string& path) {
  std::size_t count = 0;
  for (auto _ : state) {
    const auto space = ReadSpaceFile(path.c_str());
    count = space ? space->elements.size() : 0;
  }
  state.counters["elements"] = static_cast<double>(count);
}

void RegisterRead(const std::filesystem::path& path) {
  benchmark::RegisterBenchmark(("Read/" + path.filename().string()).c_str(), ReadSpace, path.string())
      ->Unit(benchmark::kMillisecond);
}

}  // namespace
}  // namespace orvex

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::vector<std::filesystem::path> samples;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(ORVEX_SOURCE_DIR "/data/spaces"))
    if (orvex::SpaceFileKindFromPath(entry.path().c_str()) != orvex::SpaceFileKind::Unknown)
      samples.push_back(entry.path());
  std::sort(samples.begin(), samples.end());
  for (const auto& path : samples) orvex::RegisterRead(path);
  for (int i = 1; i < argc; i++) orvex::RegisterRead(argv[i]);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
