#pragma once

#include "base/error.h"
#include "editing/edit_command.h"
#include "project/group_type.h"
#include "project/layout_group.h"
#include "project/user_camera_config.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class QTimer;

namespace qv {

class EditHistoryManager;
class PreviewAudioPlayer;
class Scene3D;

// The timeline's rows, in points: the timeline view lays them out, and totalTimelineHeight()
// adds them up for the editor.
namespace TimelineMetrics {
inline constexpr double toolbarHeight = 40;
inline constexpr double rulerHeight = 32;
inline constexpr double videoTrackHeight = 48;
inline constexpr double expandedTrackHeight = 48;
inline constexpr double collapsedTrackHeight = 24;
inline constexpr double trackSpacing = 4;
} // namespace TimelineMetrics

// The timeline's state of one editor window, which the timeline, sidebar, preview and title
// bar bind to: playback (running flag, playhead, duration), the timeline's scale and visible
// width, the selection of one block per track, hover and expansion of the zoom and layout
// tracks, the cut tool and the drag flags. Its edit operations turn timeline gestures into
// commands on the window's edit history.
//
// One second of timeline is 100 × scale points wide. The scene and the history are held
// weakly; until a scene is set every scene query answers as for an empty scene and every edit
// does nothing. Each property has its own change signal (sent when the value changes);
// changed() tells every view to read the model and the scene again. Main thread only.
class TimelineViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)
    Q_PROPERTY(double currentTime READ currentTime WRITE setCurrentTime NOTIFY currentTimeChanged)
    Q_PROPERTY(double duration READ duration WRITE setDuration NOTIFY durationChanged)
    Q_PROPERTY(double lastTime READ lastTime WRITE setLastTime NOTIFY lastTimeChanged)
    Q_PROPERTY(double scale READ scale WRITE setScale NOTIFY scaleChanged)
    Q_PROPERTY(double containerWidth READ containerWidth WRITE setContainerWidth NOTIFY containerWidthChanged)
    Q_PROPERTY(double minScale READ minScale WRITE setMinScale NOTIFY minScaleChanged)
    Q_PROPERTY(double maxScale READ maxScale WRITE setMaxScale NOTIFY maxScaleChanged)
    Q_PROPERTY(QString selectedZoomGroupId READ selectedZoomGroupId WRITE setSelectedZoomGroupId
                   NOTIFY selectedZoomGroupIdChanged)
    Q_PROPERTY(QString selectedLayoutGroupId READ selectedLayoutGroupId WRITE setSelectedLayoutGroupId
                   NOTIFY selectedLayoutGroupIdChanged)
    Q_PROPERTY(QString selectedVideoGroupId READ selectedVideoGroupId WRITE setSelectedVideoGroupId
                   NOTIFY selectedVideoGroupIdChanged)
    Q_PROPERTY(bool isInCuttingMode READ isInCuttingMode WRITE setIsInCuttingMode NOTIFY isInCuttingModeChanged)
    Q_PROPERTY(qv::TrackType hoveredTrackType READ hoveredTrackType NOTIFY hoveredTrackTypeChanged)
    Q_PROPERTY(qv::TrackType currentExpandedTrack READ currentExpandedTrack NOTIFY currentExpandedTrackChanged)
    Q_PROPERTY(bool isOperationInProgress READ isOperationInProgress WRITE setIsOperationInProgress
                   NOTIFY isOperationInProgressChanged)
    Q_PROPERTY(bool isZoomTrackEnabled READ isZoomTrackEnabled WRITE setIsZoomTrackEnabled
                   NOTIFY isZoomTrackEnabledChanged)
    Q_PROPERTY(bool isLayoutTrackEnabled READ isLayoutTrackEnabled WRITE setIsLayoutTrackEnabled
                   NOTIFY isLayoutTrackEnabledChanged)
    // Track layout, derived from the scene's lists and the switches above.
    Q_PROPERTY(bool hasNoZoomOrLayoutGroups READ hasNoZoomOrLayoutGroups NOTIFY changed)
    Q_PROPERTY(bool isZoomTrackVisible READ isZoomTrackVisible NOTIFY changed)
    Q_PROPERTY(bool isLayoutTrackVisible READ isLayoutTrackVisible NOTIFY changed)
    Q_PROPERTY(bool canCreateLayoutTrack READ canCreateLayoutTrack NOTIFY changed)
    Q_PROPERTY(double totalTimelineHeight READ totalTimelineHeight NOTIFY changed)

public:
    // A group track hovered this long expands.
    static constexpr double hoverDebounceDelay = 0.3;

    TimelineViewModel(double duration, const std::shared_ptr<Scene3D>& scene, QString projectIdentifier,
                      QString projectDirectory, std::optional<QString> originalFile, QObject* parent = nullptr);
    // Clears the edit history, which ends with the window.
    ~TimelineViewModel() override;

    // --- Wiring (by the editor window) -------------------------------------------------------
    std::shared_ptr<Scene3D> scene() const { return m_scene.lock(); }
    void setScene(const std::shared_ptr<Scene3D>& scene);
    EditHistoryManager* editHistoryManager() const;
    void setEditHistoryManager(EditHistoryManager* history);
    const QString& projectIdentifier() const { return m_projectIdentifier; }
    const QString& projectDirectory() const { return m_projectDirectory; }
    const std::optional<QString>& originalFile() const { return m_originalFile; }

    // --- Playback ----------------------------------------------------------------------------
    // The preview clock's "TimeUpdate" ticks advance the playhead while playing; at the end of
    // the timeline playback stops and the playhead returns to 0. The scene's audio player is
    // moved to the playhead at every play, pause and jump.
    void play();
    void pause();
    void seekToStart();
    void seekToEnd();
    void advancePlayhead();

    // --- Scale -------------------------------------------------------------------------------
    // Fits the whole timeline into containerWidth (nothing while it is 20 points or less).
    void fitToWidth();
    // With refit, the timeline is fitted to the width again 0.1 s later.
    void setDuration(double duration, bool refit = false);
    // Keeps the playhead's distance from the visible area's left edge (x in the timeline's
    // content) before a zoom change; the view scrolls to scale × currentTime × 100 − offset after.
    void updateLastPreviewOffset(double visibleLeftX);
    double lastPreviewOffset() const { return m_lastPreviewOffset; }

    // --- Selection and hover -----------------------------------------------------------------
    // Selects the block at an index of the track's list and clears the other tracks' ids.
    void select(qsizetype index, TrackType trackType);
    void setHoveredTrack(TrackType trackType, bool isHovering);

    // --- Track layout ------------------------------------------------------------------------
    bool hasNoZoomOrLayoutGroups() const;
    bool isZoomTrackVisible() const;
    bool isLayoutTrackVisible() const;
    bool canCreateLayoutTrack() const;
    bool isTrackExpanded(TrackType trackType) const;
    double totalTimelineHeight() const;

    // --- Edit operations ---------------------------------------------------------------------
    // Each checks the request against the scene, builds one command and executes it on the
    // edit history; a refused request changes nothing and reports nothing.
    void cutTimeline(double time);
    void toggleTimelineSkip(const QString& segmentId);
    void changeTimelineMicrophoneVolume(const QString& segmentId, float volume);
    void changeTimelineSystemVolume(const QString& segmentId, float volume);
    void mergeWithPrevious(const QString& segmentId);
    void mergeWithNext(const QString& segmentId);
    // Whether the merge would be accepted: the segments touch on the timeline and in the
    // recording, and play alike.
    bool canMergeWithPrevious(const QString& segmentId) const;
    bool canMergeWithNext(const QString& segmentId) const;
    void cutZoomRange(const QString& zoomGroupId, double time);
    void removeScene(qsizetype index);
    void toggleSceneDisabled(qsizetype index);
    void updateSceneZoom(qsizetype index, float zoom);
    void setAllScenesDisabled(bool disabled);
    void updateSceneEnd(qsizetype index, double oldStartTime, double oldEndTime, double newStartTime,
                        double newEndTime);
    void duplicateScene(qsizetype index);
    void applyZoomToAll(qsizetype index);
    void addLayout(LayoutGroupType type, double startTime, double minTimeInterval);
    void updateLayoutEnd(qsizetype index, double oldStartTime, double oldEndTime, double newStartTime,
                         double newEndTime);
    void updateLayoutType(qsizetype index, LayoutGroupType type);
    void removeLayout(qsizetype index);
    void duplicateLayout(qsizetype index);
    void toggleLayoutDisabled(qsizetype index);
    void updateLayoutCameraConfig(qsizetype index, UserCameraConfigPtr config, UserCameraConfigPtr previousConfig);
    void clearSelection();
    // Deletes the project's folder; once it has left its place asks for the launcher and for
    // this editor window to close. A failed deletion is logged and reported
    // (projectDeletionFailed); the editor stays open when the project was kept, and closes
    // when only the removal of the moved-aside rest failed.
    void closeEditor();

    // --- Properties --------------------------------------------------------------------------
    bool isPlaying() const { return m_isPlaying; }
    double currentTime() const { return m_currentTime; }
    void setCurrentTime(double value);
    double duration() const { return m_duration; }
    double lastTime() const { return m_lastTime; }
    void setLastTime(double value);
    double scale() const { return m_scale; }
    void setScale(double value);
    double containerWidth() const { return m_containerWidth; }
    void setContainerWidth(double value);
    double minScale() const { return m_minScale; }
    void setMinScale(double value);
    double maxScale() const { return m_maxScale; }
    void setMaxScale(double value);
    QString selectedZoomGroupId() const { return m_selectedZoomGroupId; }
    void setSelectedZoomGroupId(const QString& value);
    QString selectedLayoutGroupId() const { return m_selectedLayoutGroupId; }
    void setSelectedLayoutGroupId(const QString& value);
    QString selectedVideoGroupId() const { return m_selectedVideoGroupId; }
    void setSelectedVideoGroupId(const QString& value);
    bool isInCuttingMode() const { return m_isInCuttingMode; }
    void setIsInCuttingMode(bool value);
    TrackType hoveredTrackType() const { return m_hoveredTrackType; }
    TrackType currentExpandedTrack() const { return m_currentExpandedTrack; }
    bool isOperationInProgress() const { return m_isOperationInProgress; }
    void setIsOperationInProgress(bool value);
    bool isZoomTrackEnabled() const { return m_isZoomTrackEnabled; }
    void setIsZoomTrackEnabled(bool value);
    bool isLayoutTrackEnabled() const { return m_isLayoutTrackEnabled; }
    void setIsLayoutTrackEnabled(bool value);

signals:
    // Every view reads the model and the scene again.
    void changed();

    void isPlayingChanged();
    void currentTimeChanged();
    void durationChanged();
    void lastTimeChanged();
    void scaleChanged();
    void containerWidthChanged();
    void minScaleChanged();
    void maxScaleChanged();
    void selectedZoomGroupIdChanged();
    void selectedLayoutGroupIdChanged();
    void selectedVideoGroupIdChanged();
    void isInCuttingModeChanged();
    void hoveredTrackTypeChanged();
    void currentExpandedTrackChanged();
    void isOperationInProgressChanged();
    void isZoomTrackEnabledChanged();
    void isLayoutTrackEnabledChanged();

    // closeEditor(): the project is gone; show the launcher, then close the window registered
    // under the project's identifier.
    void mainWindowRequested();
    void closeWindowRequested(const QString& identifier);
    // closeEditor() could not delete the project whole; `error` (a ProjectDeletionError) says
    // whether it was kept or where its rest lies.
    void projectDeletionFailed(const qv::Error& error);

private:
    template <class T>
    void assign(T& field, const T& value, void (TimelineViewModel::*changedSignal)());
    void setIsPlaying(bool value);
    void setHoveredTrackType(TrackType value);
    void setCurrentExpandedTrack(TrackType value);
    // The scene's player of the preview audio, if any.
    PreviewAudioPlayer* audioPlayer() const;
    void jumpTo(double time);
    // Executes the command on the edit history, when there is one.
    void run(EditCommandPtr command);
    void mergeSegments(qsizetype earlierIndex, const std::shared_ptr<Scene3D>& scene);

    bool m_isPlaying = false;
    double m_currentTime = 0;
    double m_duration = 0;
    double m_lastTime = 0;
    qint64 m_lastFrameTime = 0; // monotonic nanoseconds of the last playback tick
    double m_scale = 1.0;
    double m_containerWidth = 0;
    double m_minScale = 0.5;
    double m_maxScale = 3.0;
    QString m_selectedZoomGroupId;
    QString m_selectedLayoutGroupId;
    QString m_selectedVideoGroupId;
    std::weak_ptr<Scene3D> m_scene;
    bool m_isInCuttingMode = false;
    TrackType m_hoveredTrackType = TrackType::None;
    TrackType m_currentExpandedTrack = TrackType::None;
    TrackType m_pendingExpandedTrack = TrackType::None;
    bool m_isOperationInProgress = false;
    QPointer<EditHistoryManager> m_editHistoryManager;
    QTimer* m_hoverDebounceTimer = nullptr;
    QString m_projectIdentifier;
    QString m_projectDirectory;
    std::optional<QString> m_originalFile;
    double m_lastPreviewOffset = 0;
    bool m_isZoomTrackEnabled = false;
    bool m_isLayoutTrackEnabled = false;
};

} // namespace qv
