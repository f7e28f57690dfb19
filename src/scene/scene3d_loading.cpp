#include "scene/scene3d.h"

#include "base/logging.h"
#include "base/uuid_text.h"
#include "platform/media/media_probe.h"
#include "project/input_event_files.h"
#include "project/timeline_retiming.h"

#include <QFileInfo>

#include <algorithm>

namespace qv {
namespace {

void sortByTime(QList<MouseEvent>& events) {
    std::stable_sort(events.begin(), events.end(),
                     [](const MouseEvent& a, const MouseEvent& b) { return a.timestamp < b.timestamp; });
}

QList<MouseEvent> loadMouseRecords(const QString& path) {
    const auto records = readMouseEvents(path);
    if (!records) {
        QV_LOG_ERROR("Failed to load mouse data: {}", records.error().description());
        return {};
    }
    QList<MouseEvent> events;
    events.reserve(qsizetype(records->size()));
    for (const RecordedMouseEvent& record : *records) {
        const std::optional<MouseEventType> type = mouseEventTypeNames.fromText(record.eventType);
        // A record of an unknown kind is left out; kept, it would sit at (0, 0) at time 0.
        if (!type) {
            QV_LOG_ERROR("Invalid event type: {}", record.eventType);
            continue;
        }
        events.append({record.position, record.timestamp, *type, record.cursorType.rawValue()});
    }
    return events;
}

QList<MouseEvent> loadKeyRecords(const QString& path) {
    const auto records = readKeyboardEvents(path);
    if (!records) {
        // The mouse file's message: log readers look for one line for either event file.
        QV_LOG_ERROR("Failed to load mouse data: {}", records.error().description());
        return {};
    }
    // Every key record becomes a key press at its typing place, releases included.
    QList<MouseEvent> events;
    events.reserve(qsizetype(records->size()));
    for (const RecordedKeyboardEvent& record : *records)
        events.append({record.position, record.timestamp, MouseEventType::KeyDown, QStringLiteral("other")});
    return events;
}

} // namespace

void Scene3D::loadVideoInfo() {
    VideoConfig& config = *m_videoConfig;
    const QString videoPath = config.filePaths.videoPath();
    if (!QFileInfo::exists(videoPath)) {
        QV_LOG_ERROR("Error: Main video file does not exist");
        return;
    }
    const Expected<MediaInfo> screen = MediaProbe::probe(videoPath);
    if (!screen || !screen->video) {
        QV_LOG_ERROR("Error: No video track found in main video");
        return;
    }
    config.updateActualDuration(screen->duration);
    QV_LOG_VERBOSE("Updated actual duration: {}s", screen->duration);
    if (m_timeline.isEmpty()) {
        TimelineGroup first;
        first.endTime = screen->duration;
        first.originalEndTime = screen->duration;
        first.id = newUuidText();
        setTimeline({first});
    }
    // Durations and frame counts follow the edited timeline, at the frame rate just read.
    const double timelineLength = timelineDuration();
    config.updateInputSize(screen->video->width, screen->video->height);
    config.updateFPS(screen->video->frameRate);
    QV_LOG_VERBOSE("Updated FPS: {}", screen->video->frameRate);
    config.updateDuration(timelineLength);

    const QString cameraPath = config.filePaths.cameraVideoPath();
    if (!QFileInfo::exists(cameraPath)) {
        QV_LOG_ERROR("Camera video file does not exist");
        return;
    }
    const Expected<MediaInfo> camera = MediaProbe::probe(cameraPath);
    if (!camera || !camera->video) {
        QV_LOG_ERROR("No camera video track found");
        return;
    }
    config.updateCameraInputSize(camera->video->width, camera->video->height);
    config.updateCameraFPS(camera->video->frameRate);
    QV_LOG_VERBOSE("Updated camera FPS: {}", camera->video->frameRate);
    config.updateCameraDuration(timelineLength);
}

void Scene3D::loadEvents() {
    const VideoConfig::FilePaths& paths = m_videoConfig->filePaths;
    m_mouseEvent = loadMouseRecords(paths.mouseDataPath());
    sortByTime(m_mouseEvent);
    QList<MouseEvent> fakeKeyboardEvents = loadKeyRecords(paths.keyboardDataPath());
    sortByTime(fakeKeyboardEvents);
    // At equal times mouse records come before key records.
    m_mouseEvents = m_mouseEvent + fakeKeyboardEvents;
    sortByTime(m_mouseEvents);
    m_originalMouseEvents = m_mouseEvents;
}

void Scene3D::rebuildCursorPositions() {
    if (m_mouseEvent.isEmpty())
        return;
    const VideoConfig& config = *m_videoConfig;
    if (m_originalRawPoints.isEmpty())
        m_originalRawPoints = SceneCalculator::resampleEvents(m_mouseEvent, config.actualDuration * config.renderFps,
                                                              config.renderFps);
    m_rawSampledPoints = m_timeline.isEmpty() ? m_originalRawPoints
                                              : resampleRawPoints(m_originalRawPoints, m_timeline, config.renderFps);
    const PlaneMapping mapping = planeMapping();
    m_sampledPositions = SceneCalculator::normalizePoints(m_rawSampledPoints, mapping);
    SceneCalculator::SmoothedCursor smoothed = SceneCalculator::smoothCursor(m_rawSampledPoints, mapping);
    m_springPositions = std::move(smoothed.positions);
    m_mouseVelocity = smoothed.extremes;
}

} // namespace qv
