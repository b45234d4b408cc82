#include "engine/platform/Allocator.h"

#include <cstdlib> // defines __GLIBC__ on the GNU C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace Engine::Platform {

void ReturnBigBlocksToTheSystem() {
#if defined(__GLIBC__)
    // A fixed threshold (glibc's default start, 128 KiB, doubled): setting it turns off the
    // raising. Blocks smaller than this are the many small ones a pool serves well.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    // A big free before this call may have raised the trim threshold with it: back to
    // twice the block threshold, so that freed space at the top of a pool goes back too.
    mallopt(M_TRIM_THRESHOLD, 512 * 1024);
#endif
}

} // namespace Engine::Platform
