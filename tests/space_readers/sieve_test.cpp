// The sieve that keeps the first of each run of close matrices across
// threads: it keeps exactly what one walk in order keeps, also where
// matrices are close to each other in chains and where runs straddle the
// grid's cell walls, and it stops when asked; and the threads a load uses.
#include <gtest/gtest.h>
#include <sched.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "space/element_grid.h"
#include "space/parallel_chunks.h"

namespace orvex {
namespace {

struct Stop {};

// What the walk keeps: each matrix unless it is close to one kept before.
std::vector<std::uint8_t> WalkKeeps(const std::vector<Matrix44d>& matrices) {
  std::vector<Matrix44d> kept;
  ElementGrid grid(kept);
  std::vector<std::uint8_t> keeps;
  for (const Matrix44d& m : matrices) {
    const bool keep = !grid.HasCloseElement(m);
    keeps.push_back(keep);
    if (keep) {
      kept.push_back(m);
      grid.Add(static_cast<int>(kept.size()) - 1);
    }
  }
  return keeps;
}

Matrix44d Translation(double x, double y, double z) {
  Matrix44d m{};
  for (int i = 0; i < 4; i++) m[i][i] = 1.0;
  m[3][0] = x, m[3][1] = y, m[3][2] = z;
  return m;
}

// The hashes of the matrices' own grid cells, as the sieve takes them.
std::vector<std::uint64_t> OwnCells(const std::vector<Matrix44d>& matrices) {
  std::vector<std::uint64_t> own;
  for (const Matrix44d& m : matrices) own.push_back(ElementGrid::CellsOf(m).own);
  return own;
}

// Which matrices the sieve keeps, 1 for each kept.
std::vector<std::uint8_t> Sieved(const std::vector<Matrix44d>& matrices, int workers) {
  std::vector<std::uint8_t> keeps(matrices.size(), 0);
  for (std::uint32_t i : SieveCloseMatrices(
           OwnCells(matrices), [&](std::size_t i, Matrix44d&m) { m = matrices[i]; }, workers,
           [] { return true; }, Stop{}))
    keeps[i] = 1;
  return keeps;
}

TEST(SieveCloseMatrices, KeepsWhatTheWalkKeeps) {
  // Chains: 0 ~ 0.0008 ~ 0.0016, the ends 0.0016 apart; which are kept
  // depends on which comes first.
  const std::vector<std::pair<std::vector<double>, std::vector<std::uint8_t>>> chains = {
      {{0.0, 0.0008, 0.0016}, {1, 0, 1}},
      {{0.0008, 0.0, 0.0016}, {1, 0, 0}},
      {{0.0016, 0.0, 0.0008}, {1, 1, 0}},
  };
  for (const auto& [xs, keeps] : chains) {
    std::vector<Matrix44d> matrices;
    for (double x : xs) matrices.push_back(Translation(x, 0.5, 0.5));
    EXPECT_EQ(Sieved(matrices, 4), keeps);
  }

  // Tens of thousands of matrices in many chunks: points jittered about a
  // coarse lattice by up to 0.0015, so that runs of close matrices, chains
  // among them and runs across cell walls (every 0.02) are common.
  std::mt19937_64 random(7);
  std::uniform_int_distribution<int> site(0, 2999);
  std::uniform_real_distribution<double> jitter(-0.0015, 0.0015);
  std::vector<Matrix44d> matrices;
  for (int i = 0; i < 30000; i++) {
    const int s = site(random);
    matrices.push_back(Translation(0.01 * (s % 30) + jitter(random), 0.01 * (s / 30 % 10) + jitter(random),
                                   0.01 * (s / 300) + jitter(random)));
  }
  const std::vector<std::uint8_t> walk = WalkKeeps(matrices);
  int kept = 0, dropped = 0;
  for (std::uint8_t k : walk) (k ? kept : dropped)++;
  ASSERT_GT(kept, 3000);
  ASSERT_GT(dropped, 3000);
  for (int workers : {1, 3, 8}) EXPECT_EQ(Sieved(matrices, workers), walk) << workers << " threads";
}

TEST(SieveCloseMatrices, StopsWhenAskedAndPassesOnFailures) {
  std::vector<Matrix44d> matrices(20000, Translation(1, 2, 3));
  int asked = 0;
  EXPECT_THROW(SieveCloseMatrices(
                   OwnCells(matrices), [&](std::size_t i, Matrix44d& m) { m = matrices[i]; }, 4,
                   [&] { return ++asked < 3; }, Stop{}),
               Stop);
  EXPECT_EQ(asked, 3);

  EXPECT_THROW(ForEachChunk(
                   4, 100,
                   [](std::size_t k) {
                     if (k == 37) throw std::runtime_error("chunk 37");
                   },
                   [] { return true; }, Stop{}),
               std::runtime_error);
}

// ORVEX_LOAD_THREADS keeps a load to that many threads; more than 16 is
// taken as 16, and anything but a whole number leaves the cores the process
// may run on; either is said.  Without it a load uses those cores.
TEST(LoadThreads, TheEnvironmentMayKeepALoadToFewerThreads) {
  for (const auto& [text, threads, said] :
       std::vector<std::tuple<const char*, int, bool>>{{"1", 1, false},
                                                       {"3", 3, false},
                                                       {"16", 16, false},
                                                       {"17", 16, true},
                                                       {"1000", 16, true},
                                                       {"99999999999999999999", 16, true},
                                                       {"0", 3, true},
                                                       {"-2", 3, true},
                                                       {"2x", 3, true},
                                                       {"", 3, true},
                                                       {"many", 3, true}}) {
    const ThreadSetting setting = LoadThreadsSetting(text, 3);
    EXPECT_EQ(setting.threads, threads) << '"' << text << '"';
    EXPECT_EQ(!setting.complaint.empty(), said) << '"' << text << '"';
    if (said) {
      EXPECT_NE(setting.complaint.find(std::string("ORVEX_LOAD_THREADS=") + text), std::string::npos);
    }
  }
  EXPECT_EQ(LoadThreadsSetting(nullptr, 3).threads, 3);
  EXPECT_EQ(LoadThreadsSetting(nullptr, 40).threads, kMaxLoadThreads);
  EXPECT_TRUE(LoadThreadsSetting(nullptr, 40).complaint.empty());

  unsetenv("ORVEX_LOAD_THREADS");
  cpu_set_t set;
  ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
  EXPECT_EQ(LoadThreads(0), std::min(CPU_COUNT(&set), kMaxLoadThreads));
  EXPECT_EQ(LoadThreads(5), 5) << "asked for, whatever the environment says";
}

// A pass gets a thread for each grain of its work, one at least, at most
// the load's.
TEST(LoadThreads, SmallPassesRunOnOneThread) {
  EXPECT_EQ(WorkersFor(16, 0, 1000), 1);
  EXPECT_EQ(WorkersFor(16, 1999, 1000), 1);
  EXPECT_EQ(WorkersFor(16, 5000, 1000), 5);
  EXPECT_EQ(WorkersFor(16, 1 << 30, 1000), 16);
  EXPECT_EQ(WorkersFor(1, 1 << 30, 1000), 1);
}

}  // namespace
}  // namespace orvex
