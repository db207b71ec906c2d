#include "engine/services/heap_trim.h"

// Any C library header defines __GLIBC__ for glibc; without one the check below is always false.
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace sky {

void TrimHeap() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace sky
