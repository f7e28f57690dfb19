#include "scene/scene3d.h"

#include "base/logging.h"
#include "base/uuid_text.h"
#include "platform/media/media_probe.h"
#include "platform/media/video_frame_reader.h"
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

// The time of the first picture that decodes from the key frame at or after `seconds` (else the
// last one before it).
std::optional<double> keyFramePictureTime(VideoFrameReader& reader, double seconds) {
    if (!reader.seekToKeyFrame(seconds))
        return std::nullopt;
    const auto frame = reader.readFrame();
    if (!frame || !*frame)
        return std::nullopt;
    return (**frame).timeSeconds();
}

// The time of the last picture that decodes, when pictures decode from `decodes` on but not
// from the key frame at `fails`: a file cut off decodes up to the cut, so the last key frame
// that decodes is found by halving the stretch between (one picture decoded a step, whatever
// the length), and its pictures are read on to the last.
double lastPictureTime(VideoFrameReader& reader, double decodes, double fails) {
    constexpr double resolution = 0.01;
    double lastKey = decodes;
    double low = decodes;
    double high = fails;
    while (high - low > resolution) {
        const double middle = (low + high) / 2;
        const std::optional<double> key = keyFramePictureTime(reader, middle);
        if (key && *key > lastKey)
            lastKey = *key;
        // No key frame from the middle on decodes (or there is none after it): the last one
        // that does lies before.
        if (key && *key >= middle)
            low = *key;
        else
            high = middle;
    }
    double last = lastKey;
    if (reader.seekToKeyFrame(lastKey))
        while (const auto frame = reader.readFrame()) {
            if (!*frame)
                break;
            last = std::max(last, (**frame).timeSeconds());
        }
    return last;
}

// A file whose header is whole may still have lost its pictures (a disk filled up, a copy cut
// off): its first picture and one near its end must decode.
std::optional<MediaProblem> checkScreenPictures(const QString& path, double duration) {
    // One decoding thread: a thread per core would first fill a picture for each with frames
    // the check does not look at, beside the preview decoding its first frame.
    auto reader = VideoFrameReader::open(path, VideoPixelFormat::bgra, 1);
    if (!reader) {
        QV_LOG_ERROR("Error: The main video file {} cannot be decoded: {}", path, reader.error().description());
        return MediaProblem{path, MediaProblem::Kind::Unreadable, reader.error().description()};
    }
    const auto first = (*reader)->readFrame();
    if (!first || !*first) {
        const QString detail = first ? QString() : first.error().description();
        QV_LOG_ERROR("Error: No picture of the main video file {} can be decoded {}", path, detail);
        return MediaProblem{path, MediaProblem::Kind::Unreadable, detail};
    }
    // Pictures must reach the last second of the recording: one at most two seconds before the
    // end must decode. Read from the first key frame from there on (else the last one before):
    // a frame or a few, where decoding up to the last second took a whole group of pictures.
    constexpr double endTolerance = 1.0;
    const double probeTime = std::max(0.0, duration - endTolerance);
    std::optional<double> lastTime;
    if ((*reader)->seekToKeyFrame(probeTime - endTolerance))
        while (const auto frame = (*reader)->readFrame()) {
            if (!*frame)
                break;
            lastTime = (**frame).timeSeconds();
            if (*lastTime >= probeTime - endTolerance)
                break;
        }
    if (!lastTime || *lastTime < probeTime - endTolerance) {
        // Pictures read there ran out where the file's do; none read there: they stop earlier.
        const double lastPicture =
            lastTime ? *lastTime : lastPictureTime(**reader, (**first).timeSeconds(), probeTime - endTolerance);
        const QString detail = QStringLiteral("the last picture that decodes is at %1 s of %2 s")
                                   .arg(lastPicture, 0, 'f', 1)
                                   .arg(duration, 0, 'f', 1);
        QV_LOG_ERROR("Error: The main video file {} is cut short: {}", path, detail);
        return MediaProblem{path, MediaProblem::Kind::CutShort, detail};
    }
    return std::nullopt;
}

} // namespace

std::future<std::optional<MediaProblem>> Scene3D::loadVideoInfo(bool checkPictures) {
    VideoConfig& config = *m_videoConfig;
    const QString videoPath = config.filePaths.videoPath();
    if (!QFileInfo::exists(videoPath)) {
        QV_LOG_ERROR("Error: Main video file does not exist");
        if (checkPictures)
            m_mediaProblems.append({videoPath, MediaProblem::Kind::Missing, {}});
        return {};
    }
    const Expected<MediaInfo> screen = MediaProbe::probe(videoPath);
    if (!screen) {
        QV_LOG_ERROR("Error: The main video file {} cannot be read: {}", videoPath, screen.error().description());
        if (checkPictures)
            m_mediaProblems.append({videoPath, MediaProblem::Kind::Unreadable, screen.error().description()});
        return {};
    }
    if (!screen->video) {
        QV_LOG_ERROR("Error: No video track found in main video");
        if (checkPictures)
            m_mediaProblems.append({videoPath, MediaProblem::Kind::NoVideo, {}});
        return {};
    }
    // The check decodes pictures, which takes longer than the rest of the loading: beside it.
    std::future<std::optional<MediaProblem>> pictureCheck;
    if (checkPictures)
        pictureCheck = std::async(std::launch::async, checkScreenPictures, videoPath, screen->duration);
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
        return pictureCheck;
    }
    const Expected<MediaInfo> camera = MediaProbe::probe(cameraPath);
    if (!camera || !camera->video) {
        QV_LOG_ERROR("No camera video track found");
        return pictureCheck;
    }
    config.updateCameraInputSize(camera->video->width, camera->video->height);
    config.updateCameraFPS(camera->video->frameRate);
    QV_LOG_VERBOSE("Updated camera FPS: {}", camera->video->frameRate);
    config.updateCameraDuration(timelineLength);
    return pictureCheck;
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
