#pragma once

namespace Quillora {

// Tunes the C library's heap for this process, once, before anything is allocated in earnest.
// Reading or writing a long note allocates and frees several megabytes at a time; left alone, the
// library hands the heap's freed top back to the system after each such burst (and maps every
// buffer past 128 KiB separately), so the next burst pays a page fault for every page again,
// which can cost more than the work itself. The heap keeps up to 64 MiB of freed memory instead,
// and buffers below 32 MiB come from it. The worker threads share one heap rather than each
// keeping one of its own. The benchmarks call it too, to measure what the
// application runs.
void configureHeap();

// Gives the system back the freed pages the heap holds between the blocks still in use, once a
// burst of work is over and nothing like it is under way (start-up, a long note opened and laid
// out): a resident process otherwise keeps the transient memory of that burst for as long as it
// runs. The free top kept for the next burst stays.
void releaseFreedHeap();

} // namespace Quillora
