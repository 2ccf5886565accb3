#include "space/load.h"

#include <malloc.h>

#include <atomic>
#include <filesystem>
#include <utility>

#include "platform/platform.h"
#include "space/space.h"

namespace orvex {

std::unique_ptr<DirichletDomain> BuildDomain(const SpaceData& space, BeamPrecision beamPrecision) {
  // The domain is built from the elements as exactly as the reader gave
  // them, its beam corners at the edition's precision.
  if (space.exactElements.size() == space.elements.size())
    return std::make_unique<DirichletDomain>(space.Count(), space.exactElements.data(), space.geometry,
                                             beamPrecision);
  return std::make_unique<DirichletDomain>(space.Count(), space.elements.data(), space.geometry,
                                           beamPrecision);
}

LoadBox UnknownSpaceFileBox(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  return {"Can't open \"" + name +
              "\": a space file's name ends in \"gen\" (a generator file) or \"mat\" (a matrix file).",
          "File Error"};
}

LoadResult LoadSpace(const std::string& path, const ReaderEdition& readers, BeamPrecision beamPrecision,
                     LoadProgress& progress) {
  const SpaceFileKind kind = SpaceFileKindFromPath(path.c_str());
  if (kind == SpaceFileKind::Unknown) return LoadFailure{false, UnknownSpaceFileBox(path)};
  return LoadReadSpace(ReadSpace(path.c_str(), kind, readers, ReaderLimits{}, progress), path, beamPrecision,
                       progress);
}

LoadResult LoadReadSpace(ReadResult read, const std::string& path, BeamPrecision beamPrecision,
                         LoadProgress& progress) {
  if (const ReadFailure* failure = std::get_if<ReadFailure>(&read))
    return LoadFailure{failure->cancelled, {failure->cancelled ? "" : failure->message, "File Error"}};
  SpaceData& data = std::get<SpaceData>(read);

  // What the elements keep once listed leaves the rest of the budget to the
  // domain's records.
  const std::int64_t kept =
      static_cast<std::int64_t>(data.Count()) * (sizeof(Matrix44d) + sizeof(Matrix44) + sizeof(int));
  auto domain =
      std::make_unique<DirichletDomain>(data.Count(), data.exactElements.data(), data.geometry, beamPrecision,
                                        progress, std::max<std::int64_t>(kMemoryBudget - kept, 0));
  if (domain->Outcome() == DomainOutcome::Cancelled) return LoadFailure{true, {}};

  LoadedSpace loaded;
  if (std::optional<LoadBox> box = DomainBox(domain->Outcome())) loaded.notices.push_back(std::move(*box));
  // The exact elements have served the domain; the space keeps the rounded.
  data.exactElements = {};
  loaded.domain = std::move(domain);
  loaded.data = std::move(data);
  loaded.path = path;
  return loaded;
}

void InstallLoadedSpace(LoadedSpace&& space) {
  InstallSpaceWithDomain(std::move(space.data), std::move(space.domain), space.path.c_str());
  for (const LoadBox& box : space.notices) platform::MessageBox(box.text.c_str(), box.caption.c_str());
}

namespace {
std::atomic<int> theFreeMemoryReleases{0};
}  // namespace

void LimitMemoryPools() {
#ifdef __GLIBC__
  // Fixed, so that the allocator does not raise it as large blocks come and go.
  static const bool limited = mallopt(M_TRIM_THRESHOLD, 1 << 20) != 0;
  (void)limited;
#endif
}

void ReleaseFreeMemory() {
#ifdef __GLIBC__
  // Every pool, the threads' too, down to the pages inside free blocks.
  malloc_trim(0);
#endif
  theFreeMemoryReleases.fetch_add(1, std::memory_order_relaxed);
}

int FreeMemoryReleases() { return theFreeMemoryReleases.load(std::memory_order_relaxed); }

}  // namespace orvex
