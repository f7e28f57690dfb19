#pragma once

#include "platform/media/media_types.h"

#include <cstddef>
#include <cstring>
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

    // Adds buffers of `bytes` with every page already written, up to what the pool keeps, so
    // the first frames decoded into them do not wait for the system to hand out their memory.
    void prepare(size_t bytes) {
        std::vector<PixelBuffer> made;
        for (size_t i = freeCount(); i < m_kept; ++i) {
            PixelBuffer& pixels = made.emplace_back(bytes);
            std::memset(pixels.data(), 0, pixels.size());
        }
        std::lock_guard lock(m_mutex);
        for (PixelBuffer& pixels : made)
            if (m_free.size() < m_kept)
                m_free.push_back(std::move(pixels));
    }

    // The frame, shared; its buffer comes back to `pool` when the last holder lets it go.
    static std::shared_ptr<const VideoFrame> share(const std::shared_ptr<PixelBufferPool>& pool, VideoFrame frame) {
        return std::shared_ptr<const VideoFrame>(new VideoFrame(std::move(frame)), [pool](const VideoFrame* released) {
            pool->give(std::move(const_cast<VideoFrame*>(released)->pixels));
            delete released;
        });
    }

private:
    size_t freeCount() {
        std::lock_guard lock(m_mutex);
        return m_free.size();
    }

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
