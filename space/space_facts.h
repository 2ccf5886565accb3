// What a loaded space is, in a few facts: its name (a census manifold's) or
// its file, its geometry, whether it is orientable, its elements and the
// cutoff they lie within, its Dirichlet domain (vertices, edges and faces,
// and whether every face is mated), and for a census manifold its volume
// and first homology.  The one source of what View > Space Info... shows
// and what orvex-space-info prints.
#pragma once

#include <optional>
#include <string>

#include "files/census.h"
#include "geometry/matrix.h"
#include "space/dirichlet.h"
#include "space/load.h"

namespace orvex {

struct SpaceFacts {
  std::string name;  // a census manifold's name; empty for a file
  std::string file;  // the file's path; empty for a census manifold
  GeometryKind geometry = Flat;
  int elements = 0;
  int reversing = 0;             // elements that reverse orientation
  std::optional<double> cutoff;  // a generator file's (a census manifold's too)
  DomainSummary domain;
  std::optional<CensusManifold> census;
};

// The facts of a loaded space that came from the file at path, or (census
// not null) from that census manifold.
SpaceFacts FactsOfSpace(const LoadedSpace& space, const std::string& path, const CensusManifold* census);

// The facts one "key: value" a line, in this order: name or file,
// geometry, orientable, elements, reversing, cutoff (generator files),
// domain (polyhedron, simply connected, projective, too big, not a
// polyhedron, too many faces), then for a polyhedron its vertices, edges,
// faces and unmated faces, and for a census manifold its volume and
// homology.
std::string FormatSpaceFacts(const SpaceFacts& facts);

}  // namespace orvex
