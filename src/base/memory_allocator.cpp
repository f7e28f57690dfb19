#include "base/memory_allocator.h"

#include <malloc.h>

namespace qv {
namespace {

constexpr int allocatorArenas = 4;
// Blocks of a megabyte and more (pictures, mostly) are mapped on their own and given back when
// freed. By default the threshold rises to the size of the largest block freed, after which a
// freed picture stays resident in the arena wherever it lay.
constexpr int ownMappingBytes = 1 << 20;

} // namespace

void configureMemoryAllocator() {
    mallopt(M_ARENA_MAX, allocatorArenas);
    mallopt(M_MMAP_THRESHOLD, ownMappingBytes);
}

} // namespace qv
