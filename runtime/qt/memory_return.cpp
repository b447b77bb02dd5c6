#include "runtime/qt/memory_return.h"

// Any C library header defines __GLIBC__ on glibc; the test below needs one first.
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace rehearse {

namespace {
// The UI thread, the speech decoder, the background pool and one to spare: threads that
// allocate at once keep an arena each, the rest share.
[[maybe_unused]] constexpr int arenas = 4;
}  // namespace

void limitAllocatorArenas() {
#if defined(__GLIBC__)
  mallopt(M_ARENA_MAX, arenas);
#endif
}

void returnFreedMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace rehearse
