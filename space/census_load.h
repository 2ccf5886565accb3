// A census manifold (files/census.h) loaded as a generator file loads: its
// generator text read by the generator reader, its elements listed and its
// domain built, on whatever thread calls it, touching no program-wide state.
#pragma once

#include <string>

#include "files/census.h"
#include "geometry/edition.h"
#include "space/load.h"
#include "space/load_progress.h"
#include "space/readers.h"

namespace orvex {

// The path a loaded census manifold gives its space: the name as a generator
// file's ("m003(-3,1).gen"), so that the window's title is the name.
std::string CensusSpacePath(const CensusManifold& manifold);

// The "File Error" box of a census failure: a name that names no manifold
// (UnknownCensusNameText), or a census file that cannot be read.
LoadBox CensusFailureBox(std::string text);

// As LoadSpace, from the manifold's generator text.
LoadResult LoadCensusManifold(const CensusCatalogue& census, const CensusManifold& manifold,
                              const ReaderEdition& readers, BeamPrecision beamPrecision,
                              LoadProgress& progress);

}  // namespace orvex
