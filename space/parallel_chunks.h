// Work split into chunks that threads take in turn, for the loading's
// passes over millions of elements.  Owns no state.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace orvex {

// Runs work(state, k) for every chunk k < chunks on `workers` threads, the
// calling thread one of them, each taking the next chunk not yet taken;
// each thread makes its state (scratch space, say) once, by makeState().
// After each chunk the calling thread did, report() is asked whether to go
// on; false stops every thread at its next chunk and raises `stopped`.
// What a work raises stops the rest too and is raised again here, the first
// of them.
template <typename MakeState, typename Work, typename Report, typename Stopped>
void ForEachChunkWith(int workers, std::size_t chunks, MakeState&& makeState, Work&& work, Report&& report,
                      Stopped stopped) {
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};
  std::exception_ptr failure;
  std::mutex failureLock;
  auto fail = [&](std::exception_ptr raised) {
    stop = true;
    std::lock_guard<std::mutex> hold(failureLock);
    if (!failure) failure = raised;
  };
  auto run = [&](bool reporting) {
    try {
      auto state = makeState();
      for (std::size_t k; !stop.load(std::memory_order_relaxed) && (k = next++) < chunks;) {
        work(state, k);
        if (reporting && !report()) fail(std::make_exception_ptr(stopped));
      }
    } catch (...) {
      fail(std::current_exception());
    }
  };
  {
    std::vector<std::jthread> helpers;
    const std::size_t wanted = std::min<std::size_t>(chunks, static_cast<std::size_t>(std::max(workers, 1)));
    for (std::size_t t = 1; t < wanted; t++) helpers.emplace_back(run, false);
    run(true);
  }
  if (failure) std::rethrow_exception(failure);
}

// Runs work(k) for every chunk k < chunks, as ForEachChunkWith with no
// state.
template <typename Work, typename Report, typename Stopped>
void ForEachChunk(int workers, std::size_t chunks, Work&& work, Report&& report, Stopped stopped) {
  ForEachChunkWith(
      workers, chunks, [] { return 0; }, [&](int, std::size_t k) { work(k); }, report, stopped);
}

// The same with nothing to ask between chunks.
template <typename Work>
void ForEachChunk(int workers, std::size_t chunks, Work&& work) {
  struct NeverStopped {};
  ForEachChunk(
      workers, chunks, work, [] { return true; }, NeverStopped{});
}

// Runs work(i) for every i < count on `workers` threads, `chunk` indices at
// a time.
template <typename Work>
void ForEachIndex(int workers, std::size_t count, std::size_t chunk, Work&& work) {
  ForEachChunk(workers, (count + chunk - 1) / chunk, [&](std::size_t k) {
    for (std::size_t i = k * chunk, last = std::min(count, i + chunk); i < last; i++) work(i);
  });
}

// Puts the indices i < count in order of bucketOf(i) (each below buckets),
// a bucket's indices in their own order, across threads `chunk` indices at
// a time: place(i, position) is called once for each i with its position
// in that order.  Returns where each bucket's positions start, and where
// the last one's end.  report() and stopped as for ForEachChunk.
template <typename BucketOf, typename Place, typename Report, typename Stopped>
std::vector<std::size_t> PartitionInOrder(int workers, std::size_t count, std::size_t chunk,
                                          std::size_t buckets, BucketOf&& bucketOf, Place&& place,
                                          Report&& report, Stopped stopped) {
  const std::size_t chunks = (count + chunk - 1) / chunk;
  // Each chunk's count in each bucket, then where its first one goes.
  std::vector<std::size_t> at(chunks * buckets, 0);
  ForEachChunk(
      workers, chunks,
      [&](std::size_t k) {
        std::size_t* counts = &at[k * buckets];
        for (std::size_t i = k * chunk, last = std::min(count, i + chunk); i < last; i++)
          counts[bucketOf(i)]++;
      },
      report, stopped);
  std::vector<std::size_t> start(buckets + 1, 0);
  for (std::size_t t = 0, sum = 0; t < buckets; t++) {
    start[t] = sum;
    for (std::size_t k = 0; k < chunks; k++) {
      const std::size_t here = at[k * buckets + t];
      at[k * buckets + t] = sum;
      sum += here;
    }
    start[t + 1] = sum;
  }
  ForEachChunk(
      workers, chunks,
      [&](std::size_t k) {
        std::size_t* next = &at[k * buckets];
        for (std::size_t i = k * chunk, last = std::min(count, i + chunk); i < last; i++)
          place(i, next[bucketOf(i)]++);
      },
      report, stopped);
  return start;
}

// The threads a load's passes use: `asked`, or if 0 the number that the
// environment's ORVEX_LOAD_THREADS gives (1 to kMaxLoadThreads, for whoever
// wants cores kept free), or else the machine's cores, at most
// kMaxLoadThreads.
inline constexpr int kMaxLoadThreads = 16;
inline int LoadThreads(int asked) {
  if (asked > 0) return std::min(asked, kMaxLoadThreads);
  if (const char* given = std::getenv("ORVEX_LOAD_THREADS")) {
    char* end = nullptr;
    const long value = std::strtol(given, &end, 10);
    if (end != given && *end == '\0' && value >= 1 && value <= kMaxLoadThreads)
      return static_cast<int>(value);
  }
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(cores, 1, kMaxLoadThreads);
}

}  // namespace orvex
