/*
 * The edition pointer is set before the projections are reset, because the reset reads it.
 */
#include "simple/edition.h"

#include "simple/projection.h"

namespace orvex {

const SimpleEdition* theSimpleEdition = &kOpenGLSimple;

void SetSimpleEdition(const SimpleEdition& edition) {
  theSimpleEdition = &edition;
  ResetSimpleProjections();
}

}  // namespace orvex
