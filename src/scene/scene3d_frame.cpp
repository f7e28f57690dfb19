#include "scene/scene3d.h"

#include <QQuaternion>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qv {
namespace {

// The cursor shrinks to this while the left button is held.
constexpr float pressedCursorFactor = 0.8f;

} // namespace

void Scene3D::update(double time) {
    const double frameValue = std::round(m_videoConfig->renderFps * time); // halves away from zero
    if (!std::isfinite(frameValue))
        return;
    m_currentPlaybackTime = time;
    const auto frame = qsizetype(std::max(frameValue, 0.0));

    if (!m_springPositions.isEmpty()) {
        const qsizetype index = std::min(frame, m_springPositions.size() - 1);
        // `other` (a name that names no shape, or a key press) has no image: keep the cursor
        // shown as it was rather than hiding it.
        const CursorType type = CursorType::fromRawValue(m_springPositions[index].point.cursorName);
        if (type.kind() != CursorType::Kind::Other)
            setCurrentCursorType(type);
        updateCursorAppearance();
        updateMouseNode(index);
    }
    const float cameraScale = updateZoom(frame, time);
    applyLayout(time, cameraScale);
}

void Scene3D::updateMouseNode(qsizetype index) {
    if (index >= m_springPositions.size() || index >= m_sampledPositions.size() || !m_mouseNode)
        return;
    const NormalizedPointDataWithVelocity& sample = m_springPositions[index];
    m_mouseNode->position = QVector3D(float(sample.normalized.x), float(sample.normalized.y),
                                      float(sample.normalized.z));
    const float size =
        float(m_mouseBaseScale) * (m_sampledPositions[index].point.isPressed ? pressedCursorFactor : 1.0f);
    m_mouseNode->scale = QVector3D(size, size, size);
    // Tilted by the horizontal speed: the fastest motion of the recording reaches the full intensity.
    const double fastest = std::max(std::fabs(m_mouseVelocity.minXV), std::fabs(m_mouseVelocity.maxXV));
    const double angle = fastest == 0 ? 0 : -(double(m_rotationIntensity) * (sample.point.xv / fastest));
    m_mouseNode->rotation = QQuaternion::fromAxisAndAngle(0, 0, 1, float(angle * 180 / std::numbers::pi));
}

double Scene3D::sourceTime(double timelineTime) const {
    for (const TimelineGroup& segment : m_timeline) {
        if (!(segment.startTime <= timelineTime && timelineTime <= segment.endTime))
            continue;
        const double span = segment.endTime - segment.startTime;
        if (span == 0)
            return segment.originalStartTime;
        return segment.originalStartTime + (timelineTime - segment.startTime) / span *
                                               (segment.originalEndTime - segment.originalStartTime);
    }
    return timelineTime;
}

double Scene3D::timelineDuration() const {
    return m_timeline.isEmpty() ? 0 : m_timeline.last().endTime;
}

} // namespace qv
