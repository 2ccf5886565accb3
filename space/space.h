// The current space of the complete editions: its elements, parities and
// Dirichlet domain (theGeometry itself lives with the matrix kernel), and
// the road from a chosen file to the installed space.  Owns theNumMatrices,
// theMatrices, theMatrixParities, theDirichletDomain and theViewerReset.
// The readers' form of the matrices and the beam precision come from
// theEdition.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "geometry/edition.h"
#include "geometry/matrix.h"
#include "space/dirichlet.h"
#include "space/readers.h"

namespace orvex {

extern int theNumMatrices;
extern std::vector<Matrix44> theMatrices;
extern std::vector<int> theMatrixParities;
extern std::unique_ptr<DirichletDomain> theDirichletDomain;

// Run by InstallSpace once the new elements are published: rebuilds the
// projections and puts the viewer back at the origin.  The complete shells
// set it (the space model does not know the viewer); null does nothing.
extern void (*theViewerReset)();

// The readers' part of theEdition.
ReaderEdition EditionReaders();

// Picks the reader by the path's last three characters ("gen" or "mat",
// case-sensitive) and installs what it hands back; any other name does
// nothing.  A failed read (the reader has shown its box) changes nothing.
void LoadSpaceFile(const char* path);
// Makes a freshly read space the current one: publishes the elements,
// parities and geometry, resets the viewer, replaces the domain and sets
// the title of platform::theMainWindow from the path.
void InstallSpace(SpaceData&& space, const char* path);
// The same with the domain already built from space's elements.
void InstallSpaceWithDomain(SpaceData&& space, std::unique_ptr<DirichletDomain> domain, const char* path);
// The domain of a space's elements, built from them as exactly as the
// reader gave them, its beam corners at beamPrecision.
std::unique_ptr<DirichletDomain> BuildDomain(const SpaceData& space, BeamPrecision beamPrecision);
// The window title for a space file: the name after the last '\' or '/'
// less its last four characters (empty when the name is shorter).
std::string SpaceTitleFromPath(const std::string& path);
// Frees the current space and returns theGeometry to Flat (at exit, and
// between tests).  theViewerReset stays.
void FreeSpace();

}  // namespace orvex
