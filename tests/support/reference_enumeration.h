// The plain enumeration of a group's elements that the generator reader's
// fast one must reproduce exactly: breadth first, in double precision,
// every candidate compared with every element from the head of the list.
// Shared by the reader tests and the enumeration benchmark.
#pragma once

#include <cmath>
#include <vector>

#include "geometry/matrix.h"
#include "space/readers.h"

namespace orvex::testing {

inline std::vector<Matrix44d> ReferenceEnumerateElements(const std::vector<Matrix44d>& generators,
                                                         double cutoff, GeometryKind geometry) {
  std::vector<Matrix44d> elements{WidenedMatrix(IdentityMatrix())};
  for (std::size_t i = 0; i < elements.size(); i++) {
    const Matrix44d node = elements[i];
    for (const Matrix44d& g : generators) {
      Matrix44d candidate;
      bool finite = true;
      for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++) {
          candidate[r][c] =
              g[r][0] * node[0][c] + g[r][1] * node[1][c] + g[r][2] * node[2][c] + g[r][3] * node[3][c];
          finite = finite && std::isfinite(static_cast<float>(candidate[r][c]));
        }
      if (!finite) continue;
      if (DistanceFromOrigin(candidate, geometry) > cutoff) continue;
      bool close = false;
      for (const Matrix44d& element : elements)
        if (MatricesAreClose(element, candidate)) {
          close = true;
          break;
        }
      if (!close) elements.push_back(candidate);
    }
  }
  return elements;
}

// The same for single-precision generators, the elements rounded.
inline std::vector<Matrix44> ReferenceEnumerateElements(const std::vector<Matrix44>& generators,
                                                        double cutoff, GeometryKind geometry) {
  std::vector<Matrix44d> exact;
  for (const Matrix44& g : generators) exact.push_back(WidenedMatrix(g));
  std::vector<Matrix44> elements;
  for (const Matrix44d& m : ReferenceEnumerateElements(exact, cutoff, geometry))
    elements.push_back(RoundedMatrix(m));
  return elements;
}

}  // namespace orvex::testing
