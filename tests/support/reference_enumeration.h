// The plain enumeration of a group's elements that the generator reader's
// fast one must reproduce exactly: breadth first, every candidate compared
// with every element from the head of the list.  Shared by the reader tests
// and the enumeration benchmark.
#pragma once

#include <vector>

#include "geometry/matrix.h"
#include "space/readers.h"

namespace orvex::testing {

inline std::vector<Matrix44> ReferenceEnumerateElements(const std::vector<Matrix44>& generators,
                                                        double cutoff, GeometryKind geometry) {
  std::vector<Matrix44> elements{IdentityMatrix()};
  for (std::size_t i = 0; i < elements.size(); i++) {
    const Matrix44 node = elements[i];
    for (const Matrix44& g : generators) {
      Matrix44 candidate;
      MatrixProduct(candidate, g, node);
      if (!MatrixIsFinite(candidate)) continue;
      if (DistanceFromOrigin(candidate, geometry) > cutoff) continue;
      bool close = false;
      for (const Matrix44& element : elements)
        if (MatricesAreClose(element, candidate)) {
          close = true;
          break;
        }
      if (!close) elements.push_back(candidate);
    }
  }
  return elements;
}

}  // namespace orvex::testing
