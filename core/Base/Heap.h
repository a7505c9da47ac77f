#pragma once

namespace Quillora {

// Tunes the C library's heap for this process, once, before anything is allocated in earnest.
// Reading or writing a long note allocates and frees several megabytes at a time; left alone, the
// library hands the heap's freed top back to the system after each such burst (and maps every
// buffer past 128 KiB separately), so the next burst pays a page fault for every page again,
// which can cost more than the work itself. The heap keeps up to 64 MiB of freed memory instead,
// and buffers below 32 MiB come from it. The benchmarks call it too, to measure what the
// application runs.
void configureHeap();

} // namespace Quillora
