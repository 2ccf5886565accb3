// Finding group elements close to a matrix (MatricesAreClose: within 0.001
// in every entry) among millions: the grid that the enumeration files its
// elements in, the sieve that keeps the first of each run of close matrices
// across threads.  Owns no state beyond the objects it defines; used by the
// generator reader.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "geometry/matrix.h"
#include "space/parallel_chunks.h"
#include "space/readers.h"

namespace orvex {

// Finds, for a candidate, whether an element stored so far is within 0.001
// of it in every entry.  Each element sits in one cell of a grid over six
// of its entries (the image of the origin's x, y, z and three rotation
// entries, which between them follow every degree of freedom of an
// isometry, so that even a dense group spreads over many cells).  A close
// element's entries lie within 0.001 of the candidate's, so it sits in a
// cell that a box of half-width kMargin > 0.001 around the candidate
// touches; with cells wider than twice the margin that is one or two cells
// per entry.  Cells are found by hash; cells sharing a hash slot merely
// add candidates to the exact test.
class ElementGrid {
 public:
  static constexpr int kKeys = 6;

  explicit ElementGrid(const std::vector<Matrix44d>& elements) : elements_(elements) {}

  // A matrix's own cell and the cells a close element may sit in, worked
  // out once for the tests and the filing of one candidate.
  struct Cells {
    std::int64_t low[kKeys], high[kKeys];
    std::uint64_t own;  // the hash of its own cell
  };
  static Cells CellsOf(const Matrix44d& m) {
    Cells cells;
    std::int64_t own[kKeys];
    for (int k = 0; k < kKeys; k++) {
      const double v = Entry(m, k);
      cells.low[k] = CellOf(v - kMargin);
      cells.high[k] = CellOf(v + kMargin);
      own[k] = CellOf(v);
    }
    cells.own = Hash(own);
    return cells;
  }

  // Calls visit(hash) for every cell of the box until it returns true;
  // true if one did.
  template <typename Visit>
  static bool AnyBoxCell(const Cells& cells, Visit&& visit) {
    std::int64_t cell[kKeys];
    for (int k = 0; k < kKeys; k++) cell[k] = cells.low[k];
    for (;;) {
      if (visit(Hash(cell))) return true;
      int k = 0;
      while (k < kKeys && cell[k] == cells.high[k]) cell[k] = cells.low[k], k++;
      if (k == kKeys) return false;
      cell[k]++;
    }
  }

  bool HasCloseElement(const Matrix44d& m) const { return HasCloseElement(m, CellsOf(m)); }
  // The candidate's own cell first, where a close element almost always
  // sits.
  bool HasCloseElement(const Matrix44d& m, const Cells& cells) const {
    const auto inCell = [&](std::uint64_t hash) {
      for (int index = Head(hash); index >= 0; index = next_[index])
        if (MatricesAreClose(elements_[index], m)) return true;
      return false;
    };
    return inCell(cells.own) ||
           AnyBoxCell(cells, [&](std::uint64_t hash) { return hash != cells.own && inCell(hash); });
  }

  // Asks the memory for the slot of a matrix's own cell, and once that is
  // at hand for the first element filed there, where a close element
  // almost always sits.
  void Prefetch(const Cells& cells) const {
    const std::vector<Slot>& slots = shards_[ShardOf(cells.own)].slots;
    __builtin_prefetch(&slots[cells.own & (slots.size() - 1)]);
  }
  void PrefetchFirst(const Cells& cells) const {
    const int head = Head(cells.own);
    if (head >= 0) __builtin_prefetch(&elements_[head]);
  }

  // Files elements[index], the element just appended.
  void Add(int index) { Add(index, CellsOf(elements_[index]).own); }
  void Add(int index, std::uint64_t hash) {
    next_.push_back(-1);
    Insert(index, hash);
  }

  // Files the own.size() elements appended from elements[first] on, own[a]
  // the hash of the own cell of elements[first + a]: each thread the
  // elements of the shards it takes.
  void AddMany(std::size_t first, std::span<const std::uint64_t> own, int workers) {
    next_.resize(first + own.size(), -1);
    ForEachChunk(workers, kShards, [&](std::size_t shard) {
      for (std::size_t a = 0; a < own.size(); a++)
        if (ShardOf(own[a]) == shard) Insert(static_cast<int>(first + a), own[a]);
    });
  }

 private:
  static constexpr double kCell = 0.02;
  static constexpr double kMargin = 0.0011;
  // Shifts the cell walls off round values, where regular groups put their
  // entries (0, 1, the sides of a lattice).
  static constexpr double kOffset = 0.0012345;

  struct Slot {
    std::uint64_t hash = 0;
    int head = -1;
  };

  static double Entry(const Matrix44d& m, int k) {
    static constexpr int kRow[kKeys] = {3, 3, 3, 0, 0, 1};
    static constexpr int kColumn[kKeys] = {0, 1, 2, 1, 2, 2};
    return m[kRow[k]][kColumn[k]];
  }

  // floor((v + kOffset) / kCell), monotonic in v; huge values share the
  // outermost cells.
  static std::int64_t CellOf(double v) {
    constexpr double kBound = 4.0e18;
    const double q = std::clamp((v + kOffset) * (1.0 / kCell), -kBound, kBound);
    const std::int64_t t = static_cast<std::int64_t>(q);
    return t - (q < static_cast<double>(t));
  }

  static std::uint64_t Hash(const std::int64_t* cell) {
    std::uint64_t h = 0x9E3779B97F4A7C15ull;
    for (int k = 0; k < kKeys; k++) {
      h ^= static_cast<std::uint64_t>(cell[k]) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
      h *= 0xBF58476D1CE4E5B9ull;
      h ^= h >> 31;
    }
    return h;
  }

  // The table is split by the hash's top bits into shards that grow on
  // their own, so that threads can file elements in different shards at
  // once.  Within a shard a slot is found by the hash's low bits.
  static constexpr std::size_t kShards = 64;
  struct Shard {
    std::vector<Slot> slots = std::vector<Slot>(16);  // a power of two, at most half used
    std::size_t used = 0;
  };
  static std::size_t ShardOf(std::uint64_t hash) { return hash >> 58; }

  void Insert(int index, std::uint64_t hash) {
    Shard& shard = shards_[ShardOf(hash)];
    if (2 * (shard.used + 1) > shard.slots.size()) Grow(shard);
    Slot& slot = Find(shard.slots, hash);
    if (slot.head < 0) shard.used++;
    slot.hash = hash;
    next_[index] = slot.head;
    slot.head = index;
  }
  static Slot& Find(std::vector<Slot>& slots, std::uint64_t hash) {
    const std::size_t mask = slots.size() - 1;
    std::size_t i = hash & mask;
    while (slots[i].head >= 0 && slots[i].hash != hash) i = (i + 1) & mask;
    return slots[i];
  }
  int Head(std::uint64_t hash) const {
    const std::vector<Slot>& slots = shards_[ShardOf(hash)].slots;
    const std::size_t mask = slots.size() - 1;
    for (std::size_t i = hash & mask; slots[i].head >= 0; i = (i + 1) & mask)
      if (slots[i].hash == hash) return slots[i].head;
    return -1;
  }
  static void Grow(Shard& shard) {
    std::vector<Slot> old(2 * shard.slots.size());
    old.swap(shard.slots);
    for (const Slot& slot : old)
      if (slot.head >= 0) Find(shard.slots, slot.hash) = slot;
  }

  const std::vector<Matrix44d>& elements_;
  Shard shards_[kShards];
  std::vector<int> next_;  // next element in the same cell, or -1
};

// The indices, in order, of the matrices of a run that a walk keeps which
// keeps each one unless it is close to one it kept before it.  own[i] is
// the hash of matrix i's own grid cell (ElementGrid::CellsOf).  form(i, m)
// gives matrix i, and may be called more than once for it, from any
// thread.  Across threads, each matrix is filed in a table by its own cell
// and looks, in the cells its box touches, for an earlier matrix close to
// it; one pass in order then keeps a matrix that found none, drops one
// whose find was kept, and looks at every earlier close one for the rest
// (a find that was itself dropped, which takes matrices close to each
// other in a chain).  report() is asked on the calling thread after every
// kSieveChunk matrices of a pass whether to go on.
inline constexpr std::size_t kSieveChunk = 4096;

template <typename Form, typename Report, typename Stopped>
std::vector<std::uint32_t> SieveCloseMatrices(std::span<const std::uint64_t> own, Form&& form, int workers,
                                              Report&& report, Stopped stopped) {
  constexpr std::size_t kChunk = kSieveChunk;
  const std::size_t count = own.size();
  const std::size_t chunks = (count + kChunk - 1) / kChunk;
  std::vector<std::uint32_t> kept;

  // The table: entries (index, low half of the hash) bucket by bucket,
  // buckets by the hash's top bits, each in order of index.  First each
  // chunk's entries are counted by range of buckets (the top six bits),
  // then put range by range in order, then each range sorted into its
  // buckets.  The tables are left unset where they are made and first
  // written across threads, which also maps their fresh pages.
  constexpr std::size_t kRanges = 64;
  int bits = 6;
  while ((std::size_t{1} << bits) < count && bits < 31) bits++;
  const int shift = 64 - bits;
  struct Entry {
    std::uint32_t index, low;
  };
  auto byRange = std::make_unique_for_overwrite<Entry[]>(count);
  const std::vector<std::size_t> rangeStart = PartitionInOrder(
      workers, count, kChunk, kRanges, [&](std::size_t i) { return static_cast<std::size_t>(own[i] >> 58); },
      [&](std::size_t i, std::size_t position) {
        byRange[position] = {static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(own[i])};
      },
      report, stopped);
  // start[b] to start[b + 1]: bucket b's entries.
  const std::size_t buckets = std::size_t{1} << bits;
  auto start = std::make_unique_for_overwrite<std::uint32_t[]>(buckets + 1);
  start[0] = 0;
  auto table = std::make_unique_for_overwrite<Entry[]>(count);
  const std::size_t perRange = buckets / kRanges;
  ForEachChunk(workers, kRanges, [&](std::size_t r) {
    const std::size_t firstBucket = r * perRange;
    std::uint32_t* counts = &start[firstBucket + 1];
    std::fill(counts, counts + perRange, 0);
    for (std::size_t e = rangeStart[r]; e < rangeStart[r + 1]; e++)
      counts[(own[byRange[e].index] >> shift) - firstBucket]++;
    auto sum = static_cast<std::uint32_t>(rangeStart[r]);
    std::vector<std::uint32_t> fill(perRange);
    for (std::size_t b = 0; b < perRange; b++) fill[b] = sum, sum += counts[b], counts[b] = sum;
    for (std::size_t e = rangeStart[r]; e < rangeStart[r + 1]; e++)
      table[fill[(own[byRange[e].index] >> shift) - firstBucket]++] = byRange[e];
  });
  byRange.reset();

  // Calls visit(t) for each earlier matrix t in the cells of matrix i's box
  // whose own cell may be that cell, until it returns true.
  const auto anyEarlier = [&](std::size_t i, const Matrix44d& m, auto&& visit) {
    return ElementGrid::AnyBoxCell(ElementGrid::CellsOf(m), [&](std::uint64_t hash) {
      const std::size_t bucket = hash >> shift;
      for (std::uint32_t e = start[bucket]; e < start[bucket + 1] && table[e].index < i; e++)
        if (table[e].low == static_cast<std::uint32_t>(hash) && visit(table[e].index)) return true;
      return false;
    });
  };
  constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  auto found = std::make_unique_for_overwrite<std::uint32_t[]>(count);
  ForEachChunk(
      workers, chunks,
      [&](std::size_t k) {
        // A batch at a time, the memory asked for each matrix's bucket and
        // then for its entries before the first look.
        constexpr std::size_t kBatch = 32;
        Matrix44d m[kBatch], earlier;
        for (std::size_t i0 = k * kChunk, last = std::min(count, i0 + kChunk); i0 < last; i0 += kBatch) {
          const std::size_t size = std::min(kBatch, last - i0);
          for (std::size_t a = 0; a < size; a++) {
            form(i0 + a, m[a]);
            __builtin_prefetch(&start[own[i0 + a] >> shift]);
          }
          for (std::size_t a = 0; a < size; a++)
            __builtin_prefetch(table.get() + start[own[i0 + a] >> shift]);
          for (std::size_t a = 0; a < size; a++) {
            const std::size_t i = i0 + a;
            found[i] = kNone;
            anyEarlier(i, m[a], [&](std::uint32_t t) {
              form(t, earlier);
              if (!MatricesAreClose(earlier, m[a])) return false;
              found[i] = t;
              return true;
            });
          }
        }
      },
      report, stopped);

  std::vector<std::uint8_t> keeps(count, 1);
  for (std::size_t i = 0; i < count; i++) {
    if (found[i] != kNone) {
      if (keeps[found[i]]) {
        keeps[i] = 0;
      } else {
        Matrix44d m, earlier;
        form(i, m);
        if (anyEarlier(i, m, [&](std::uint32_t t) {
              if (!keeps[t]) return false;
              form(t, earlier);
              return MatricesAreClose(earlier, m) != 0;
            }))
          keeps[i] = 0;
      }
    }
    if (keeps[i]) kept.push_back(static_cast<std::uint32_t>(i));
    if ((i + 1) % kChunk == 0 && !report()) throw stopped;
  }
  return kept;
}

}  // namespace orvex
