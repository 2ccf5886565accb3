/*
 * Keeps the edition in use as a pointer, not a copy.
 */
#include "geometry/edition.h"

namespace orvex {

const CoreEdition* theEdition = &kOpenGLEdition;

void UseEdition(const CoreEdition& edition) { theEdition = &edition; }

}  // namespace orvex
