// Where the program's data files are found.  Owns theStartDirectory, the
// working directory at start-up, which the complete shells store and the
// texture loaders return to.  No GL here.
#pragma once

#include <string>
#include <vector>

namespace orvex {

// NUL-terminated, at most 254 characters; empty when the start-up directory
// was longer than that.
extern char theStartDirectory[255];

// Stores the current working directory in theStartDirectory.
void SaveStartDirectory();

// Looks for a data file given by the program's relative path, with a
// backslash as separator ("Textures\EarthColor.bmp"), in this order: the
// start-up directory (or the working directory when none was stored), the
// executable's folder, its ../share/orvex, the build tree's data folder
// beside it, and the installed data folder.  Gives the first path that
// exists or, when none does, the first place looked (the path in the
// start-up directory, with '/' as separator).
std::string FindDataFile(const std::string& relativePath);

// Every place FindDataFile looks for relativePath, in order, up to the one
// where it is found (all of them when it is found nowhere).
std::vector<std::string> DataFilePlaces(const std::string& relativePath);

// The same lookup for a folder ("spaces"); empty when none exists.
std::string FindDataFolder(const std::string& relativePath);

// The files module back to its start-up state (for tests): no start-up
// directory, no texture failure shown (theTextureFailures).
void ResetFilesState();

}  // namespace orvex
