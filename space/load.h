// Loading a space off the window's thread: reading the file, listing the
// group's elements and building the Dirichlet domain, as one pure function
// of the path and the edition's reader and beam settings.  It touches no
// program-wide state and shows no box: it hands back a finished space, or
// the box a failure calls for.  The window's thread installs a finished
// space in one step (InstallLoadedSpace) and shows its notices then.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "geometry/edition.h"
#include "space/dirichlet.h"
#include "space/load_progress.h"
#include "space/readers.h"

namespace orvex {

// A space ready to install: the elements, the domain built from them (which
// may hold no polyhedron), the path it came from, and the boxes the domain's
// outcome calls for (a simply connected space, say), shown at installation.
struct LoadedSpace {
  SpaceData data;
  std::unique_ptr<DirichletDomain> domain;
  std::string path;
  std::vector<LoadBox> notices;
};

// What stopped a load: cancelled (no box), or the box to show.
struct LoadFailure {
  bool cancelled = false;
  LoadBox box;
};

using LoadResult = std::variant<LoadedSpace, LoadFailure>;

// Reads, lists and builds the space in path, on the calling thread, with
// the reader its name calls for; a name that calls for none gets
// UnknownSpaceFileBox.  The elements and the domain's records stay within
// kMemoryBudget; past it the reader's "File Error" box says how many
// elements the cutoff asks for.

LoadResult LoadSpace(const std::string& path, const ReaderEdition& readers, BeamPrecision beamPrecision,
                     LoadProgress& progress);

// The rest of a load once the reader has read: the domain built from what
// it read, or the box its failure calls for; path is the loaded space's.
LoadResult LoadReadSpace(ReadResult read, const std::string& path, BeamPrecision beamPrecision,
                         LoadProgress& progress);

// The "File Error" box for a path whose name calls for no reader.
LoadBox UnknownSpaceFileBox(const std::string& path);

// On the window's thread: makes a loaded space the current one in one step,
// as InstallSpace does, and then shows its notices.
void InstallLoadedSpace(LoadedSpace&& space);

// A load's threads each fill a pool of memory of their own, which the
// allocator would otherwise keep once the load is over: hundreds of MB
// after a refused load.  LimitMemoryPools, before the first load (it stays
// in force), has each pool give back its unused end as it is freed, beyond
// a megabyte; ReleaseFreeMemory, once a load has ended and what it made is
// gone (refused, cancelled, dropped, or the space it replaced), gives back
// the free memory inside the pools.  Both are safe on any thread, and cheap.
void LimitMemoryPools();
void ReleaseFreeMemory();
// How often ReleaseFreeMemory has run (for tests).
int FreeMemoryReleases();

}  // namespace orvex
