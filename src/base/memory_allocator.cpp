#include "base/memory_allocator.h"

#include <malloc.h>

namespace qv {
namespace {

constexpr int allocatorArenas = 4;

} // namespace

void configureMemoryAllocator() {
    mallopt(M_ARENA_MAX, allocatorArenas);
}

} // namespace qv
