/*
 * Stands in for five GL draw functions: each wrapper adds one to a shared counter, then forwards
 * its arguments unchanged to the next definition the dynamic linker finds.
 */
#include "tests/support/gl_draw_counter.h"

#include <GL/gl.h>
#include <dlfcn.h>

namespace {

// Nothing resets it, so one step's calls are the difference of two readings.
int theDrawCalls = 0;

// The library's own function of that name.
template <typename Function>
Function Next(const char* name) {
  // RTLD_NEXT skips the wrapper defined here, which would otherwise call itself without end.
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

namespace orvex::testing {
int GLDrawCalls() { return theDrawCalls; }
}  // namespace orvex::testing

extern "C" {

void glBegin(GLenum mode) {
  static const auto next = Next<void (*)(GLenum)>("glBegin");
  theDrawCalls++;
  next(mode);
}

void glDrawArrays(GLenum mode, GLint first, GLsizei count) {
  static const auto next = Next<void (*)(GLenum, GLint, GLsizei)>("glDrawArrays");
  theDrawCalls++;
  next(mode, first, count);
}

void glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
  static const auto next = Next<void (*)(GLenum, GLsizei, GLenum, const void*)>("glDrawElements");
  theDrawCalls++;
  next(mode, count, type, indices);
}

void glCallList(GLuint list) {
  static const auto next = Next<void (*)(GLuint)>("glCallList");
  theDrawCalls++;
  next(list);
}

// One call counts once whatever n is: n = 5 adds 1.
void glCallLists(GLsizei n, GLenum type, const void* lists) {
  static const auto next = Next<void (*)(GLsizei, GLenum, const void*)>("glCallLists");
  theDrawCalls++;
  next(n, type, lists);
}

}  // extern "C"
