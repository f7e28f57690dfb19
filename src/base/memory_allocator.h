#pragma once

namespace qv {

// Sets the C library allocator's policy for this process; called first in main(), before any
// thread starts. The process runs dozens of threads (encoder, decoders, the software renderer's
// rasterisers), and by default each may get an allocator arena of its own that keeps the
// megabytes it once held; a few shared arenas keep far less at the same speed. Large
// blocks go back to the system when freed.
void configureMemoryAllocator();

} // namespace qv
