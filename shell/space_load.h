// Opening a space in the complete editions without stopping the flight: the
// file is read, its elements listed and its domain built on a worker thread
// (LoadSpace), while the window's thread goes on flying and drawing the
// current space.  Past kProgressDelay a progress dialog shows the phase and
// a count, with Cancel.  Each frame looks at the load (PollSpaceLoad): a
// finished space is installed there, in one step; a failure's box is shown
// there, once the dialog is gone; Cancel drops the load, and the current
// space stays exactly as it was.  One load at a time: opening another file
// cancels the one running and drops whatever it gives.  A census manifold
// opens the same way (StartCensusLoad).  Once a load has ended and what it
// leaves is gone, the memory it freed goes back to the system
// (ReleaseFreeMemory), before any box.  Owns the running load, its worker
// and its dialog, and the title and facts of the space it last installed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "files/census.h"
#include "space/load.h"
#include "space/space_facts.h"

namespace orvex {

// How long a load runs before its progress dialog shows, in milliseconds.
inline constexpr std::uint32_t kProgressDelay = 500;

// Starts loading path on a worker.  A load already running is cancelled
// first and its result dropped.
void StartSpaceLoad(const std::string& path);
// The same for a census manifold of census (which outlives the load); the
// progress dialog and the title name the manifold.
void StartCensusLoad(const CensusCatalogue& census, const CensusManifold& manifold);
// On the window's thread, once a frame: shows, updates or closes the
// progress dialog, stops the load on Cancel, and ends a finished load.
void PollSpaceLoad();
// Cancels a running load and waits for its worker; nothing is installed
// and no box is shown (at exit).
void CancelSpaceLoad();
bool SpaceLoadRunning();

// The title of the space the last finished load installed (the file's name
// less its folder and extension); empty before any.
const std::string& LoadedSpaceTitle();
// The facts of the space the last finished load installed (View > Space
// Info...); none before any.
const std::optional<SpaceFacts>& LoadedSpaceFacts();

// The progress dialog's line for a phase and its count, e.g. "Listing the
// elements: 41,905 so far".
std::string ProgressText(LoadPhase phase, std::int64_t count);

// ---- For tests ----
// The work a load runs on its worker; empty: LoadSpace with the edition's
// readers and beam precision.  A census manifold's load is handed its
// name as a generator file's (CensusSpacePath).
using SpaceLoadWork = std::function<LoadResult(const std::string& path, LoadProgress& progress)>;
void SetSpaceLoadWork(SpaceLoadWork work);
// Blocks until the running load's work has returned (the next
// PollSpaceLoad then ends the load).  Returns at once when none runs.
void WaitForSpaceLoadWork();
// No load, no dialog, the real work, no title (joins a running worker).
void ResetSpaceLoadState();

}  // namespace orvex
