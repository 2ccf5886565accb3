// The closed census of hyperbolic 3-manifolds, every one by its name: the
// catalogue (name, volume, first homology, the domain's counts) and each
// manifold's generators, read from the one compressed census file that
// ships with the programs (data/census/closed_census.dat), the search the
// open dialog filters with, the lookup by name with the nearest names for a
// name that is none (space/census_load.h loads a manifold as a generator
// file loads).  Owns the program's census, read once on first use
// (TheCensus); a catalogue is a value any thread may read.
//
// The census file, little-endian:
//   "ORVXCNS1", u32 manifolds, u32 manifolds a block,
//   u32 raw and u32 compressed size of the catalogue, the catalogue (zlib:
//   one line a manifold, in census order, tab-separated: name, "o" or "n"
//   (orientable or not), index in its census, volume, homology, vertices,
//   edges, faces, elements, generators),
//   u32 raw and u32 compressed size of each block, then the blocks (zlib:
//   each manifold of the block in turn, its cutoff and its generators' 16
//   entries as doubles, the block's bytes stored byte-plane by byte-plane:
//   every number's first byte, then every number's second byte, ...).
// A manifold's generator text is the file it was made from, byte for byte:
// each number written with 17 significant digits, a matrix's four rows a
// line each, a blank line after each matrix.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orvex {

struct CensusManifold {
  std::string name;  // "m003(-3,1)"
  bool orientable = true;
  int index = 0;         // in its census (orientable or not), from 0
  std::string volume;    // as the catalogue gives it, 10 decimals
  std::string homology;  // "Z/5 + Z/5"; "0" for a homology sphere
  int vertices = 0, edges = 0, faces = 0;
  int elements = 0;    // within the cutoff
  int generators = 0;  // in its generator text
};

// The census file's name in the data folder, as the data-file lookup takes it.
inline constexpr char kCensusDataFile[] = "census\\closed_census.dat";

// Texts longer than this are no census name and no search.
inline constexpr std::size_t kMaxCensusNameLength = 64;

class CensusCatalogue {
 public:
  // Reads the catalogue of the census file at path; the generators are read
  // from the file when asked for.  Nothing, with error set, when it cannot
  // be read or is damaged.
  static std::optional<CensusCatalogue> Open(const std::string& path, std::string& error);

  const std::vector<CensusManifold>& Manifolds() const { return manifolds_; }
  const std::string& Path() const { return path_; }

  // The manifold of that name, spaces and letter case aside
  // ("M003( -3, 1 )" is m003(-3,1)); null for any other text.
  const CensusManifold* Find(std::string_view name) const;
  // Up to count names nearest to a text that names no manifold (fewest
  // letters changed, then census order).
  std::vector<std::string> NearestNames(std::string_view name, std::size_t count = 3) const;
  // The manifolds a search lists, in census order (indices into
  // Manifolds()): spaces and letter case aside, those whose name holds the
  // text, whose volume begins with it (a number: "2.02") and whose first
  // homology is it or has it as whole summands ("Z/5" lists Z/5 and
  // Z/5 + Z/5, not Z/50).  An empty search lists them all.
  std::vector<int> Search(std::string_view text) const;

  // The manifold's generator text (see above); nothing, with error set,
  // when the census file cannot be read.  Safe on any thread.
  std::optional<std::string> GeneratorText(const CensusManifold& manifold, std::string& error) const;

 private:
  struct Block {
    std::uint64_t offset = 0;
    std::uint32_t raw = 0, compressed = 0;
  };
  std::string path_;
  std::uint32_t blockSize_ = 1;
  std::vector<CensusManifold> manifolds_;
  std::vector<Block> blocks_;
  // For the search: each name, volume and homology without spaces, lower case.
  std::vector<std::string> names_, volumes_, homologies_;
  std::unordered_map<std::string, int> byName_;  // the names so written
};

// The census of the program: the census file found as every data file is
// (kCensusDataFile), read once, on first use.  Null, with error set, when
// there is none or it cannot be read.  Call it on the window's thread (or
// before any other thread asks).
const CensusCatalogue* TheCensus(std::string& error);
// For tests: the census read from path from now on (empty: looked for
// again), and read afresh at the next use.
void UseCensusFile(std::string path);

// What a census name typed by a user says when it names no manifold: the
// name (made printable and cut short when it is long) and the nearest
// names.  E.g. "There is no census manifold \"m003(-3,2)\".  Nearest:
// m003(-3,1), m003(-2,3), m003(-4,3)."
std::string UnknownCensusNameText(const CensusCatalogue& census, std::string_view name);

}  // namespace orvex
