#include "editing/timeline_view_model.h"

#include "base/monotonic_clock.h"
#include "base/notification_center.h"
#include "editing/edit_history_manager.h"
#include "scene/scene3d.h"

#include <QTimer>

#include <algorithm>

namespace qv {
namespace {

// Left of the fitted timeline, and the cap of the zoom for short timelines.
constexpr double fitMargin = 20;
constexpr double fitScaleCap = 5.0;

bool isGroupTrack(TrackType type) {
    return type == TrackType::Zoom || type == TrackType::Layout;
}

} // namespace

TimelineViewModel::TimelineViewModel(double duration, const std::shared_ptr<Scene3D>& scene, QString projectIdentifier,
                                     QString projectDirectory, std::optional<QString> originalFile, QObject* parent)
    : QObject(parent), m_duration(duration), m_lastFrameTime(monotonicNanoseconds()), m_scene(scene),
      m_projectIdentifier(std::move(projectIdentifier)), m_projectDirectory(std::move(projectDirectory)),
      m_originalFile(std::move(originalFile)) {
    m_hoverDebounceTimer = new QTimer(this);
    m_hoverDebounceTimer->setSingleShot(true);
    m_hoverDebounceTimer->setInterval(int(hoverDebounceDelay * 1000));
    connect(m_hoverDebounceTimer, &QTimer::timeout, this, [this] { setCurrentExpandedTrack(m_pendingExpandedTrack); });

    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.addObserver(NotificationName::viewModelUpdate, this, [this](const Notification&) { emit changed(); });
    // The tracks are drawn anew when the camera changes: this scene's camera video switched on
    // or off (not another editor's or an export's scene), or the camera chosen for recording.
    center.addObserver(NotificationName::cameraFileStatusDidChange, this, [this](const Notification& note) {
        const auto* poster = note.object.value<QObject*>();
        if (!poster || poster == m_scene.lock().get())
            emit changed();
    });
    center.addObserver(NotificationName::cameraDidChange, this, [this](const Notification&) { emit changed(); });
    center.addObserver(NotificationName::timeUpdate, this, [this](const Notification&) { advancePlayhead(); });
}

TimelineViewModel::~TimelineViewModel() {
    if (m_editHistoryManager)
        m_editHistoryManager->clearHistory();
}

EditHistoryManager* TimelineViewModel::editHistoryManager() const {
    return m_editHistoryManager.data();
}

void TimelineViewModel::setEditHistoryManager(EditHistoryManager* history) {
    m_editHistoryManager = history;
}

void TimelineViewModel::setScene(const std::shared_ptr<Scene3D>& scene) {
    m_scene = scene;
    emit changed();
}

// --- Playback -------------------------------------------------------------------------------

PreviewAudioPlayer* TimelineViewModel::audioPlayer() const {
    const auto scene = this->scene();
    return scene ? scene->mixedAudioPlayer() : nullptr;
}

void TimelineViewModel::play() {
    if (m_isPlaying)
        return;
    setIsPlaying(true);
    m_lastFrameTime = monotonicNanoseconds();
    if (PreviewAudioPlayer* player = audioPlayer()) {
        player->seek(m_currentTime);
        player->play();
    }
    setLastTime(m_currentTime);
    emit changed();
}

void TimelineViewModel::pause() {
    setIsPlaying(false);
    if (PreviewAudioPlayer* player = audioPlayer()) {
        player->seek(m_currentTime);
        player->pause();
    }
    setLastTime(m_currentTime);
    emit changed();
}

void TimelineViewModel::jumpTo(double time) {
    setCurrentTime(time);
    setLastTime(time);
    if (PreviewAudioPlayer* player = audioPlayer())
        player->seek(time);
    if (const auto scene = this->scene())
        scene->refreshView();
    emit changed();
}

void TimelineViewModel::seekToStart() {
    jumpTo(0);
}

void TimelineViewModel::seekToEnd() {
    jumpTo(m_duration);
}

void TimelineViewModel::advancePlayhead() {
    if (!m_isPlaying)
        return;
    const qint64 now = monotonicNanoseconds();
    const double elapsed = nanosecondsToSeconds(now - m_lastFrameTime);
    m_lastFrameTime = now;
    // The last tick stops at the end: no view ever sees a time past it.
    if (m_currentTime < m_duration)
        setCurrentTime(std::min(m_currentTime + elapsed, m_duration));
    if (m_currentTime >= m_duration) {
        pause();
        // The playback position goes back too: the next play starts from the start, not from
        // the end, where it would stop at once.
        jumpTo(0);
    }
}

// --- Scale ----------------------------------------------------------------------------------

void TimelineViewModel::fitToWidth() {
    if (m_containerWidth <= fitMargin)
        return;
    // With no duration the first term is infinite and the cap decides.
    setScale(std::min((m_containerWidth - fitMargin) / (m_duration * 100),
                      std::min(m_containerWidth / 200, fitScaleCap)));
    emit changed();
}

void TimelineViewModel::setDuration(double duration, bool refit) {
    assign(m_duration, duration, &TimelineViewModel::durationChanged);
    // A shorter timeline takes the playhead along to its new end, where the preview and the
    // audio follow it: no time past the end is shown or played.
    setLastTime(std::min(m_lastTime, duration));
    if (m_currentTime > duration) {
        setCurrentTime(duration);
        if (PreviewAudioPlayer* player = audioPlayer())
            player->seek(duration);
    }
    if (refit)
        QTimer::singleShot(100, this, &TimelineViewModel::fitToWidth);
}

void TimelineViewModel::updateLastPreviewOffset(double visibleLeftX) {
    m_lastPreviewOffset = m_currentTime * m_scale * 100 - visibleLeftX;
}

// --- Selection and hover --------------------------------------------------------------------

void TimelineViewModel::select(qsizetype index, TrackType trackType) {
    const auto scene = this->scene();
    if (!scene || index < 0)
        return;
    switch (trackType) {
    case TrackType::Video:
        if (index >= scene->timeline().size())
            return;
        setSelectedVideoGroupId(scene->timeline()[index].id);
        setSelectedZoomGroupId({});
        setSelectedLayoutGroupId({});
        break;
    case TrackType::Zoom:
        if (index >= scene->scenes().size())
            return;
        setSelectedZoomGroupId(scene->scenes()[index].id);
        setSelectedLayoutGroupId({});
        setSelectedVideoGroupId({});
        break;
    case TrackType::Layout:
        if (index >= scene->layoutGroups().size())
            return;
        setSelectedLayoutGroupId(scene->layoutGroups()[index].id);
        setSelectedZoomGroupId({});
        setSelectedVideoGroupId({});
        break;
    case TrackType::None:
        break;
    }
    emit changed();
}

void TimelineViewModel::setHoveredTrack(TrackType trackType, bool isHovering) {
    if (m_isOperationInProgress)
        return;
    m_hoverDebounceTimer->stop();
    if (isHovering && isGroupTrack(trackType)) {
        m_pendingExpandedTrack = trackType;
        m_hoverDebounceTimer->start();
    }
    setHoveredTrackType(isHovering ? trackType : TrackType::None);
    emit changed();
}

// --- Track layout ---------------------------------------------------------------------------

bool TimelineViewModel::hasNoZoomOrLayoutGroups() const {
    const auto scene = this->scene();
    return !scene || (scene->scenes().isEmpty() && scene->layoutGroups().isEmpty());
}

bool TimelineViewModel::isZoomTrackVisible() const {
    const auto scene = this->scene();
    return (scene && !scene->scenes().isEmpty()) || m_isZoomTrackEnabled || hasNoZoomOrLayoutGroups();
}

bool TimelineViewModel::isLayoutTrackVisible() const {
    const auto scene = this->scene();
    if (!scene)
        return false;
    return !scene->layoutGroups().isEmpty() || (m_isLayoutTrackEnabled && scene->cameraVideoPlaneNode());
}

bool TimelineViewModel::canCreateLayoutTrack() const {
    const auto scene = this->scene();
    return scene && scene->layoutGroups().isEmpty() && scene->cameraVideoPlaneNode();
}

bool TimelineViewModel::isTrackExpanded(TrackType trackType) const {
    if (trackType == TrackType::None)
        return false;
    if (trackType == TrackType::Video)
        return true;
    const bool zoomVisible = isZoomTrackVisible();
    const bool layoutVisible = isLayoutTrackVisible();
    if (!(trackType == TrackType::Zoom ? zoomVisible : layoutVisible))
        return false;
    const auto scene = this->scene();
    const bool hasBlocks = scene && !(trackType == TrackType::Zoom ? scene->scenes().isEmpty()
                                                                   : scene->layoutGroups().isEmpty());
    return zoomVisible != layoutVisible || !hasBlocks || m_currentExpandedTrack == trackType;
}

double TimelineViewModel::totalTimelineHeight() const {
    using namespace TimelineMetrics;
    double height = rulerHeight + toolbarHeight + videoTrackHeight;
    int visibleGroupTracks = 0;
    for (const TrackType track : {TrackType::Zoom, TrackType::Layout}) {
        if (!(track == TrackType::Zoom ? isZoomTrackVisible() : isLayoutTrackVisible()))
            continue;
        ++visibleGroupTracks;
        height += isTrackExpanded(track) ? expandedTrackHeight : collapsedTrackHeight;
    }
    return height + trackSpacing * (2 + visibleGroupTracks);
}

// --- Properties -----------------------------------------------------------------------------

template <class T>
void TimelineViewModel::assign(T& field, const T& value, void (TimelineViewModel::*changedSignal)()) {
    if (field == value)
        return;
    field = value;
    emit(this->*changedSignal)();
}

void TimelineViewModel::setIsPlaying(bool value) { assign(m_isPlaying, value, &TimelineViewModel::isPlayingChanged); }
void TimelineViewModel::setCurrentTime(double value) { assign(m_currentTime, value, &TimelineViewModel::currentTimeChanged); }
void TimelineViewModel::setLastTime(double value) { assign(m_lastTime, value, &TimelineViewModel::lastTimeChanged); }
void TimelineViewModel::setScale(double value) { assign(m_scale, value, &TimelineViewModel::scaleChanged); }
void TimelineViewModel::setContainerWidth(double value) {
    assign(m_containerWidth, value, &TimelineViewModel::containerWidthChanged);
}
void TimelineViewModel::setMinScale(double value) { assign(m_minScale, value, &TimelineViewModel::minScaleChanged); }
void TimelineViewModel::setMaxScale(double value) { assign(m_maxScale, value, &TimelineViewModel::maxScaleChanged); }
void TimelineViewModel::setSelectedZoomGroupId(const QString& value) {
    assign(m_selectedZoomGroupId, value, &TimelineViewModel::selectedZoomGroupIdChanged);
}
void TimelineViewModel::setSelectedLayoutGroupId(const QString& value) {
    assign(m_selectedLayoutGroupId, value, &TimelineViewModel::selectedLayoutGroupIdChanged);
}
void TimelineViewModel::setSelectedVideoGroupId(const QString& value) {
    assign(m_selectedVideoGroupId, value, &TimelineViewModel::selectedVideoGroupIdChanged);
}
void TimelineViewModel::setIsInCuttingMode(bool value) {
    assign(m_isInCuttingMode, value, &TimelineViewModel::isInCuttingModeChanged);
}
void TimelineViewModel::setHoveredTrackType(TrackType value) {
    assign(m_hoveredTrackType, value, &TimelineViewModel::hoveredTrackTypeChanged);
}
void TimelineViewModel::setCurrentExpandedTrack(TrackType value) {
    assign(m_currentExpandedTrack, value, &TimelineViewModel::currentExpandedTrackChanged);
}
void TimelineViewModel::setIsOperationInProgress(bool value) {
    assign(m_isOperationInProgress, value, &TimelineViewModel::isOperationInProgressChanged);
}
void TimelineViewModel::setIsZoomTrackEnabled(bool value) {
    assign(m_isZoomTrackEnabled, value, &TimelineViewModel::isZoomTrackEnabledChanged);
}
void TimelineViewModel::setIsLayoutTrackEnabled(bool value) {
    assign(m_isLayoutTrackEnabled, value, &TimelineViewModel::isLayoutTrackEnabledChanged);
}

} // namespace qv
