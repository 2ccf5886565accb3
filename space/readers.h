// The two space readers: the generator file (*.gen: a cutoff radius and
// generator matrices, enumerated out to the cutoff) and the matrix file
// (*.mat: the elements themselves).  They keep no state; a failure shows a
// "File Error" box and hands back nothing.
#pragma once

#include <optional>
#include <vector>

#include "geometry/matrix.h"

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

// What a successful read hands back; the caller owns it from then on.
struct SpaceData {
  std::vector<Matrix44> elements;  // the identity first for a generator file
  std::vector<int> parities;       // 1 where the element reverses orientation
  GeometryKind geometry = Flat;
  int Count() const { return static_cast<int>(elements.size()); }
};

std::optional<SpaceData> ReadGeneratorFile(const char* path, const ReaderEdition& edition = kOpenGLReaders);
std::optional<SpaceData> ReadMatrixFile(const char* path, const ReaderEdition& edition = kOpenGLReaders);

int MatricesAreClose(const Matrix44& a, const Matrix44& b);

}  // namespace orvex
