#include "render/frame_changes.h"

#include <algorithm>
#include <cstring>

namespace qv {
namespace {

// Records kept: a lane's target trails the newest picture by a few frames, rarely more.
constexpr size_t keptRecords = 256;

// The first pixel in [from, to) where the rows differ; `to` when none does.
int firstDifference(const uchar* a, const uchar* b, int from, int to) {
    if (from >= to || std::memcmp(a + qsizetype(from) * 4, b + qsizetype(from) * 4, size_t(to - from) * 4) == 0)
        return to;
    while (std::memcmp(a + qsizetype(from) * 4, b + qsizetype(from) * 4, 4) == 0)
        ++from;
    return from;
}

// Past the last pixel in [from, to) where the rows differ; `from` when none does.
int endOfDifference(const uchar* a, const uchar* b, int from, int to) {
    if (from >= to || std::memcmp(a + qsizetype(from) * 4, b + qsizetype(from) * 4, size_t(to - from) * 4) == 0)
        return from;
    while (std::memcmp(a + qsizetype(to - 1) * 4, b + qsizetype(to - 1) * 4, 4) == 0)
        --to;
    return to;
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
    FrameChange change{size, std::vector<Span>(size_t((size.height() + bandHeight - 1) / bandHeight))};
    const int width = size.width();
    for (size_t band = 0; band < change.bands.size(); ++band) {
        Span& span = change.bands[band];
        const int top = int(band) * bandHeight;
        const int bottom = std::min(top + bandHeight, size.height());
        // Once a band has a span, a row only needs looking at outside it.
        for (int y = top; y < bottom && !(span.left == 0 && span.right == width); ++y) {
            const uchar* a = before + qsizetype(y) * beforeStride;
            const uchar* b = after + qsizetype(y) * afterStride;
            if (span.isEmpty()) {
                const int first = firstDifference(a, b, 0, width);
                if (first < width)
                    span = {first, endOfDifference(a, b, first, width)};
            } else {
                span.left = firstDifference(a, b, 0, span.left);
                span.right = endOfDifference(a, b, span.right, width);
            }
        }
    }
    return change;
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
