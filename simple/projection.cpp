/*
 * Keeps the three projection matrices in step with the edition and the window's shape. A reset
 * brings back the square-window shape, which lasts until the next SetProjectionAspect.
 */
#include "simple/projection.h"

#include "simple/edition.h"

namespace orvex {

Matrix44 theSimpleProjections[3] = {kOpenGLSimple.projections[0], kOpenGLSimple.projections[1],
                                    kOpenGLSimple.projections[2]};

void SetProjectionAspect(int width, int height) {
  if (width <= 0 || height <= 0) return;
  // An 800 by 400 window gives 2, which doubles y.
  const float a = static_cast<float>(width) / static_cast<float>(height);
  theSimpleProjections[kWholeSpace][1][1] = a;
  theSimpleProjections[kFrontHemisphere][1][1] = a;
  theSimpleProjections[kBackHemisphere][1][1] = -a;
}

void ResetSimpleProjections() {
  for (int pass = 0; pass < 3; pass++) theSimpleProjections[pass] = theSimpleEdition->projections[pass];
}

}  // namespace orvex
