// Every manifold of the closed census, loaded by name as the programs load
// it (the OpenGL edition's readers, the domain in double precision): its
// element count and its domain's vertices, edges and faces are the
// catalogue's, and every face has its mate.  Each CTest shard takes its
// share of the manifolds (GTEST_TOTAL_SHARDS).
#include <gtest/gtest.h>

#include <variant>

#include "files/census.h"
#include "space/census_load.h"

namespace orvex {
namespace {

const CensusCatalogue& Census() {
  static const CensusCatalogue census = [] {
    std::string error;
    std::optional<CensusCatalogue> opened =
        CensusCatalogue::Open(std::string(ORVEX_SOURCE_DIR) + "/data/census/closed_census.dat", error);
    if (!opened) throw std::runtime_error(error);
    return std::move(*opened);
  }();
  return census;
}

class EveryCensusManifold : public ::testing::TestWithParam<int> {};

// One test a block of manifolds, so that the shards share them evenly.
constexpr int kPerTest = 64;

TEST_P(EveryCensusManifold, HasTheCataloguesDomain) {
  const std::vector<CensusManifold>& all = Census().Manifolds();
  for (std::size_t i = std::size_t(GetParam()) * kPerTest;
       i < std::min(all.size(), std::size_t(GetParam() + 1) * kPerTest); i++) {
    const CensusManifold& m = all[i];
    ASSERT_EQ(Census().Find(m.name), &m);
    NoLoadProgress progress;
    const LoadResult result =
        LoadCensusManifold(Census(), m, kOpenGLReaders, BeamPrecision::Double, progress);
    ASSERT_TRUE(std::holds_alternative<LoadedSpace>(result))
        << m.name << ": " << std::get<LoadFailure>(result).box.text;
    const LoadedSpace& space = std::get<LoadedSpace>(result);
    const DomainSummary summary = space.domain->Summary();
    EXPECT_EQ(space.data.Count(), m.elements) << m.name;
    EXPECT_EQ(summary.outcome, DomainOutcome::Polyhedron) << m.name;
    EXPECT_EQ(summary.vertices, m.vertices) << m.name;
    EXPECT_EQ(summary.edges, m.edges) << m.name;
    EXPECT_EQ(summary.faces, m.faces) << m.name;
    EXPECT_EQ(summary.unmatedFaces, 0) << m.name;
    int reversing = 0;
    for (int parity : space.data.parities) reversing += parity;
    EXPECT_EQ(reversing > 0, !m.orientable) << m.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Blocks, EveryCensusManifold, ::testing::Range(0, (11048 + kPerTest - 1) / kPerTest));

}  // namespace
}  // namespace orvex
