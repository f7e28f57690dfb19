#pragma once

#include "platform/media/media_types.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace qv {

// The pixel buffers of decoded frames that every holder has let go of (on any thread), for the
// next frames to be decoded into. A full-HD frame is megabytes: a new allocation for each costs a
// page fault per 4 KB when first written, and, freed on another thread, leaves the allocator's
// per-thread arenas holding many of them. The pool outlives its owner while frames are out.
class PixelBufferPool {
public:
    explicit PixelBufferPool(size_t kept) : m_kept(kept) {}

    // A released buffer to decode into, or an empty one.
    PixelBuffer take() {
        std::lock_guard lock(m_mutex);
        if (m_free.empty())
            return {};
        PixelBuffer pixels = std::move(m_free.back());
        m_free.pop_back();
        return pixels;
    }

    // The frame, shared; its buffer comes back to `pool` when the last holder lets it go.
    static std::shared_ptr<const VideoFrame> share(const std::shared_ptr<PixelBufferPool>& pool, VideoFrame frame) {
        return std::shared_ptr<const VideoFrame>(new VideoFrame(std::move(frame)), [pool](const VideoFrame* released) {
            pool->give(std::move(const_cast<VideoFrame*>(released)->pixels));
            delete released;
        });
    }

private:
    void give(PixelBuffer pixels) {
        std::lock_guard lock(m_mutex);
        if (m_free.size() < m_kept)
            m_free.push_back(std::move(pixels));
    }

    const size_t m_kept;
    std::mutex m_mutex;
    std::vector<PixelBuffer> m_free;
};

} // namespace qv
