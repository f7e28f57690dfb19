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

// The records of the mouse file; what keeps it from being read, logged, as an error.
Expected<QList<MouseEvent>> loadMouseRecords(const QString& path) {
    const auto records = readMouseEvents(path);
    if (!records) {
        QV_LOG_ERROR("Failed to load mouse data: {}", records.error().description());
        return records.error();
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

Expected<QList<MouseEvent>> loadKeyRecords(const QString& path) {
    const auto records = readKeyboardEvents(path);
    if (!records) {
        // The mouse file's message: log readers look for one line for either event file.
        QV_LOG_ERROR("Failed to load mouse data: {}", records.error().description());
        return records.error();
    }
    // Every key record becomes a key press at its typing place, releases included.
    QList<MouseEvent> events;
    events.reserve(qsizetype(records->size()));
    for (const RecordedKeyboardEvent& record : *records)
        events.append({record.position, record.timestamp, MouseEventType::KeyDown, QStringLiteral("other")});
    return events;
}

// A file that could not be read: missing when it is not there at all.
MediaProblem unreadableFile(const QString& path, MediaProblem::Source source, const Error& error) {
    if (!QFileInfo::exists(path))
        return {path, MediaProblem::Kind::Missing, {}, source};
    return {path, MediaProblem::Kind::Unreadable, error.systemReason, source};
}

// A file whose header is whole may still have lost its pictures (a disk filled up, a copy cut
// off): its first picture and one near its end must decode.
std::optional<MediaProblem> checkScreenPictures(const QString& path, double duration) {
    // One decoding thread: a thread per core would first fill a picture for each with frames
    // the check does not look at, beside the preview decoding its first frame.
    auto reader = VideoFrameReader::open(path, VideoPixelFormat::bgra, 1);
    if (!reader) {
        QV_LOG_ERROR("Error: The main video file {} cannot be decoded: {}", path, reader.error().description());
        return MediaProblem{path, MediaProblem::Kind::Unreadable, reader.error().systemReason,
                            MediaProblem::Source::ScreenVideo};
    }
    const auto first = (*reader)->readFrame();
    if (!first || !*first) {
        QV_LOG_ERROR("Error: No picture of the main video file {} can be decoded {}", path,
                     first ? QString() : first.error().description());
        return MediaProblem{path, MediaProblem::Kind::Unreadable, first ? QString() : first.error().systemReason,
                            MediaProblem::Source::ScreenVideo};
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
            lastTime ? *lastTime : (*reader)->lastDecodableFrameTime((**first).timeSeconds(), probeTime - endTolerance);
        QV_LOG_ERROR("Error: The main video file {} is cut short: the last picture that decodes is at {:.1f} s of {:.1f} s",
                     path, lastPicture, duration);
        return MediaProblem{path, MediaProblem::Kind::CutShort, {}, MediaProblem::Source::ScreenVideo, lastPicture, duration};
    }
    return std::nullopt;
}

} // namespace

std::optional<MediaProblem> Scene3D::mediaProblem(MediaProblem::Source source) const {
    for (const MediaProblem& problem : m_mediaProblems)
        if (problem.source == source)
            return problem;
    return std::nullopt;
}

void Scene3D::noteMediaProblem(MediaProblem problem) {
    if (m_listsMediaProblems)
        m_mediaProblems.append(std::move(problem));
}

bool Scene3D::wasRecorded(bool RecordedTracks::*track, const QString& path) const {
    return m_recordedTracks ? (*m_recordedTracks).*track : QFileInfo::exists(path);
}

std::future<std::optional<MediaProblem>> Scene3D::loadVideoInfo() {
    VideoConfig& config = *m_videoConfig;
    const QString videoPath = config.filePaths.videoPath();
    using Source = MediaProblem::Source;
    if (!QFileInfo::exists(videoPath)) {
        QV_LOG_ERROR("Error: Main video file does not exist");
        noteMediaProblem({videoPath, MediaProblem::Kind::Missing, {}, Source::ScreenVideo});
        return {};
    }
    const Expected<MediaInfo> screen = MediaProbe::probe(videoPath);
    if (!screen) {
        QV_LOG_ERROR("Error: The main video file {} cannot be read: {}", videoPath, screen.error().description());
        noteMediaProblem({videoPath, MediaProblem::Kind::Unreadable, screen.error().systemReason, Source::ScreenVideo});
        return {};
    }
    if (!screen->video) {
        QV_LOG_ERROR("Error: No video track found in main video");
        noteMediaProblem({videoPath, MediaProblem::Kind::NoVideo, {}, Source::ScreenVideo});
        return {};
    }
    // The check decodes pictures, which takes longer than the rest of the loading: beside it.
    std::future<std::optional<MediaProblem>> pictureCheck;
    if (m_listsMediaProblems)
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
        if (wasRecorded(&RecordedTracks::camera, cameraPath))
            noteMediaProblem({cameraPath, MediaProblem::Kind::Missing, {}, Source::CameraVideo});
        return pictureCheck;
    }
    const Expected<MediaInfo> camera = MediaProbe::probe(cameraPath);
    if (!camera || !camera->video) {
        QV_LOG_ERROR("No camera video track found");
        if (camera)
            noteMediaProblem({cameraPath, MediaProblem::Kind::NoVideo, {}, Source::CameraVideo});
        else
            noteMediaProblem(
                {cameraPath, MediaProblem::Kind::Unreadable, camera.error().systemReason, Source::CameraVideo});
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
    const QString mousePath = paths.mouseDataPath();
    if (Expected<QList<MouseEvent>> mouse = loadMouseRecords(mousePath))
        m_mouseEvent = std::move(*mouse);
    else
        noteMediaProblem(unreadableFile(mousePath, MediaProblem::Source::MouseEvents, mouse.error()));
    sortByTime(m_mouseEvent);
    const QString keyboardPath = paths.keyboardDataPath();
    Expected<QList<MouseEvent>> keys = loadKeyRecords(keyboardPath);
    if (!keys)
        noteMediaProblem(unreadableFile(keyboardPath, MediaProblem::Source::KeyboardEvents, keys.error()));
    QList<MouseEvent> fakeKeyboardEvents = keys ? std::move(*keys) : QList<MouseEvent>();
    sortByTime(fakeKeyboardEvents);
    // At equal times mouse records come before key records.
    m_mouseEvents = m_mouseEvent + fakeKeyboardEvents;
    sortByTime(m_mouseEvents);
    m_originalMouseEvents = m_mouseEvents;
}

// The sound files are read by the preview's player and the export's mix, which go on without
// one they cannot open: the scene lists them here, where the editor learns what it is missing.
void Scene3D::checkRecordedAudio() {
    if (!m_listsMediaProblems)
        return;
    const VideoConfig::FilePaths& paths = m_videoConfig->filePaths;
    const struct {
        QString path;
        bool RecordedTracks::*track;
        MediaProblem::Source source;
    } files[] = {{paths.microphoneAudioPath(), &RecordedTracks::microphone, MediaProblem::Source::MicrophoneAudio},
                 {paths.systemAudioPath(), &RecordedTracks::systemAudio, MediaProblem::Source::SystemAudio}};
    for (const auto& file : files) {
        if (!wasRecorded(file.track, file.path))
            continue;
        if (!QFileInfo::exists(file.path)) {
            QV_LOG_ERROR("The recorded sound file {} does not exist", file.path);
            noteMediaProblem({file.path, MediaProblem::Kind::Missing, {}, file.source});
            continue;
        }
        const Expected<MediaInfo> sound = MediaProbe::probe(file.path);
        if (sound && sound->audio)
            continue;
        const QString detail = sound ? QStringLiteral("no audio track") : sound.error().description();
        QV_LOG_ERROR("The recorded sound file {} cannot be read: {}", file.path, detail);
        noteMediaProblem({file.path, MediaProblem::Kind::Unreadable, sound ? QString() : sound.error().systemReason, file.source});
    }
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
