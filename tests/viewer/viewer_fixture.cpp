/*
 * Measures how far a matrix is from an isometry by comparing the products of its rows with those
 * of an exact one.
 */
#include "tests/viewer/viewer_fixture.h"

#include <cmath>

namespace orvex::testing {

double IsometryDefect(const Matrix44& m, GeometryKind geometry) {
  double worst = 0;
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) {
      double sum = 0;
      for (int k = 0; k < 4; k++) {
        double a = m[i][k], b = m[j][k];
        if (geometry == Flat && k == 3 && (i < 3 || j < 3)) continue;
        if (geometry == Flat && k < 3 && (i == 3 || j == 3)) continue;
        double term = a * b;
        // The form is diag(1, 1, 1, -1), so the identity's row 3 gives -1, the value expected
        // below.
        if (geometry == Hyperbolic && k == 3) term = -term;
        sum += term;
      }
      double expected = i == j ? 1.0 : 0.0;
      if (geometry == Hyperbolic && i == 3 && j == 3) expected = -1.0;
      const double d = std::fabs(sum - expected);
      if (!(d <= worst)) worst = d;
    }
  return worst;
}

}  // namespace orvex::testing
