#include "Base/Heap.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace Quillora {

void configureHeap()
{
#if defined(__GLIBC__)
    // Fixed values also stop the library from raising these limits on its own as it sees large
    // buffers freed, so the behaviour does not drift over the life of the process.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}

void releaseFreedHeap()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace Quillora
