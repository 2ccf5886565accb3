// Work split into chunks that threads take in turn, for the loading's
// passes over millions of elements, and how many threads a load uses.
// Owns no state.
#pragma once

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <string>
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
// wants cores kept free; more is taken as kMaxLoadThreads), or else the
// cores the process may run on, at most kMaxLoadThreads.  A value of
// ORVEX_LOAD_THREADS that is not a whole number from 1 to kMaxLoadThreads
// is said once, on standard error.
inline constexpr int kMaxLoadThreads = 16;

// The cores the process may run on (its affinity), at least 1.
inline int UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(CPU_COUNT(&set), 1);
  return std::max(static_cast<int>(std::thread::hardware_concurrency()), 1);
}

// The threads ORVEX_LOAD_THREADS = given asks for on a process that may run
// on `cores` cores, and what is wrong with it (empty when nothing is).
struct ThreadSetting {
  int threads;
  std::string complaint;
};
inline ThreadSetting LoadThreadsSetting(const char* given, int cores) {
  const int usable = std::clamp(cores, 1, kMaxLoadThreads);
  if (!given) return {usable, {}};
  const std::string shown = std::string("ORVEX_LOAD_THREADS=") + given;
  char* end = nullptr;
  const long long value = std::strtoll(given, &end, 10);
  const bool number = end != given && *end == '\0';
  if (number && value >= 1 && value <= kMaxLoadThreads) return {static_cast<int>(value), {}};
  if (number && value > kMaxLoadThreads)
    return {kMaxLoadThreads, shown + " is more than " + std::to_string(kMaxLoadThreads) + "; a load uses " +
                                 std::to_string(kMaxLoadThreads) + " threads"};
  return {usable, shown + " is not a whole number from 1 to " + std::to_string(kMaxLoadThreads) +
                      "; a load uses the " + std::to_string(usable) + " cores the process may run on"};
}

inline int LoadThreads(int asked) {
  if (asked > 0) return std::min(asked, kMaxLoadThreads);
  const ThreadSetting setting = LoadThreadsSetting(std::getenv("ORVEX_LOAD_THREADS"), UsableCores());
  if (!setting.complaint.empty()) {
    static std::once_flag said;
    std::call_once(said, [&] { std::fprintf(stderr, "Orvex: %s\n", setting.complaint.c_str()); });
  }
  return setting.threads;
}

// The threads worth starting for `work` units of it, each thread given at
// least `grain` (starting and joining a thread costs as much as that much
// work): 1 for small passes, at most `workers`.
inline int WorkersFor(int workers, std::size_t work, std::size_t grain) {
  return static_cast<int>(std::clamp<std::size_t>(work / std::max<std::size_t>(grain, 1), 1,
                                                  static_cast<std::size_t>(std::max(workers, 1))));
}

}  // namespace orvex
