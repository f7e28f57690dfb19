#include "scene/scene_calculator.h"

#include "scene/spring_animation.h"

#include <algorithm>
#include <cmath>

namespace qv {
namespace {

// Share of the zoomed view the cursor may roam before the camera moves.
constexpr double followBoxShare = 0.85;

QPointF positionOf(const PointTS& sample) {
    return {sample.x, sample.y};
}

bool insideBox(const PointTS& sample, QPointF centre, double boxWidth, double boxHeight) {
    return centre.x() - boxWidth / 2 <= sample.x && sample.x < centre.x() + boxWidth / 2 &&
           centre.y() - boxHeight / 2 <= sample.y && sample.y < centre.y() + boxHeight / 2;
}

std::vector<ZoomGroup> followSegmentsOfRange(const QList<PointTS>& samples, FrameRange range, float zoom,
                                             QSizeF frame) {
    const auto count = qsizetype(samples.size());
    const qsizetype first = std::max<qsizetype>(range.first, 0);
    if (first >= count)
        return {};
    const qsizetype last = range.last;
    if (first + 1 >= count || last < first + 1)
        return {{first, first, positionOf(samples[first]), zoom}};

    const double boxWidth = followBoxShare * frame.width() / zoom;
    const double boxHeight = followBoxShare * frame.height() / zoom;
    std::vector<ZoomGroup> segments;
    qsizetype anchor = first;
    QPointF centre = SceneCalculator::clampCenter(positionOf(samples[anchor]), zoom, frame);
    qsizetype i = first + 1;
    while (i < count && i <= last) {
        if (insideBox(samples[i], centre, boxWidth, boxHeight)) {
            ++i;
            continue;
        }
        segments.push_back({anchor, i - 1, centre, zoom});
        anchor = i;
        centre = SceneCalculator::clampCenter(positionOf(samples[anchor]), zoom, frame);
        i = anchor + 1;
    }
    segments.push_back({anchor, i - 1, positionOf(samples[anchor]), zoom});
    return segments;
}

} // namespace

QPointF SceneCalculator::clampCenter(QPointF point, double zoom, QSizeF frame) {
    const double width = frame.width();
    const double height = frame.height();
    const QPointF centre(width / 2, height / 2);
    // At zoom 1 the allowed rectangle is the centre alone; the general formula would divide 0 by 0.
    if (!(zoom > 1))
        return centre;
    const double minX = width / (2 * zoom);
    const double minY = height / (2 * zoom);
    if (point.x() >= minX && point.x() <= width - minX && point.y() >= minY && point.y() <= height - minY)
        return point;
    const double dx = point.x() - centre.x();
    const double dy = point.y() - centre.y();
    if (dx == 0 && dy == 0)
        return centre;
    const double a = (width - width / zoom) / 2;
    const double b = (height - height / zoom) / 2;
    const double slope = std::fabs(dy / dx);
    const double signX = std::copysign(1.0, dx);
    const double signY = std::copysign(1.0, dy);
    if (b / a < slope)
        return {centre.x() + signX * b / slope, centre.y() + signY * b};
    return {centre.x() + signX * a, centre.y() + signY * a * slope};
}

std::vector<std::vector<ZoomGroup>> SceneCalculator::cameraFollowSegments(const QList<PointTS>& samples,
                                                                          const std::vector<FrameRange>& ranges,
                                                                          const std::vector<float>& zooms,
                                                                          QSizeF frame) {
    std::vector<std::vector<ZoomGroup>> result;
    result.reserve(ranges.size());
    for (size_t r = 0; r < ranges.size(); ++r)
        result.push_back(followSegmentsOfRange(samples, ranges[r], zooms[r], frame));
    return result;
}

void SceneCalculator::cameraPath(const std::vector<std::vector<ZoomGroup>>& segmentLists,
                                 const QList<PointTS>& samples, QList<PointTSWithVelocity>& path,
                                 qsizetype startIndex, QSizeF frame) {
    const auto count = qsizetype(samples.size());
    if (startIndex < 0 || startIndex >= count)
        return;
    // Per-frame tables from the start index on; the first segment (or range) to claim a frame wins.
    const auto tableSize = size_t(count - startIndex);
    std::vector<const ZoomGroup*> focus(tableSize, nullptr);
    std::vector<float> zoom(tableSize, 0); // 0: the frame is in no range
    const auto claim = [&](qsizetype from, qsizetype to, const auto& write) {
        for (qsizetype i = std::max(from, startIndex); i <= std::min(to, count - 1); ++i)
            write(size_t(i - startIndex));
    };
    for (const auto& segments : segmentLists) {
        if (segments.empty())
            continue;
        for (const ZoomGroup& segment : segments)
            claim(segment.startGroupIndex, segment.endGroupIndex, [&](size_t k) {
                if (!focus[k])
                    focus[k] = &segment;
            });
        // A range of zoom 0 would clamp to the centre, as any zoom of 1 or less does.
        const float rangeZoom = segments.front().zoom > 0 ? segments.front().zoom : 1.0f;
        claim(segments.front().startGroupIndex, segments.back().endGroupIndex, [&](size_t k) {
            if (zoom[k] == 0)
                zoom[k] = rangeZoom;
        });
    }

    const auto targetAt = [&](qsizetype i) {
        const size_t k = size_t(i - startIndex);
        const PointTS& sample = samples[i];
        QPointF point = focus[k] ? focus[k]->scalePoint : positionOf(sample);
        if (zoom[k] != 0)
            point = clampCenter(point, zoom[k], frame);
        return PointTS{point.x(), point.y(), sample.cursorName, sample.timestamp, sample.isPressed};
    };
    SpringAnimation::reanimateSpringFrom(count, targetAt, startIndex, path, Springs::cameraPath);
}

} // namespace qv
