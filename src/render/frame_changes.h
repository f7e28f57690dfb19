#pragma once

#include <QRegion>
#include <QSize>
#include <QtGlobal>

#include <array>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace qv {

// Where a picture differs from the picture before it: in every band of `bandHeight` rows, the
// columns from the first to the last changed pixel. Coarse on purpose: a few rectangles a frame
// keep the redraw to a few draws.
struct FrameChange {
    static constexpr int bandHeight = 64;

    struct Span {
        int left = 0;
        int right = 0;  // past the last changed column; equal to left: the band is unchanged

        bool isEmpty() const { return left >= right; }
    };

    QSize size;
    std::vector<Span> bands;  // top band first

    bool isEmpty() const;
    // The changed pixels' rectangles, first row at the top.
    QRegion region() const;
    // Widens each band to hold the other's changes too (same size).
    void unite(const FrameChange& other);

    // Compares two pictures of `size` with four bytes a pixel (padding past each row ignored).
    static FrameChange between(const uchar* before, qsizetype beforeStride, const uchar* after, qsizetype afterStride,
                               QSize size);

    // The planes of a 4:2:0 picture: Y, then U and V of half its size (rounded up).
    struct Planes {
        std::array<const uchar*, 3> data{};
        std::array<qsizetype, 3> strides{};
    };
    // Compares two 4:2:0 pictures of `size`: a pixel changed where its Y or its U or V did.
    static FrameChange between420(const Planes& before, const Planes& after, QSize size);
};

// The changes of the last few hundred pictures of one stream of frames, by frame id (one up
// for every new picture): a renderer whose target still shows an earlier picture redraws only
// what changed since. One thread records, any may ask.
class FrameChangeHistory {
public:
    // Picture `id` differs from picture `id - 1` by `change`. A record that does not follow the
    // last one starts the history again.
    void record(quint64 id, FrameChange change);
    // Where picture `to` differs from picture `from`, in its pixels, first row at the top; none
    // when that cannot be told (`from` is later or no longer kept, the size changed between).
    std::optional<QRegion> changedBetween(quint64 from, quint64 to) const;

private:
    mutable std::mutex m_mutex;
    std::deque<std::pair<quint64, FrameChange>> m_records;  // consecutive ids, oldest first
};

} // namespace qv
