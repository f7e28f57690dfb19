#include "render/frame_changes.h"

#include <algorithm>
#include <cstring>

namespace qv {
namespace {

// Records kept: a lane's target trails the newest picture by a few frames, rarely more.
constexpr size_t keptRecords = 256;

// The first sample in [from, to) where the rows differ; `to` when none does. A sample is `bytes` bytes.
int firstDifference(const uchar* a, const uchar* b, int from, int to, int bytes) {
    if (from >= to || std::memcmp(a + qsizetype(from) * bytes, b + qsizetype(from) * bytes, size_t(to - from) * bytes) == 0)
        return to;
    while (std::memcmp(a + qsizetype(from) * bytes, b + qsizetype(from) * bytes, size_t(bytes)) == 0)
        ++from;
    return from;
}

// Past the last sample in [from, to) where the rows differ; `from` when none does.
int endOfDifference(const uchar* a, const uchar* b, int from, int to, int bytes) {
    if (from >= to || std::memcmp(a + qsizetype(from) * bytes, b + qsizetype(from) * bytes, size_t(to - from) * bytes) == 0)
        return from;
    while (std::memcmp(a + qsizetype(to - 1) * bytes, b + qsizetype(to - 1) * bytes, size_t(bytes)) == 0)
        --to;
    return to;
}

// Widens `span` (in pixels of a picture `width` wide) to where rows a and b differ: rows of
// samples of `bytes` bytes, each covering `scale` pixels. Once a span is known, only the
// samples not wholly inside it are looked at.
void widen(FrameChange::Span& span, const uchar* a, const uchar* b, int width, int bytes, int scale) {
    const int samples = (width + scale - 1) / scale;
    if (span.isEmpty()) {
        const int first = firstDifference(a, b, 0, samples, bytes);
        if (first < samples)
            span = {first * scale, std::min(endOfDifference(a, b, first, samples, bytes) * scale, width)};
        return;
    }
    const int left = (span.left + scale - 1) / scale;
    if (const int first = firstDifference(a, b, 0, left, bytes); first < left)
        span.left = std::min(span.left, first * scale);
    const int right = span.right / scale;
    if (const int end = endOfDifference(a, b, right, samples, bytes); end > right)
        span.right = std::max(span.right, std::min(end * scale, width));
}

// The bands of a picture of `size`, each widened row by row by `compareRow(y, span)`.
template <typename CompareRow>
FrameChange changeOf(QSize size, CompareRow compareRow) {
    FrameChange change{size, std::vector<FrameChange::Span>(size_t((size.height() + FrameChange::bandHeight - 1) /
                                                                   FrameChange::bandHeight))};
    for (size_t band = 0; band < change.bands.size(); ++band) {
        FrameChange::Span& span = change.bands[band];
        const int top = int(band) * FrameChange::bandHeight;
        const int bottom = std::min(top + FrameChange::bandHeight, size.height());
        for (int y = top; y < bottom && !(span.left == 0 && span.right == size.width()); ++y)
            compareRow(y, span);
    }
    return change;
}

} // namespace

bool FrameChange::isEmpty() const {
    return std::all_of(bands.begin(), bands.end(), [](const Span& span) { return span.isEmpty(); });
}

QRegion FrameChange::region() const {
    QRegion region;
    for (size_t band = 0; band < bands.size(); ++band) {
        const Span& span = bands[band];
        if (span.isEmpty())
            continue;
        const int top = int(band) * bandHeight;
        region += QRect(span.left, top, span.right - span.left, std::min(bandHeight, size.height() - top));
    }
    return region;
}

void FrameChange::unite(const FrameChange& other) {
    for (size_t band = 0; band < bands.size() && band < other.bands.size(); ++band) {
        Span& span = bands[band];
        const Span& more = other.bands[band];
        if (more.isEmpty())
            continue;
        span = span.isEmpty() ? more : Span{std::min(span.left, more.left), std::max(span.right, more.right)};
    }
}

FrameChange FrameChange::between(const uchar* before, qsizetype beforeStride, const uchar* after, qsizetype afterStride,
                                 QSize size) {
    return changeOf(size, [&](int y, Span& span) {
        widen(span, before + qsizetype(y) * beforeStride, after + qsizetype(y) * afterStride, size.width(), 4, 1);
    });
}

FrameChange FrameChange::between420(const Planes& before, const Planes& after, QSize size) {
    return changeOf(size, [&](int y, Span& span) {
        const auto row = [y](const Planes& planes, int plane) {
            return planes.data[size_t(plane)] + qsizetype(plane == 0 ? y : y / 2) * planes.strides[size_t(plane)];
        };
        widen(span, row(before, 0), row(after, 0), size.width(), 1, 1);
        // A chroma row covers two rows of pixels: looked at with the first.
        if (y % 2 == 0)
            for (int plane = 1; plane < 3; ++plane)
                widen(span, row(before, plane), row(after, plane), size.width(), 1, 2);
    });
}

void FrameChangeHistory::record(quint64 id, FrameChange change) {
    std::lock_guard lock(m_mutex);
    if (!m_records.empty() && m_records.back().first + 1 != id)
        m_records.clear();
    m_records.emplace_back(id, std::move(change));
    if (m_records.size() > keptRecords)
        m_records.pop_front();
}

std::optional<QRegion> FrameChangeHistory::changedBetween(quint64 from, quint64 to) const {
    if (from == to)
        return QRegion();
    std::lock_guard lock(m_mutex);
    if (from > to || m_records.empty() || from + 1 < m_records.front().first || to > m_records.back().first)
        return std::nullopt;
    const auto first = m_records.begin() + qsizetype(from + 1 - m_records.front().first);
    const auto last = m_records.begin() + qsizetype(to - m_records.front().first);
    FrameChange changed = first->second;
    for (auto record = first + 1; record <= last; ++record) {
        if (record->second.size != changed.size)
            return std::nullopt;
        changed.unite(record->second);
    }
    return changed.region();
}

} // namespace qv
