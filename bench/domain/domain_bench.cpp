// Building the Dirichlet domain as a load does: the binary icosahedral
// group (120 elements) and a flat cube torus with a few thousand elements.
#include <benchmark/benchmark.h>

#include "platform/recording_backend.h"
#include "space/dirichlet.h"
#include "tests/space_domain/groups.h"

namespace orvex {
namespace {

void BuildDomainOf(benchmark::State& state, const std::vector<Matrix44>& elements, GeometryKind geometry) {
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

}  // namespace
}  // namespace orvex
