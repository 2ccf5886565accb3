/*
 * Holds the globals that describe the current space and replaces them together. A load passes from
 * the reader through BuildDomain to InstallSpaceWithDomain, which moves the new lists into the
 * globals. FreeSpace gives up the domain and the lists and sets the count back to zero.
 */
#include <optional>
#include <utility>

#include "platform/platform.h"
#include "space/space.h"

namespace orvex {

int theNumMatrices = 0;
std::vector<Matrix44> theMatrices;
std::vector<int> theMatrixParities;
std::unique_ptr<DirichletDomain> theDirichletDomain;
void (*theViewerReset)() = nullptr;

ReaderEdition EditionReaders() { return {theEdition->conjugateZ, theEdition->sortNearestFirst}; }

void LoadSpaceFile(const char* path) {
  if (std::optional<SpaceData> space = ReadSpaceFile(path, EditionReaders()))
    InstallSpace(std::move(*space), path);
}

void InstallSpace(SpaceData&& space, const char* path) {
  // Built before the call below, because that call moves the element and parity lists out of
  // space.
  std::unique_ptr<DirichletDomain> domain = BuildDomain(space, theEdition->beamPrecision);
  InstallSpaceWithDomain(std::move(space), std::move(domain), path);
}

void InstallSpaceWithDomain(SpaceData&& space, std::unique_ptr<DirichletDomain> domain, const char* path) {
  theMatrices.clear();
  theMatrixParities.clear();
  theNumMatrices = space.Count();
  theGeometry = space.geometry;
  theMatrices = std::move(space.elements);
  theMatrixParities = std::move(space.parities);

  // The hook sees the new elements and geometry, while theDirichletDomain still holds the previous
  // domain.
  if (theViewerReset) theViewerReset();

  theDirichletDomain = std::move(domain);

  if (platform::theMainWindow)
    platform::SetWindowText(platform::theMainWindow, SpaceTitleFromPath(path ? path : ""));
}

std::string SpaceTitleFromPath(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // "torus.gen" has 9 characters and keeps the first 5, "torus"; a name of exactly four, ".gen",
  // gives an empty title.
  return name.size() < 4 ? std::string() : name.substr(0, name.size() - 4);
}

void FreeSpace() {
  theDirichletDomain.reset();
  theMatrices.clear();
  theMatrixParities.clear();
  theNumMatrices = 0;
  theGeometry = Flat;
}

}  // namespace orvex
