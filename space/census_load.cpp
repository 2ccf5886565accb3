/*
 * Fetches a manifold's generator text from the catalogue, then sends it through the generator
 * reader and on to LoadReadSpace, stopping early with a failure box when there is no text.
 */
#include "space/census_load.h"

#include <utility>

namespace orvex {

std::string CensusSpacePath(const CensusManifold& manifold) { return manifold.name + ".gen"; }

LoadBox CensusFailureBox(std::string text) { return {std::move(text), "File Error"}; }

LoadResult LoadCensusManifold(const CensusCatalogue& census, const CensusManifold& manifold,
                              const ReaderEdition& readers, BeamPrecision beamPrecision,
                              LoadProgress& progress) {
  std::string error;
  const std::optional<std::string> text = census.GeneratorText(manifold, error);
  // Must come before *text below, since dereferencing an empty optional is undefined.
  if (!text) return LoadFailure{false, CensusFailureBox(error)};
  // The reader's result is passed on unexamined, so handling unreadable text falls to
  // LoadReadSpace.
  return LoadReadSpace(ReadGeneratorText(*text, readers, ReaderLimits{}, progress), CensusSpacePath(manifold),
                       beamPrecision, progress);
}

}  // namespace orvex
