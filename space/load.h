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
#include "space/readers.h"

namespace orvex {

enum class LoadPhase { Reading, Listing, Building };

// The worker's link to whoever waits for it.  Proceed is called now and then
// from the worker's thread (every few milliseconds of work at most) with the
// phase and a count in it (numbers read, elements listed, elements cut);
// false asks the work to stop as soon as it can.  It must be safe to call
// from any thread.
class LoadProgress {
 public:
  virtual ~LoadProgress() = default;
  virtual bool Proceed(LoadPhase phase, std::int64_t count) = 0;
};

// A progress that never stops the work and tells no one.
class NoLoadProgress final : public LoadProgress {
 public:
  bool Proceed(LoadPhase, std::int64_t) override { return true; }
};

// A message box to show on the window's thread.
struct LoadBox {
  std::string text;
  std::string caption;
};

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

// Reads, lists and builds the space in path, on the calling thread.
LoadResult LoadSpace(const std::string& path, const ReaderEdition& readers, BeamPrecision beamPrecision,
                     LoadProgress& progress);

// On the window's thread: makes a loaded space the current one in one step,
// as InstallSpace does, and then shows its notices.
void InstallLoadedSpace(LoadedSpace&& space);

}  // namespace orvex
