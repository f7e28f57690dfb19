#pragma once

namespace qv {

// Sets the C library allocator's policy for this process; called first in main(), before any
// thread starts. The process runs dozens of threads (encoder, decoders, the software renderer's
// rasterisers), and by default each may get an allocator arena of its own that keeps the
// megabytes it once held; a few shared arenas keep far less at the same speed. Large
// blocks go back to the system when freed.
void configureMemoryAllocator();

// Gives the free memory the allocator keeps back to the system, wherever in its arenas it lies
// (it gives back only what lies at an arena's top by itself). Freed frames, images and decoder
// buffers leave holes between blocks still held; without this a process that opens and closes
// large working sets (editors, exports) keeps the holes of each, and its resident memory only
// grows. The free top of an arena other than the main one stays (up to the few megabytes
// configureMemoryAllocator() lets it keep). Takes some milliseconds per hundred megabytes,
// holding each arena meanwhile.
void releaseFreeMemory();
// The same on a worker, once the main thread's current turn is over: an owner that asks from its
// destructor has its members and children gone by then. Any thread.
void releaseFreeMemoryAfterThisTurn();

// While one lives (an export), the arenas keep more free memory at their tops: a frame loop
// frees and takes back whole frames at every step, and memory given back and taken again costs
// a page fault per 4 KB. The last to go puts the process's smaller keep back.
class LargeWorkingSet {
public:
    LargeWorkingSet();
    ~LargeWorkingSet();
    LargeWorkingSet(const LargeWorkingSet&) = delete;
    LargeWorkingSet& operator=(const LargeWorkingSet&) = delete;
};

} // namespace qv
