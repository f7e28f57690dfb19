#include "base/memory_allocator.h"

#include "base/main_thread.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <malloc.h>

#include <mutex>

namespace qv {
namespace {

constexpr int allocatorArenas = 4;
// Blocks of four megabytes and more (full-HD pictures) are mapped on their own and given back
// when freed. By default the threshold rises to the size of the largest block freed, after
// which a freed picture stays resident in the arena wherever it lay.
constexpr int ownMappingBytes = 4 << 20;
// Free memory at the top of an arena is given back, as it is freed, above this much. Fixing the
// threshold above leaves this at its small default (128 KB), at which the arenas shrank and grew
// again with every few frames, a page fault for every 4 KB. malloc_trim() reaches the top of the
// main arena only: the workers' arenas keep this much each for good, which at 32 MB left a
// session tens of megabytes more resident with every few editors closed.
constexpr int keptTopBytes = 4 << 20;
// The same while a large working set runs, which takes back what it frees at once.
constexpr int workingSetTopBytes = 32 << 20;

// Under AddressSanitizer its own allocator serves every block: glibc's arenas are never set up,
// and trimming them reads through null pointers.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool glibcAllocator = false;
#else
constexpr bool glibcAllocator = true;
#endif

std::mutex workingSetsMutex;
int workingSets = 0;

} // namespace

void configureMemoryAllocator() {
    if constexpr (!glibcAllocator)
        return;
    mallopt(M_ARENA_MAX, allocatorArenas);
    mallopt(M_MMAP_THRESHOLD, ownMappingBytes);
    mallopt(M_TRIM_THRESHOLD, keptTopBytes);
}

void releaseFreeMemory() {
    if constexpr (glibcAllocator)
        malloc_trim(0);
}

LargeWorkingSet::LargeWorkingSet() {
    const std::lock_guard lock(workingSetsMutex);
    if (workingSets++ == 0 && glibcAllocator)
        mallopt(M_TRIM_THRESHOLD, workingSetTopBytes);
}

LargeWorkingSet::~LargeWorkingSet() {
    const std::lock_guard lock(workingSetsMutex);
    if (--workingSets == 0 && glibcAllocator)
        mallopt(M_TRIM_THRESHOLD, keptTopBytes);
}

void releaseFreeMemoryAfterThisTurn() {
    // Without an event loop there is no later turn.
    if (!QCoreApplication::instance()) {
        releaseFreeMemory();
        return;
    }
    runOnMainThread([] { QThreadPool::globalInstance()->start(&releaseFreeMemory); });
}

} // namespace qv
