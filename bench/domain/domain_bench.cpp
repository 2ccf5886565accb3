// Building the Dirichlet domain as a load does: the binary icosahedral
// group (120 elements), a flat cube torus with a few thousand elements, the
// right-angled dodecahedron's reflections, and closed hyperbolic manifolds
// from the census from their double-precision elements (the Weeks manifold,
// a Dehn filling of 3,945 elements and 80 faces, a long one of 328,001
// elements and 240 faces, and one of 930,955 elements with a corner within
// the rounding of a bisector); the shipped
// samples' domains from their double-precision elements, each file read
// once outside the timing; and flat sets of the identity and N unit
// translations in random directions, every one a face without a mate, for
// the cost per face as the faces grow.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "platform/recording_backend.h"
#include "space/dirichlet.h"
#include "space/readers.h"
#include "tests/space_domain/groups.h"

namespace orvex {
namespace {

template <typename Element>
void BuildDomainOf(benchmark::State& state, const std::vector<Element>& elements, GeometryKind geometry) {
  platform::ScopedRecordingBackend backend;
  for (auto _ : state) {
    DirichletDomain domain(static_cast<int>(elements.size()), elements.data(), geometry);
    benchmark::DoNotOptimize(domain.Polyhedron());
  }
  state.counters["elements"] = static_cast<double>(elements.size());
}

void BM_DomainBinaryIcosahedral(benchmark::State& state) {
  static const std::vector<Matrix44> group = testing::BinaryIcosahedralGroup();
  BuildDomainOf(state, group, Spherical);
}
BENCHMARK(BM_DomainBinaryIcosahedral)->Unit(benchmark::kMillisecond);

void BM_DomainCubeTorus(benchmark::State& state) {
  static const std::vector<Matrix44> torus = testing::CubeTorus(2, 20);
  BuildDomainOf(state, torus, Flat);
}
BENCHMARK(BM_DomainCubeTorus)->Unit(benchmark::kMillisecond);

void BM_DomainRightAngledDodecahedron(benchmark::State& state) {
  static const std::vector<Matrix44> group = testing::RightAngledDodecahedronGroup(4.0);
  BuildDomainOf(state, group, Hyperbolic);
}
BENCHMARK(BM_DomainRightAngledDodecahedron)->Unit(benchmark::kMillisecond);

SpaceData ReadSpace(const char* relative) {
  platform::ScopedRecordingBackend backend;
  std::optional<SpaceData> space = ReadSpaceFile((std::string(ORVEX_SOURCE_DIR) + "/" + relative).c_str());
  return space ? std::move(*space) : SpaceData{};
}

void BM_DomainWeeksManifold(benchmark::State& state) {
  static const SpaceData space = ReadSpace("data/spaces/hyperbolic/census/m003_-3_1.gen");
  BuildDomainOf(state, space.exactElements, space.geometry);
}
BENCHMARK(BM_DomainWeeksManifold)->Unit(benchmark::kMillisecond);

void BM_DomainDehnFilling(benchmark::State& state) {
  static const SpaceData space = ReadSpace("tests/space_domain/census-hard/m003_-10_1.mat");
  BuildDomainOf(state, space.exactElements, space.geometry);
}
BENCHMARK(BM_DomainDehnFilling)->Unit(benchmark::kMillisecond);

// A long filling: 328,001 elements, 240 faces; the elements in order of
// distance, the scan ending at the first bisector beyond the polyhedron.
void BM_DomainLongFilling(benchmark::State& state) {
  static const SpaceData space = ReadSpace("tests/space_domain/fillings/m003_-30_1.gen");
  BuildDomainOf(state, space.exactElements, space.geometry);
}
BENCHMARK(BM_DomainLongFilling)->Unit(benchmark::kMillisecond);

// A filling of 930,955 elements and 72 faces with a corner 5.7e-11 beyond a
// bisector, within the double-precision on-plane bound: decided again from
// the planes of its faces.
void BM_DomainFillingWithACornerNearABisector(benchmark::State& state) {
  static const SpaceData space = ReadSpace("tests/space_domain/fillings/m004_25_21.gen");
  BuildDomainOf(state, space.exactElements, space.geometry);
}
BENCHMARK(BM_DomainFillingWithACornerNearABisector)->Unit(benchmark::kMillisecond);

// A sample read once, its domain built from the elements as the file gives
// them.
void BM_DomainOfSample(benchmark::State& state, const char* relative) {
  const SpaceData space = ReadSpace(relative);
  BuildDomainOf(state, space.exactElements, space.geometry);
}
BENCHMARK_CAPTURE(BM_DomainOfSample, PoincareDodecahedral,
                  "data/spaces/spherical/PoincareDodecahedralSpace.mat")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DomainOfSample, BinaryOctahedral, "data/spaces/spherical/BinaryOctahedralSpace.mat")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DomainOfSample, SeifertWeber, "data/spaces/hyperbolic/SeifertWeberSpace.gen")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DomainOfSample, CubeTorus, "data/spaces/flat/CubeTorus.gen")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DomainOfSample, HantzscheWendt, "data/spaces/flat/HantzscheWendtSpace.gen")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DomainOfSample, Weeks, "data/spaces/hyperbolic/census/m003_-3_1.gen")
    ->Unit(benchmark::kMillisecond);

// The identity and `faces` unit translations in random directions (as
// tests/space_domain/hostile/many_faces_2000.mat is made): each is a face,
// none the inverse of another.
std::vector<Matrix44d> ManyFaces(int faces) {
  std::mt19937_64 random(20270104);
  std::normal_distribution<double> normal;
  std::vector<Matrix44d> elements(faces + 1);
  for (Matrix44d& m : elements)
    for (int i = 0; i < 4; i++)
      for (int j = 0; j < 4; j++) m[i][j] = i == j ? 1.0 : 0.0;
  for (int f = 1; f <= faces; f++) {
    double x = normal(random), y = normal(random), z = normal(random);
    const double length = std::sqrt(x * x + y * y + z * z);
    elements[f][3][0] = x / length;
    elements[f][3][1] = y / length;
    elements[f][3][2] = z / length;
  }
  return elements;
}

void BM_DomainManyFaces(benchmark::State& state) {
  const std::vector<Matrix44d> elements = ManyFaces(static_cast<int>(state.range(0)));
  BuildDomainOf(state, elements, Flat);
  state.counters["faces"] = static_cast<double>(state.range(0));
  state.counters["per face"] =
      benchmark::Counter(static_cast<double>(state.range(0)),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DomainManyFaces)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
}  // namespace orvex
