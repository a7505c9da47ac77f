#include "Base/Heap.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace Quillora {

namespace {

// The freed memory at the top of the heap it keeps rather than hand back.
constexpr int keptTop = 64 * 1024 * 1024;

// The heaps all threads share: four, however many threads the process runs. The library would
// give each new thread a heap of its own, up to eight per processor, and a thread's heap hands
// back its free top only past the trim threshold above, which is as large as such a heap can
// grow: each worker that once made a long note's page or indexed its text kept that burst's
// memory for as long as the process ran. Fewer put the window's thread on one heap with half the
// workers: a long note's page made on a worker then held the window's own allocations behind the
// heap's lock while the note's head was drawn, and a 100 KB note's first frame took a quarter
// longer than with four.
constexpr int sharedHeaps = 4;

} // namespace

void configureHeap()
{
#if defined(__GLIBC__)
    // Fixed values also stop the library from raising these limits on its own as it sees large
    // buffers freed, so the behaviour does not drift over the life of the process.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, keptTop);
    mallopt(M_ARENA_MAX, sharedHeaps);
#endif
}

void releaseFreedHeap()
{
#if defined(__GLIBC__)
    // The free top the heap keeps for the next burst stays; the freed pages between the blocks
    // still in use go back.
    malloc_trim(keptTop);
#endif
}

} // namespace Quillora
