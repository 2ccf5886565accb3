// The two space readers: the generator file (*.gen: a cutoff radius and
// generator matrices, enumerated out to the cutoff) and the matrix file
// (*.mat: the elements themselves).  They keep no state; a failure shows a
// "File Error" box and hands back nothing: the reader's sentence, then a
// line naming the file and, for a number that cannot be read, its line and
// the word it stands in ("Torus.gen, line 3: `O.5` is not a number").  They keep the numbers as
// exactly as the file gives them, enumerate in double precision and hand
// back the elements in both precisions; a generator or matrix that is not
// an isometry of its geometry is refused.
//
// Both read numbers one after another as the C library's scanf does (a sign
// or a second point may start the next number without white space), with a
// tokeniser of their own that takes decimal numbers alone: words such as
// "nan" or "inf" and hexadecimal forms are not numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "geometry/matrix.h"
#include "space/load_progress.h"

namespace orvex {

// The two ways the editions differ in reading a space.
struct ReaderEdition {
  // OpenGL editions: conjugate every matrix by diag(1, 1, -1, 1).
  bool conjugateZ = true;
  // Direct3D edition: sort the elements nearest first before the parities.
  bool sortNearestFirst = false;
};
inline constexpr ReaderEdition kOpenGLReaders{true, false};
inline constexpr ReaderEdition kDirect3DReaders{false, true};

// The one bound on a space's size: the memory its elements (and, once
// built, its domain's records) may take.  A file past it is reported like
// any other file error.  An element costs its matrix in both precisions and
// its parity, and while it is listed its share of the duplicate search's
// grid and of the list's growth.
inline constexpr std::int64_t kMemoryBudget = std::int64_t{2} << 30;
inline constexpr std::int64_t kBytesPerElement = 2 * sizeof(Matrix44d) + sizeof(Matrix44) + sizeof(int) + 40;
inline constexpr int kMaxElements = static_cast<int>(kMemoryBudget / kBytesPerElement);
inline constexpr int kMaxGenerators = 256;
struct ReaderLimits {
  int maxElements = kMaxElements;      // elements enumerated, or matrices listed
  int maxGenerators = kMaxGenerators;  // generators in a generator file
  int threads = 0;                     // the enumeration's; 0: the machine's cores, at most 16
};

// Raised (by value) by the enumeration, and caught by the readers, when the
// progress it reports to asks it to stop.
struct LoadCancelled {};

// What a successful read hands back; the caller owns it from then on.
struct SpaceData {
  std::vector<Matrix44> elements;  // the identity first for a generator file
  // The same elements in double precision, in the same order, as the file
  // and the enumeration give them; elements is this rounded (a matrix
  // file's entries are read in single precision as well, which gives the
  // rounded value but for decimals a hair from halfway between two floats).
  std::vector<Matrix44d> exactElements;
  std::vector<int> parities;  // 1 where the element reverses orientation
  GeometryKind geometry = Flat;
  std::optional<double> cutoff;  // a generator file's cutoff radius
  int Count() const { return static_cast<int>(elements.size()); }
};

std::optional<SpaceData> ReadGeneratorFile(const char* path, const ReaderEdition& edition = kOpenGLReaders,
                                           const ReaderLimits& limits = {});
std::optional<SpaceData> ReadMatrixFile(const char* path, const ReaderEdition& edition = kOpenGLReaders,
                                        const ReaderLimits& limits = {});

// Which reader a path calls for: its last three characters, "gen" or "mat"
// in any letter case.
enum class SpaceFileKind { Generator, Matrix, Unknown };
SpaceFileKind SpaceFileKindFromPath(const char* path);
// Reads a space file with the reader its name calls for; any other name
// reads nothing and shows nothing.
std::optional<SpaceData> ReadSpaceFile(const char* path, const ReaderEdition& edition = kOpenGLReaders);

// A read that shows no box: the space, or why there is none (cancelled
// through the progress, or the text of the "File Error" box the reporting
// readers show).
struct ReadFailure {
  bool cancelled = false;
  std::string message;
};
using ReadResult = std::variant<SpaceData, ReadFailure>;
// Reads a file of the given kind (not Unknown), reporting to progress as it
// reads and lists.  Safe to call on any thread.
ReadResult ReadSpace(const char* path, SpaceFileKind kind, const ReaderEdition& edition,
                     const ReaderLimits& limits, LoadProgress& progress);

// A generator file's text, held in memory, read as the file would be.
ReadResult ReadGeneratorText(std::string_view text, const ReaderEdition& edition, const ReaderLimits& limits,
                             LoadProgress& progress);

// 1 if every pair of corresponding entries differs by at most 0.001, else 0.
int MatricesAreClose(const Matrix44& a, const Matrix44& b);
int MatricesAreClose(const Matrix44d& a, const Matrix44d& b);

// The pieces of the generator reader, shared with tests and benchmarks.

// The geometry told by entry m[3][3] (of a generator, or of the matrix a
// matrix file takes it from), as the file gives it: below 1 spherical,
// exactly 1 flat, else hyperbolic.
GeometryKind GeometryOfEntry(double m33);
// How far m moves the origin (NaN for a spherical m[3][3] just past +-1).
double DistanceFromOrigin(const Matrix44d& m, GeometryKind geometry);
double DistanceFromOrigin(const Matrix44& m, GeometryKind geometry);
// The inverse the reader forms for a generator: the transpose (spherical),
// MatrixInverse (flat; in double precision the inverse of the linear part
// and the translation, column 3 taken as (0, 0, 0, 1)), J*transpose*J with
// J = diag(1, 1, 1, -1) (hyperbolic).  False for a singular flat generator.
bool GeneratorInverse(Matrix44& inverse, const Matrix44& generator, GeometryKind geometry);
bool GeneratorInverse(Matrix44d& inverse, const Matrix44d& generator, GeometryKind geometry);
// Whether m preserves the geometry's form: x.x' (spherical), x.x' - w w'
// (hyperbolic), the Euclidean distance and w = 1 (flat).  Each product of
// two rows may miss the form by kIsometryTolerance times the rows'
// lengths, which a file written in single precision, or by hand to six
// digits, stays well within.
inline constexpr double kIsometryTolerance = 1e-4;
bool IsIsometry(const Matrix44d& m, GeometryKind geometry);
// The group elements that move the origin by at most cutoff, breadth first
// from the identity through generators[0], generators[1], ... (generator i
// at 2i, its inverse at 2i+1), every product, distance and comparison in
// double precision.  A candidate with an entry that is not finite in
// single precision is no element; one within 0.001 of an element found
// earlier is dropped.  Raises a CException* past maxElements (its message
// estimates how many elements the cutoff holds and offers a cutoff that
// has been listed and found to fit with room for the domain), and
// LoadCancelled when progress asks to stop.  The work is shared by
// `threads` threads (0: the machine's cores, at most 16); the list is the
// same for any number.
std::vector<Matrix44d> EnumerateElements(const std::vector<Matrix44d>& generators, double cutoff,
                                         GeometryKind geometry, int maxElements = kMaxElements,
                                         LoadProgress* progress = nullptr, int threads = 0);
// The same for single-precision generators: widened, enumerated, and the
// elements rounded.
std::vector<Matrix44> EnumerateElements(const std::vector<Matrix44>& generators, double cutoff,
                                        GeometryKind geometry, int maxElements = kMaxElements);

// About how many elements lie within cutoff, from a list that holds every
// element out to some smaller radius (the elements an enumeration stopped
// at): the count near the origin scaled by the volume of the balls (0
// when the list tells nothing, its elements all near the origin).  Also
// the largest cutoff that would hold about `room` elements.
struct ElementEstimate {
  double elements = 0.0;
  double cutoffForRoom = 0.0;
};
ElementEstimate EstimateElements(const std::vector<Matrix44d>& found, double cutoff, GeometryKind geometry,
                                 double room);

}  // namespace orvex
