#include "space/load.h"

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

// First cut: the readers and the domain still show their own boxes, so a
// failed read comes back as cancelled (its box has been shown).
LoadResult LoadSpace(const std::string& path, const ReaderEdition& readers, BeamPrecision beamPrecision,
                     LoadProgress& progress) {
  if (!progress.Proceed(LoadPhase::Reading, 0)) return LoadFailure{true, {}};
  std::optional<SpaceData> data = ReadSpaceFile(path.c_str(), readers);
  if (!data) return LoadFailure{true, {}};
  if (!progress.Proceed(LoadPhase::Building, 0)) return LoadFailure{true, {}};
  LoadedSpace loaded;
  loaded.domain = BuildDomain(*data, beamPrecision);
  loaded.data = std::move(*data);
  loaded.path = path;
  return loaded;
}

void InstallLoadedSpace(LoadedSpace&& space) {
  InstallSpaceWithDomain(std::move(space.data), std::move(space.domain), space.path.c_str());
  for (const LoadBox& box : space.notices) platform::MessageBox(box.text.c_str(), box.caption.c_str());
}

}  // namespace orvex
