#include "platform/media/guarded_allocation.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace qv::test {
namespace {

// Address space only: the arena stays inaccessible except for the blocks handed out, and a
// region is never handed out twice, so a late write through a freed block faults as well.
constexpr size_t arenaBytes = size_t(4) << 30;
constexpr size_t blockAlignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

// Sits right before each guarded block: the region to give back when it is freed.
struct RegionHeader {
    uint8_t* region;
    size_t bytes;
};
static_assert(sizeof(RegionHeader) % blockAlignment == 0);

std::atomic<size_t> arenaUsed{0};
std::atomic<int> guardScopes{0};

uint8_t* arena() {
    static uint8_t* const begin = [] {
        void* area = mmap(nullptr, arenaBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (area == MAP_FAILED) {
            std::fputs("guarded_allocation: cannot reserve the arena\n", stderr);
            std::abort();
        }
        return static_cast<uint8_t*>(area);
    }();
    return begin;
}

size_t roundUp(size_t value, size_t step) {
    return (value + step - 1) / step * step;
}

void* allocateGuarded(size_t size) {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const size_t blockBytes = roundUp(size, blockAlignment);
    const size_t regionBytes = roundUp(blockBytes + sizeof(RegionHeader), page);
    // The page after each region is never made accessible.
    const size_t offset = arenaUsed.fetch_add(regionBytes + page);
    if (offset + regionBytes + page > arenaBytes) {
        std::fputs("guarded_allocation: the arena is used up\n", stderr);
        std::abort();
    }
    uint8_t* region = arena() + offset;
    if (mprotect(region, regionBytes, PROT_READ | PROT_WRITE) != 0)
        throw std::bad_alloc();
    uint8_t* block = region + regionBytes - blockBytes;
    const RegionHeader header{region, regionBytes};
    std::memcpy(block - sizeof header, &header, sizeof header);
    return block;
}

void releaseGuarded(void* block) {
    RegionHeader header;
    std::memcpy(&header, static_cast<uint8_t*>(block) - sizeof header, sizeof header);
    madvise(header.region, header.bytes, MADV_DONTNEED);
    mprotect(header.region, header.bytes, PROT_NONE);
}

} // namespace

GuardedAllocations::GuardedAllocations() {
    ++guardScopes;
}

GuardedAllocations::~GuardedAllocations() {
    --guardScopes;
}

bool isGuarded(const void* block) {
    const auto* byte = static_cast<const uint8_t*>(block);
    return byte >= arena() && byte < arena() + arenaBytes;
}

} // namespace qv::test

// The array, nothrow and sized forms of the standard library call these.
void* operator new(size_t size) {
    if (qv::test::guardScopes.load(std::memory_order_relaxed) > 0)
        return qv::test::allocateGuarded(size);
    if (void* block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept {
    if (!block)
        return;
    if (qv::test::isGuarded(block))
        qv::test::releaseGuarded(block);
    else
        std::free(block);
}

void operator delete(void* block, size_t) noexcept {
    operator delete(block);
}
