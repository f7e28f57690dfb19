#include "scene/scene3d.h"

#include "project/segment_table.h"
#include "project/timeline_retiming.h"

namespace qv {

// Runs one segment-table operation on copies of the lists and publishes them when it applied.
// Publishing the segments rebuilds the preview audio through the setter.
template <class Edit>
void Scene3D::editSegments(Edit edit, bool refreshDerivedData) {
    SegmentTable table{m_timeline, m_scenes};
    if (edit(table) != SegmentEditOutcome::Applied)
        return;
    setTimeline(table.timeline);
    setScenes(table.scenes);
    if (refreshDerivedData)
        this->refreshTimelineDerivedData();
}

void Scene3D::skipTimelineSegment(const QString& id, bool isSkipped) {
    editSegments([&](SegmentTable& table) { return table.skipSegment(id, isSkipped); }, true);
}

void Scene3D::changeTimelineSpeed(const QString& id, float speed) {
    editSegments([&](SegmentTable& table) { return table.changeSpeed(id, speed); }, true);
}

std::optional<std::pair<QString, QString>> Scene3D::cutTimelineSegment(const QString& id, const TimelineGroup& first,
                                                                       const TimelineGroup& second) {
    SegmentTable table{m_timeline, m_scenes};
    const auto ids = table.cutSegment(id, first, second);
    if (!ids)
        return std::nullopt;
    setTimeline(table.timeline);
    return std::pair(ids->firstId, ids->secondId);
}

bool Scene3D::undoTimelineCut(const QString& firstId, const QString& secondId, const TimelineGroup& original) {
    SegmentTable table{m_timeline, m_scenes};
    if (!table.undoCut(firstId, secondId, original))
        return false;
    setTimeline(table.timeline);
    return true;
}

void Scene3D::setSegmentMicrophoneVolume(const QString& id, float volume) {
    editSegments([&](SegmentTable& table) { return table.setMicrophoneVolume(id, volume); }, false);
}

void Scene3D::setSegmentSystemVolume(const QString& id, float volume) {
    editSegments([&](SegmentTable& table) { return table.setSystemVolume(id, volume); }, false);
}

void Scene3D::refreshTimelineDerivedData() {
    rebuildCursorPositions();
    m_mouseEvents = retimeMouseEvents(m_originalMouseEvents, m_timeline);
    scheduleCameraPathUpdate(0);
}

} // namespace qv
