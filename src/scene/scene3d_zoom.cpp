#include "scene/scene3d.h"

#include "base/main_thread.h"
#include "base/notification_center.h"
#include "base/serial_queue.h"
#include "base/uuid_text.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace qv {
namespace {

// A pause longer than this between two activities starts a new automatic block.
constexpr double automaticZoomGap = 4.3;
constexpr float automaticZoomLevel = 2.0f;
// Edits within this time lead to one recomputation of the camera path.
constexpr int cameraPathDelayMilliseconds = 300;

std::optional<qsizetype> frameOf(double seconds, double fps) {
    const double frame = std::floor(seconds * fps);
    if (!std::isfinite(frame))
        return std::nullopt;
    return qsizetype(frame);
}

// The follow segments of the blocks (disabled ones included) that reach frame `fromFrame` or
// later; blocks that end before it contribute nothing to those frames.
std::vector<std::vector<ZoomGroup>> followSegmentsForBlocks(const QList<TimelineZoomGroup>& blocks,
                                                            const QList<PointTS>& samples, double fps, QSizeF frame,
                                                            qsizetype fromFrame) {
    std::vector<FrameRange> ranges;
    std::vector<float> zooms;
    for (const TimelineZoomGroup& block : blocks) {
        const auto first = frameOf(block.startTime, fps);
        const auto end = frameOf(block.endTime, fps);
        if (!first || !end)
            continue;
        const qsizetype last = std::min(samples.size() - 1, *end);
        if (std::max(*first, last) < fromFrame)
            continue;
        ranges.push_back({*first, last});
        zooms.push_back(block.zoom);
    }
    return SceneCalculator::cameraFollowSegments(samples, ranges, zooms, frame);
}

// A path of one sample per cursor sample: the previous path's samples up to and including
// `keepThrough`, rest at rest.
QList<PointTSWithVelocity> pathKeeping(const QList<PointTSWithVelocity>& previous, const QList<PointTS>& samples,
                                       qsizetype keepThrough) {
    QList<PointTSWithVelocity> path;
    path.reserve(samples.size());
    for (qsizetype i = 0; i < samples.size(); ++i) {
        if (i <= keepThrough && i < previous.size())
            path.append(previous[i]);
        else
            path.append({0, 0, 0, 0, samples[i].cursorName, samples[i].timestamp, samples[i].isPressed});
    }
    return path;
}

} // namespace

void Scene3D::buildAutomaticZoom() {
    const VideoConfig& config = *m_videoConfig;
    m_cameraMoveData = pathKeeping({}, m_rawSampledPoints, -1);
    const AutoZoomRanges found = SceneCalculator::autoZoomRanges(m_mouseEvents, m_rawSampledPoints.size(),
                                                                 automaticZoomGap, config.renderFps);
    const std::vector<float> zooms(found.ranges.size(), automaticZoomLevel);
    const auto segments = SceneCalculator::cameraFollowSegments(m_rawSampledPoints, found.ranges, zooms, inputFrame());
    setScenes(SceneCalculator::makeZoomGroups(m_rawSampledPoints, found.ranges, zooms, config.duration));
    SceneCalculator::cameraPath(segments, m_rawSampledPoints, m_cameraMoveData, 0, inputFrame());
}

void Scene3D::recomputeCameraPath() {
    if (m_scenes.isEmpty()) {
        m_cameraMoveData.clear();
        return;
    }
    const auto segments = followSegmentsForBlocks(m_scenes, m_rawSampledPoints, m_videoConfig->renderFps,
                                                  inputFrame(), 0);
    QList<PointTSWithVelocity> path = pathKeeping({}, m_rawSampledPoints, -1);
    SceneCalculator::cameraPath(segments, m_rawSampledPoints, path, 0, inputFrame());
    m_cameraMoveData = std::move(path);
}

void Scene3D::scheduleCameraPathUpdate(double time) {
    if (!m_cameraPathTimer) {
        m_cameraPathTimer = new QTimer(this);
        m_cameraPathTimer->setSingleShot(true);
        m_cameraPathTimer->setInterval(cameraPathDelayMilliseconds);
        connect(m_cameraPathTimer, &QTimer::timeout, this, [this] { launchCameraPathRecompute(m_cameraPathTime); });
    }
    // Requests within one delay meet in one recomputation, from the earliest of their times.
    m_cameraPathTime = m_cameraPathTimer->isActive() ? std::min(m_cameraPathTime, time) : time;
    m_cameraPathTimer->start();
}

void Scene3D::launchCameraPathRecompute(double time) {
    // A recomputation still running started from its own frame with older blocks; this one
    // covers its frames too, because only the newest result is installed.
    qsizetype start = std::max<qsizetype>(frameOf(time, m_videoConfig->renderFps).value_or(0), 0);
    if (m_pendingCameraPathStart)
        start = std::min(start, *m_pendingCameraPathStart);
    const quint64 generation = ++*m_latestCameraPathGeneration;

    if (m_scenes.isEmpty()) {
        m_installedCameraPathGeneration = generation;
        m_pendingCameraPathStart.reset();
        m_cameraMoveData.clear();
        emit cameraMoveDataChanged();
        refreshView();
        NotificationCenter::defaultCenter().post(NotificationName::viewModelUpdate);
        return;
    }

    m_pendingCameraPathStart = start;
    if (!m_cameraPathQueue)
        m_cameraPathQueue = std::make_unique<SerialQueue>("Scene3D.cameraPath");
    // The worker gets copies (shared, copied on write) consistent with one another.
    m_cameraPathQueue->async([blocks = m_scenes, samples = m_rawSampledPoints, previous = m_cameraMoveData,
                              fps = m_videoConfig->renderFps, frame = inputFrame(), start, generation,
                              latest = m_latestCameraPathGeneration, scene = QPointer<Scene3D>(this)] {
        if (latest->load() != generation)
            return; // a newer recomputation is queued
        const auto segments = followSegmentsForBlocks(blocks, samples, fps, frame, start);
        QList<PointTSWithVelocity> path = pathKeeping(previous, samples, start);
        SceneCalculator::cameraPath(segments, samples, path, start, frame);
        runOnMainThread([scene, generation, path = std::move(path)]() mutable {
            if (scene)
                scene->installCameraPath(generation, std::move(path));
        });
    });
}

void Scene3D::installCameraPath(quint64 generation, QList<PointTSWithVelocity> path) {
    if (generation <= m_installedCameraPathGeneration)
        return;
    m_installedCameraPathGeneration = generation;
    if (generation == m_latestCameraPathGeneration->load())
        m_pendingCameraPathStart.reset();
    m_cameraMoveData = std::move(path);
    emit cameraMoveDataChanged();
    update(m_currentPlaybackTime);
    // A paused preview shows the new focus only when asked to draw; the timeline follows too.
    refreshView();
    NotificationCenter::defaultCenter().post(NotificationName::viewModelUpdate);
}

void Scene3D::replaceScene(qsizetype index, const TimelineZoomGroup& block) {
    QList<TimelineZoomGroup> blocks = m_scenes;
    blocks[index] = block;
    setScenes(blocks);
}

QString Scene3D::addScene(double startTime, float zoom, double duration) {
    TimelineZoomGroup block;
    block.startTime = startTime;
    block.endTime = startTime + duration;
    block.zoom = zoom;
    block.id = newUuidText();
    insertScene(block);
    return block.id;
}

void Scene3D::insertScene(const TimelineZoomGroup& block) {
    QList<TimelineZoomGroup> blocks = m_scenes;
    blocks.append(block);
    sortByStartTime(blocks);
    setScenes(blocks);
    scheduleCameraPathUpdate(block.startTime);
}

void Scene3D::removeScene(qsizetype index) {
    if (!contains(m_scenes, index))
        return;
    QList<TimelineZoomGroup> blocks = m_scenes;
    blocks.removeAt(index);
    setScenes(blocks);
}

void Scene3D::toggleSceneDisabled(qsizetype index) {
    if (!contains(m_scenes, index))
        return;
    TimelineZoomGroup block = m_scenes[index];
    block.isDisabled = !block.isDisabled;
    replaceScene(index, block);
}

void Scene3D::setAllScenesDisabled(bool disabled) {
    QList<TimelineZoomGroup> blocks = m_scenes;
    for (TimelineZoomGroup& block : blocks)
        block.isDisabled = disabled;
    // A block moved by updateSceneTimes keeps its index; this puts the list in order again.
    sortByStartTime(blocks);
    setScenes(blocks);
}

void Scene3D::updateSceneZoom(qsizetype index, float zoom) {
    if (!contains(m_scenes, index))
        return;
    TimelineZoomGroup block = m_scenes[index];
    block.zoom = zoom;
    replaceScene(index, block);
    scheduleCameraPathUpdate(block.startTime);
}

void Scene3D::updateSceneIsManual(qsizetype index, bool isManual) {
    if (!contains(m_scenes, index))
        return;
    TimelineZoomGroup block = m_scenes[index];
    block.isManual = isManual;
    replaceScene(index, block);
}

void Scene3D::updateSceneCenter(qsizetype index, std::optional<QPointF> scalePoint) {
    if (!contains(m_scenes, index))
        return;
    TimelineZoomGroup block = m_scenes[index];
    block.scalePoint = scalePoint;
    replaceScene(index, block);
    scheduleCameraPathUpdate(block.startTime);
}

void Scene3D::updateSceneTimes(qsizetype index, double startTime, double endTime) {
    if (!contains(m_scenes, index))
        return;
    TimelineZoomGroup block = m_scenes[index];
    block.startTime = startTime;
    block.endTime = endTime;
    replaceScene(index, block);
    scheduleCameraPathUpdate(startTime);
}

std::optional<std::pair<QString, QString>> Scene3D::cutZoomRange(const QString& id, const TimelineZoomGroup& first,
                                                                 const TimelineZoomGroup& second) {
    const std::optional<qsizetype> index = firstIndexOfId(m_scenes, id);
    if (!index)
        return std::nullopt;
    const TimelineZoomGroup cut = m_scenes[*index];
    removeScene(*index);
    // Each half keeps the cut block's enabled state, manual flag and focus point.
    const auto insertHalf = [&cut, this](const TimelineZoomGroup& given) {
        TimelineZoomGroup half = cut;
        half.startTime = given.startTime;
        half.endTime = given.endTime;
        half.zoom = given.zoom;
        half.id = given.id.isEmpty() ? newUuidText() : given.id;
        insertScene(half);
        return half.id;
    };
    const QString firstId = insertHalf(first);
    const QString secondId = insertHalf(second);
    return std::pair(firstId, secondId);
}

bool Scene3D::undoCutZoomRange(const QString& firstId, const QString& secondId, const TimelineZoomGroup& cutBlock) {
    const std::optional<qsizetype> firstIndex = firstIndexOfId(m_scenes, firstId);
    const std::optional<qsizetype> secondIndex = firstIndexOfId(m_scenes, secondId);
    if (!firstIndex || !secondIndex)
        return false;
    removeScene(std::max(*firstIndex, *secondIndex));
    removeScene(std::min(*firstIndex, *secondIndex));
    const QString restoredId = addScene(cutBlock.startTime, cutBlock.zoom, cutBlock.endTime - cutBlock.startTime);
    if (const auto index = firstIndexOfId(m_scenes, restoredId)) {
        TimelineZoomGroup restored = m_scenes[*index];
        restored.id = cutBlock.id;
        restored.isDisabled = cutBlock.isDisabled;
        restored.isManual = cutBlock.isManual;
        restored.scalePoint = cutBlock.scalePoint;
        replaceScene(*index, restored);
    }
    return true;
}

float Scene3D::updateZoom(qsizetype frame, double time) {
    if (m_cameraMoveData.isEmpty()) {
        applyZoom(0, 0, 1);
        updateCameraOverlay(1.0f);
        return 1.0f;
    }
    const qsizetype index = std::clamp<qsizetype>(frame, 0, m_cameraMoveData.size() - 1);
    const ZoomState state = SceneCalculator::evaluateZoom(m_cameraMoveData[index], m_scenes, m_cameraMoveData,
                                                          inputFrame(), m_videoConfig->renderFps, time);
    const ScenePoint focus = planeMapping().toPlane(state.focusX, state.focusY);
    applyZoom(float(focus.x), float(focus.y), state.zoom);
    return float(state.cameraScale);
}

void Scene3D::applyZoom(float x, float y, double zoom) {
    if (!m_videoPlaneNode)
        return;
    m_videoPlaneNode->position = QVector3D(float(-(x * zoom) * m_scale), float(-(y * zoom) * m_scale), 1.0f);
    m_videoPlaneNode->scale = QVector3D(1, 1, 1) * float(m_scale * zoom);
    updateVideoShadow();
}

} // namespace qv
