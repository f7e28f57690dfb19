#pragma once

// Linked into a test executable, this replaces the global operator new and delete. While a
// GuardedAllocations lives, every block that operator new hands out (in any thread) ends at an
// inaccessible page, so a write past it, from an uninstrumented system library too, faults at
// once instead of corrupting the heap. The block's end is rounded up to 16 bytes, the alignment
// operator new guarantees: a size that is a multiple of 16 leaves no gap before the page.
// Other blocks come from malloc as usual.

namespace qv::test {

class GuardedAllocations {
public:
    GuardedAllocations();
    ~GuardedAllocations();
    GuardedAllocations(const GuardedAllocations&) = delete;
    GuardedAllocations& operator=(const GuardedAllocations&) = delete;
};

// Whether `block` came from the guarded allocator.
bool isGuarded(const void* block);

} // namespace qv::test
