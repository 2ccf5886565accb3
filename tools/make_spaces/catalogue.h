// The library of sample spaces that ships in data/spaces: every space is
// computed here from its mathematics (lattices, screw motions, quaternion
// groups, the hyperbolic dodecahedra and Coxeter tetrahedra) and written as
// a generator file (a cutoff radius and the generators) or a matrix file
// (every element).  tools/make_spaces/main.cpp writes them; the test in
// tests/spaces checks the committed files against WriteSampleSpaces.
#pragma once

#include <string>
#include <vector>

#include "tools/make_spaces/space_math.h"

namespace orvex::spaces {

struct SampleSpace {
  std::string folder;  // "flat", "spherical" or "hyperbolic"
  std::string name;    // the base name, shown as the window title
  bool generatorFile = true;
  double cutoff = 0.0;  // generator files only
  std::vector<Mat4> matrices;

  // "folder/name.gen" or "folder/name.mat".
  std::string RelativePath() const;
  // The file's text: numbers with 9 significant digits, enough for the
  // readers' single precision.
  std::string Contents() const;
};

// Every sample space, in catalogue order.  Throws std::runtime_error when a
// construction fails its own checks (an edge cycle that does not close, a
// group of the wrong order).
std::vector<SampleSpace> MakeSampleSpaces();

// The census of closed hyperbolic manifolds is data, not mathematics of
// ours: its generator files, catalogue and README are copied as they are
// from tools/make_spaces/census to hyperbolic/census.
inline constexpr char kCensusFolder[] = "hyperbolic/census";
// The census files, by name, in name order.
std::vector<std::string> CensusFiles();

// Writes every sample space and the census under directory (creating the
// folders) and returns the relative paths written.
std::vector<std::string> WriteSampleSpaces(const std::string& directory);

// The number written for one entry (also used for the cutoff).
std::string FormatNumber(double x);

}  // namespace orvex::spaces
