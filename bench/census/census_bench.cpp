// The census by name: reading the catalogue (the open dialog's first
// opening), the search the dialog runs at every key typed, the nearest
// names to an unknown one, a manifold's generators read back, and a
// manifold loaded by name (the Weeks manifold).
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

#include "files/census.h"
#include "space/census_load.h"

namespace {

const std::string kCensusFile = std::string(ORVEX_SOURCE_DIR) + "/data/census/closed_census.dat";

const orvex::CensusCatalogue& Census() {
  static const orvex::CensusCatalogue census = [] {
    std::string error;
    auto opened = orvex::CensusCatalogue::Open(kCensusFile, error);
    if (!opened) throw std::runtime_error(error);
    return std::move(*opened);
  }();
  return census;
}

void OpenCatalogue(benchmark::State& state) {
  for (auto _ : state) {
    std::string error;
    benchmark::DoNotOptimize(orvex::CensusCatalogue::Open(kCensusFile, error));
  }
}
BENCHMARK(OpenCatalogue)->Unit(benchmark::kMillisecond);

void Search(benchmark::State& state, const char* text) {
  for (auto _ : state) benchmark::DoNotOptimize(Census().Search(text));
}
BENCHMARK_CAPTURE(Search, everything, "")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Search, name, "m004(")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Search, volume, "2.02")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Search, homology, "Z/5")->Unit(benchmark::kMillisecond);

void NearestNames(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Census().NearestNames("m003(-3,2)"));
}
BENCHMARK(NearestNames)->Unit(benchmark::kMillisecond);

void GeneratorText(benchmark::State& state) {
  const orvex::CensusManifold& last = Census().Manifolds().back();
  for (auto _ : state) {
    std::string error;
    benchmark::DoNotOptimize(Census().GeneratorText(last, error));
  }
}
BENCHMARK(GeneratorText)->Unit(benchmark::kMillisecond);

void LoadWeeks(benchmark::State& state) {
  const orvex::CensusManifold& weeks = Census().Manifolds().front();
  for (auto _ : state) {
    orvex::NoLoadProgress progress;
    benchmark::DoNotOptimize(orvex::LoadCensusManifold(Census(), weeks, orvex::kOpenGLReaders,
                                                       orvex::BeamPrecision::Double, progress));
  }
}
BENCHMARK(LoadWeeks)->Unit(benchmark::kMillisecond);

}  // namespace
