#pragma once

#include "project/background_type.h"
#include "project/camera_position.h"
#include "project/cursor_info.h"
#include "project/cursor_type.h"
#include "project/group_type.h"
#include "project/layout_group.h"
#include "project/mouse_event.h"
#include "project/project_logger.h"
#include "project/record_meta_data.h"
#include "project/scene_config.h"
#include "project/stream_type.h"
#include "project/timeline_group.h"
#include "project/timeline_zoom_group.h"
#include "project/user_camera_config.h"
#include "project/video_config.h"
#include "scene/preview_audio_player.h"
#include "scene/scene_calculator.h"
#include "scene/scene_libraries.h"
#include "scene/scene_node.h"
#include "scene/spring_animation.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <future>
#include <memory>
#include <optional>
#include <utility>

class QTimer;

namespace qv {

class SceneBackground;
class SerialQueue;

// A recorded file the scene could not (wholly) use, for the editor to tell the user.
struct MediaProblem {
    enum class Kind {
        Missing,     // the file is not there
        Unreadable,  // not a file of its kind that can be opened, or no picture can be decoded
        NoVideo,     // no video track
        CutShort,    // the pictures end well before the recording's length
    };
    // Which of the recording's files it is, in the order the editor lists them: what the
    // project goes without follows from it.
    enum class Source { ScreenVideo, CameraVideo, MicrophoneAudio, SystemAudio, MouseEvents, KeyboardEvents, CursorShapes };
    QString path;
    Kind kind = Kind::Unreadable;
    QString detail;  // the system's or a decoder's own words, when it gave any
    Source source = Source::ScreenVideo;
    // CutShort: the time of the last picture that decodes, of the recording's length (s).
    double lastPicture = 0;
    double duration = 0;
};

// What a scene reads from outside its project folder; the defaults are the application's own.
struct SceneEnvironment {
    std::shared_ptr<WatermarkLibrary> watermarks;   // no watermarks when unset
    std::shared_ptr<BackgroundLibrary> backgrounds; // no custom backgrounds when unset
};

// The composition of one project: its look-and-feel settings as properties, its zoom, layout
// and segment lists, the cursor and camera data computed from the recording, and the node tree
// that the per-frame update brings to any time of the edited timeline.
//
// Threads: a scene is built synchronously on the caller's thread and belongs to the main thread
// afterwards. The editor's scene is then changed and updated on the main thread only; the
// export scene, a separate object, is updated on the export's own thread only. Camera-path
// recomputations after edits run on a worker of the scene and are installed on the main thread.
//
// Settings: assigning a setting always emits its change signal; the setting's effect (nodes,
// uniforms, background, audio, redraw) runs only when the value differs.
class Scene3D : public QObject {
    Q_OBJECT
    Q_PROPERTY(double mouseBaseScale READ mouseBaseScale WRITE setMouseBaseScale NOTIFY mouseBaseScaleChanged)
    Q_PROPERTY(bool isCursorHidden READ isCursorHidden WRITE setIsCursorHidden NOTIFY isCursorHiddenChanged)
    Q_PROPERTY(float cameraHeightRatio READ cameraHeightRatio WRITE setCameraHeightRatio NOTIFY cameraHeightRatioChanged)
    Q_PROPERTY(bool isCameraSizeResponsiveToZoom READ isCameraSizeResponsiveToZoom
                   WRITE setIsCameraSizeResponsiveToZoom NOTIFY isCameraSizeResponsiveToZoomChanged)
    Q_PROPERTY(double cameraCornerRadius READ cameraCornerRadius WRITE setCameraCornerRadius
                   NOTIFY cameraCornerRadiusChanged)
    Q_PROPERTY(QString cameraShape READ cameraShape WRITE setCameraShape NOTIFY cameraShapeChanged)
    Q_PROPERTY(bool isCameraMirroredHorizontally READ isCameraMirroredHorizontally
                   WRITE setIsCameraMirroredHorizontally NOTIFY isCameraMirroredHorizontallyChanged)
    Q_PROPERTY(bool memberWatermarkEnabled READ memberWatermarkEnabled WRITE setMemberWatermarkEnabled
                   NOTIFY memberWatermarkEnabledChanged)
    Q_PROPERTY(std::optional<QString> selectedCustomWatermarkId READ selectedCustomWatermarkId
                   WRITE setSelectedCustomWatermarkId NOTIFY selectedCustomWatermarkIdChanged)
    Q_PROPERTY(bool isMicrophoneMuted READ isMicrophoneMuted WRITE setIsMicrophoneMuted NOTIFY isMicrophoneMutedChanged)
    Q_PROPERTY(bool isSystemAudioMuted READ isSystemAudioMuted WRITE setIsSystemAudioMuted
                   NOTIFY isSystemAudioMutedChanged)
    Q_PROPERTY(float microphoneVolume READ microphoneVolume WRITE setMicrophoneVolume NOTIFY microphoneVolumeChanged)
    Q_PROPERTY(float systemAudioVolume READ systemAudioVolume WRITE setSystemAudioVolume NOTIFY systemAudioVolumeChanged)
    Q_PROPERTY(bool hasMicrophoneAudio READ hasMicrophoneAudio WRITE setHasMicrophoneAudio
                   NOTIFY hasMicrophoneAudioChanged)
    Q_PROPERTY(bool hasSystemAudio READ hasSystemAudio WRITE setHasSystemAudio NOTIFY hasSystemAudioChanged)
    Q_PROPERTY(qv::CursorType currentCursorType READ currentCursorType WRITE setCurrentCursorType
                   NOTIFY currentCursorTypeChanged)
    Q_PROPERTY(std::optional<qv::CursorType> forcedCursorType READ forcedCursorType WRITE setForcedCursorType
                   NOTIFY forcedCursorTypeChanged)
    Q_PROPERTY(bool showCameraVideo READ showCameraVideo WRITE setShowCameraVideo NOTIFY showCameraVideoChanged)
    Q_PROPERTY(QList<qv::TimelineZoomGroup> scenes READ scenes WRITE setScenes NOTIFY scenesChanged)
    Q_PROPERTY(QList<qv::TimelineGroup> timeline READ timeline WRITE setTimeline NOTIFY timelineChanged)
    Q_PROPERTY(QList<qv::LayoutGroup> layoutGroups READ layoutGroups WRITE setLayoutGroups NOTIFY layoutGroupsChanged)
    Q_PROPERTY(double cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY cornerRadiusChanged)
    Q_PROPERTY(double scale READ scale WRITE setScale NOTIFY scaleChanged)
    Q_PROPERTY(double shadowSize READ shadowSize WRITE setShadowSize NOTIFY shadowSizeChanged)
    Q_PROPERTY(double shadowOpacity READ shadowOpacity WRITE setShadowOpacity NOTIFY shadowOpacityChanged)
    Q_PROPERTY(double shadowBlur READ shadowBlur WRITE setShadowBlur NOTIFY shadowBlurChanged)
    Q_PROPERTY(double cameraShadowSize READ cameraShadowSize WRITE setCameraShadowSize NOTIFY cameraShadowSizeChanged)
    Q_PROPERTY(double cameraShadowOpacity READ cameraShadowOpacity WRITE setCameraShadowOpacity
                   NOTIFY cameraShadowOpacityChanged)
    Q_PROPERTY(double cameraShadowBlur READ cameraShadowBlur WRITE setCameraShadowBlur NOTIFY cameraShadowBlurChanged)
    Q_PROPERTY(qv::CameraPosition::Position cameraPosition READ cameraPosition WRITE setCameraPosition
                   NOTIFY cameraPositionChanged)
    Q_PROPERTY(qv::BackgroundType backgroundType READ backgroundType WRITE setBackgroundType
                   NOTIFY backgroundTypeChanged)
    Q_PROPERTY(QString gradientStyleName READ gradientStyleName WRITE setGradientStyleName
                   NOTIFY gradientStyleNameChanged)
    Q_PROPERTY(QString solidColorName READ solidColorName WRITE setSolidColorName NOTIFY solidColorNameChanged)
    Q_PROPERTY(QString wallpaperName READ wallpaperName WRITE setWallpaperName NOTIFY wallpaperNameChanged)
    Q_PROPERTY(std::optional<QString> customBackgroundId READ customBackgroundId WRITE setCustomBackgroundId
                   NOTIFY customBackgroundIdChanged)
    Q_PROPERTY(double motionIntensity READ motionIntensity WRITE setMotionIntensity NOTIFY motionIntensityChanged)
    Q_PROPERTY(float rotationIntensity READ rotationIntensity WRITE setRotationIntensity
                   NOTIFY rotationIntensityChanged)

public:
    // The editor's scene of a project that has just been recorded: the initial settings (the
    // card fills a display recording, and is framed for a window, application or area), with
    // zoom blocks computed from the recorded activity.
    static std::shared_ptr<Scene3D> forNewRecording(const QString& projectDirectory, VideoConfigPtr videoConfig,
                                                    SceneEnvironment environment = {});
    // The editor's scene of a project opened from its file: the settings and zoom blocks saved
    // in "project.json" (initial settings and automatic zoom when it cannot be read). A
    // recording no editor has saved yet (ProjectInfo::isUnsavedRecording(): killed while
    // recording, or with its editor open) is built as a new recording instead.
    static std::shared_ptr<Scene3D> forOpenedProject(const QString& projectDirectory, VideoConfigPtr videoConfig,
                                                     SceneEnvironment environment = {});
    // The export's own scene, from the editor scene's makeSceneConfig(). It takes copies of the
    // camera configurations and of `videoConfig`, so the editor's later edits never reach a
    // running export and the export's loading never writes into the editor's configuration.
    static std::shared_ptr<Scene3D> forExport(const QString& projectDirectory, const SceneConfig& settings,
                                              VideoConfigPtr videoConfig, SceneEnvironment environment = {});
    ~Scene3D() override;

    // --- The settings record ---------------------------------------------------------------
    SceneConfig makeSceneConfig() const;
    void apply(const SceneConfig& config);

    // --- Frames ------------------------------------------------------------------------------
    // Brings the node tree to time `time` (seconds on the edited timeline): cursor, zoom,
    // layout and camera overlay. A time that gives no finite frame is ignored.
    void update(double time);
    double currentPlaybackTime() const { return m_currentPlaybackTime; }
    // The planes to draw. The screen card shows TextureSource::ScreenFrame: the recorded
    // screen at sourceTime() of the frame's time; the camera plane the camera picture likewise.
    const NodeTree& nodeTree() const { return m_tree; }
    // The recording time shown at a timeline time: through the first segment containing it,
    // itself outside every segment.
    double sourceTime(double timelineTime) const;
    // The end of the last segment, 0 without segments.
    double timelineDuration() const;
    // Asks the preview to draw now and again 0.2 s later (redrawRequested); nothing without a
    // connected preview.
    void refreshView();

    // --- Zoom blocks -------------------------------------------------------------------------
    // Each change assigns the whole list; operations that move the camera path schedule its
    // recomputation. Indices out of range and unknown ids change nothing.
    QString addScene(double startTime, float zoom, double duration);
    // Puts a block back as it was (id, flags and focus point kept), in start order.
    void insertScene(const TimelineZoomGroup& block);
    void removeScene(qsizetype index);
    void toggleSceneDisabled(qsizetype index);
    void setAllScenesDisabled(bool disabled);
    void updateSceneZoom(qsizetype index, float zoom);
    void updateSceneIsManual(qsizetype index, bool isManual);
    // No point: the block has no focus point of its own again.
    void updateSceneCenter(qsizetype index, std::optional<QPointF> scalePoint);
    void updateSceneTimes(qsizetype index, double startTime, double endTime);
    // Replaces the block by two halves (of which only times, zoom and ids count) that carry its
    // flags and focus point; a half without an id gets a fresh one.
    std::optional<std::pair<QString, QString>> cutZoomRange(const QString& id, const TimelineZoomGroup& first,
                                                            const TimelineZoomGroup& second);
    bool undoCutZoomRange(const QString& firstId, const QString& secondId, const TimelineZoomGroup& cutBlock);
    // Recomputes the camera path from the frame of `time` on, 0.3 s after the last request;
    // requests within that delay recompute from the earliest of their times.
    void scheduleCameraPathUpdate(double time);

    // --- Layout blocks -----------------------------------------------------------------------
    // Without a configuration the block shares the scene's base configuration object.
    QString addLayoutGroup(double startTime, double duration, LayoutGroupType layoutType,
                           UserCameraConfigPtr cameraConfig = nullptr);
    // Puts back a block as it was (a redo), keeping the list sorted.
    void insertLayoutGroup(const LayoutGroup& group);
    void removeLayoutGroup(qsizetype index);
    void updateLayoutGroupTimes(qsizetype index, double startTime, double endTime);
    void updateLayoutType(qsizetype index, LayoutGroupType layoutType);
    void toggleLayoutGroupDisabled(qsizetype index, bool disabled);
    void updateLayoutCameraConfig(qsizetype index, UserCameraConfigPtr cameraConfig);
    LayoutGroupType cameraLayoutMode() const { return m_cameraLayoutMode; }

    // --- Segments (the segment table operations applied to this scene) -----------------------
    void skipTimelineSegment(const QString& id, bool isSkipped);
    void changeTimelineSpeed(const QString& id, float speed);
    std::optional<std::pair<QString, QString>> cutTimelineSegment(const QString& id, const TimelineGroup& first,
                                                                  const TimelineGroup& second);
    bool undoTimelineCut(const QString& firstId, const QString& secondId, const TimelineGroup& original);
    void setSegmentMicrophoneVolume(const QString& id, float volume);
    void setSegmentSystemVolume(const QString& id, float volume);
    // After a segment edit or its undo: cursor samples and events re-timed, camera path
    // recomputed from the start.
    void refreshTimelineDerivedData();
    // Announces that the preview audio must follow the segments, volumes or mutes.
    void reloadAudioConfiguration();
    // The player of the preview's audio mix, set by the preview (none until then).
    PreviewAudioPlayer* mixedAudioPlayer() const { return m_mixedAudioPlayer.get(); }
    void setMixedAudioPlayer(std::shared_ptr<PreviewAudioPlayer> player) { m_mixedAudioPlayer = std::move(player); }

    // --- Cursor, camera configuration, watermark ----------------------------------------------
    // Hiding and showing the cursor: the same as setIsCursorHidden(true) and (false).
    void setCursorHidden() { setIsCursorHidden(true); }
    void showCursor() { setIsCursorHidden(false); }
    // Shows the node of the effective cursor shape again, even when the cursor was not hidden.
    void refreshCursorAppearance();
    // The base camera configuration, made from the camera settings when there is none.
    UserCameraConfigPtr currentUserCameraConfig();
    UserCameraConfigPtr savedUserCameraConfig() const { return m_savedUserCameraConfig; }
    // Re-reads the selected watermark's placement from the library and moves its plane.
    void refreshCustomWatermarkNode();

    // --- Loaded and computed data (read only) --------------------------------------------------
    const VideoConfigPtr& videoConfig() const { return m_videoConfig; }
    // The recorded files that are missing or could not (wholly) be read, one entry a file in the
    // order of their sources (editor scenes only; empty for an export). A microphone, system
    // audio or camera file counts only when the recording made it: when its recording metadata
    // does not say, only a file that is there and cannot be read.
    const QList<MediaProblem>& mediaProblems() const { return m_mediaProblems; }
    std::optional<MediaProblem> mediaProblem(MediaProblem::Source source) const;
    StreamType streamType() const { return m_streamType; }
    // Built as a new recording (forNewRecording(), or an unsaved one opened from its file): its
    // editor treats it as one.
    bool isNewRecording() const { return m_isNewRecording; }
    const QString& projectDirectory() const { return m_projectDirectory; }
    const QList<MouseEvent>& mouseEvents() const { return m_mouseEvents; }
    const QList<PointTS>& rawSampledPoints() const { return m_rawSampledPoints; }
    const QList<NormalizedPointDataWithVelocity>& springPositions() const { return m_springPositions; }
    const QList<PointTSWithVelocity>& cameraMoveData() const { return m_cameraMoveData; }
    // Nodes of the tree (any may be absent).
    const SceneNodePtr& backgroundNode() const { return m_backgroundNode; }
    const SceneNodePtr& videoPlaneNode() const { return m_videoPlaneNode; }
    const SceneNodePtr& shadowPlaneNode() const { return m_shadowPlaneNode; }
    const SceneNodePtr& cameraVideoPlaneNode() const { return m_cameraVideoPlaneNode; }
    const SceneNodePtr& cameraShadowPlaneNode() const { return m_cameraShadowPlaneNode; }
    const SceneNodePtr& mouseNode() const { return m_mouseNode; }
    const QHash<CursorType, SceneNodePtr>& cursorNodes() const { return m_cursorNodes; }
    const SceneNodePtr& customWatermarkNode() const { return m_customWatermarkNode; }

    // --- Settings ----------------------------------------------------------------------------
    double mouseBaseScale() const { return m_mouseBaseScale; }
    void setMouseBaseScale(double value);
    bool isCursorHidden() const { return m_isCursorHidden; }
    void setIsCursorHidden(bool value);
    float cameraHeightRatio() const { return m_cameraHeightRatio; }
    void setCameraHeightRatio(float value);
    bool isCameraSizeResponsiveToZoom() const { return m_isCameraSizeResponsiveToZoom; }
    void setIsCameraSizeResponsiveToZoom(bool value);
    double cameraCornerRadius() const { return m_cameraCornerRadius; }
    void setCameraCornerRadius(double value);
    QString cameraShape() const { return m_cameraShape; }
    void setCameraShape(const QString& value);
    bool isCameraMirroredHorizontally() const { return m_isCameraMirroredHorizontally; }
    void setIsCameraMirroredHorizontally(bool value);
    bool memberWatermarkEnabled() const { return m_memberWatermarkEnabled; }
    void setMemberWatermarkEnabled(bool value);
    std::optional<QString> selectedCustomWatermarkId() const { return m_selectedCustomWatermarkId; }
    void setSelectedCustomWatermarkId(const std::optional<QString>& value);
    bool isMicrophoneMuted() const { return m_isMicrophoneMuted; }
    void setIsMicrophoneMuted(bool value);
    bool isSystemAudioMuted() const { return m_isSystemAudioMuted; }
    void setIsSystemAudioMuted(bool value);
    float microphoneVolume() const { return m_microphoneVolume; }
    void setMicrophoneVolume(float value);
    float systemAudioVolume() const { return m_systemAudioVolume; }
    void setSystemAudioVolume(float value);
    bool hasMicrophoneAudio() const { return m_hasMicrophoneAudio; }
    void setHasMicrophoneAudio(bool value);
    bool hasSystemAudio() const { return m_hasSystemAudio; }
    void setHasSystemAudio(bool value);
    CursorType currentCursorType() const { return m_currentCursorType; }
    void setCurrentCursorType(const CursorType& value);
    std::optional<CursorType> forcedCursorType() const { return m_forcedCursorType; }
    void setForcedCursorType(const std::optional<CursorType>& value);
    bool showCameraVideo() const { return m_showCameraVideo; }
    void setShowCameraVideo(bool value);
    QList<TimelineZoomGroup> scenes() const { return m_scenes; }
    void setScenes(const QList<TimelineZoomGroup>& value);
    QList<TimelineGroup> timeline() const { return m_timeline; }
    void setTimeline(const QList<TimelineGroup>& value);
    QList<LayoutGroup> layoutGroups() const { return m_layoutGroups; }
    void setLayoutGroups(const QList<LayoutGroup>& value);
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double value);
    double scale() const { return m_scale; }
    void setScale(double value);
    double shadowSize() const { return m_shadowSize; }
    void setShadowSize(double value);
    double shadowOpacity() const { return m_shadowOpacity; }
    void setShadowOpacity(double value);
    double shadowBlur() const { return m_shadowBlur; }
    void setShadowBlur(double value);
    double cameraShadowSize() const { return m_cameraShadowSize; }
    void setCameraShadowSize(double value);
    double cameraShadowOpacity() const { return m_cameraShadowOpacity; }
    void setCameraShadowOpacity(double value);
    double cameraShadowBlur() const { return m_cameraShadowBlur; }
    void setCameraShadowBlur(double value);
    CameraPosition::Position cameraPosition() const { return m_cameraPosition; }
    void setCameraPosition(CameraPosition::Position value);
    BackgroundType backgroundType() const { return m_backgroundType; }
    void setBackgroundType(BackgroundType value);
    QString gradientStyleName() const { return m_gradientStyleName; }
    void setGradientStyleName(const QString& value);
    QString solidColorName() const { return m_solidColorName; }
    void setSolidColorName(const QString& value);
    QString wallpaperName() const { return m_wallpaperName; }
    void setWallpaperName(const QString& value);
    std::optional<QString> customBackgroundId() const { return m_customBackgroundId; }
    void setCustomBackgroundId(const std::optional<QString>& value);
    // The built-in kind last shown: what the custom kind shows while it has no image.
    BackgroundType backgroundUnderCustom() const { return m_backgroundUnderCustom; }
    double motionIntensity() const { return m_motionIntensity; }
    void setMotionIntensity(double value);
    float rotationIntensity() const { return m_rotationIntensity; }
    void setRotationIntensity(float value);

signals:
    void redrawRequested();
    void audioConfigurationChanged();
    // A recomputed camera path was installed (or emptied) on the main thread.
    void cameraMoveDataChanged();

    void mouseBaseScaleChanged();
    void isCursorHiddenChanged();
    void cameraHeightRatioChanged();
    void isCameraSizeResponsiveToZoomChanged();
    void cameraCornerRadiusChanged();
    void cameraShapeChanged();
    void isCameraMirroredHorizontallyChanged();
    void memberWatermarkEnabledChanged();
    void selectedCustomWatermarkIdChanged();
    void isMicrophoneMutedChanged();
    void isSystemAudioMutedChanged();
    void microphoneVolumeChanged();
    void systemAudioVolumeChanged();
    void hasMicrophoneAudioChanged();
    void hasSystemAudioChanged();
    void currentCursorTypeChanged();
    void forcedCursorTypeChanged();
    void showCameraVideoChanged();
    void scenesChanged();
    void timelineChanged();
    void layoutGroupsChanged();
    void cornerRadiusChanged();
    void scaleChanged();
    void shadowSizeChanged();
    void shadowOpacityChanged();
    void shadowBlurChanged();
    void cameraShadowSizeChanged();
    void cameraShadowOpacityChanged();
    void cameraShadowBlurChanged();
    void cameraPositionChanged();
    void backgroundTypeChanged();
    void gradientStyleNameChanged();
    void solidColorNameChanged();
    void wallpaperNameChanged();
    void customBackgroundIdChanged();
    void motionIntensityChanged();
    void rotationIntensityChanged();

private:
    enum class Kind { NewRecording, OpenedProject, Export };
    // The user setting that remembers the watermark switch across projects.
    static inline const QString memberWatermarkEnabledKey = QStringLiteral("memberWatermarkEnabled");
    Scene3D(QString projectDirectory, VideoConfigPtr videoConfig, SceneEnvironment environment);
    static std::shared_ptr<Scene3D> build(Kind kind, const QString& projectDirectory, VideoConfigPtr videoConfig,
                                          SceneEnvironment environment, const SceneConfig* exportSettings);
    void construct(Kind kind, const SceneConfig* exportSettings);
    // An editor's scene lets go of a library image deleted in any window, as the deleting
    // window's panel does; not undoable. Export scenes keep what they were built with.
    void followLibraryRemovals();

    // Stores the value and announces it; true when it differs from the old one.
    template <class T>
    bool store(T& field, const T& value, void (Scene3D::*changed)());

    // Loading. The check of the screen video's pictures decodes: it runs beside the rest of the
    // loading and its answer is collected at the end (invalid when nothing is checked).
    std::future<std::optional<MediaProblem>> loadVideoInfo();
    void loadEvents();
    void checkRecordedAudio();
    // Lists a problem when the scene lists them (an editor's scene).
    void noteMediaProblem(MediaProblem problem);
    // Whether the recording made the optional track whose file is at `path`.
    bool wasRecorded(bool RecordedTracks::*track, const QString& path) const;
    void rebuildCursorPositions();
    PlaneMapping planeMapping() const;
    QSizeF inputFrame() const;

    // Node tree.
    void setupScene();
    void createVideoShadowPlane(double width);
    void updateVideoShadow();
    void setCardShadowUniforms(double cardWidthUV, double cardHeightUV, double offsetU, double offsetV);
    void makeRoundedRectMask();
    void preloadCursorImages();
    void addCursorNode(const CursorType& type, const QImage& image, const CursorInfo& info);

    // Background.
    void updateBackgroundMaterial();
    void applyCustomBackground();
    void syncBackgroundRenderer();
    void showBuiltInBackground(BackgroundType kind);

    // Camera overlay and layouts.
    void createCameraShadowPlane();
    void updateCameraShadowUniforms();
    void updateCameraOverlay(float zoomScale);
    void updateCameraShape();
    std::pair<double, double> cameraPlaneAspect() const;
    void updateCameraPlaneGeometry();
    void updateCameraVisibility();
    void applyLayout(double time, float cameraScale);
    void applyUserCameraConfig(const UserCameraConfig& config, float cameraScale);
    void hideCameraForClosedLayout();
    void applyCameraFullscreenLayout(float cameraScale);
    void restoreUserCameraConfiguration(float cameraScale);
    void ensureSavedUserCameraConfig();

    // Zoom and camera path.
    void buildAutomaticZoom();
    void recomputeCameraPath();
    void launchCameraPathRecompute(double time);
    void installCameraPath(quint64 generation, QList<PointTSWithVelocity> path);
    void replaceScene(qsizetype index, const TimelineZoomGroup& block);
    float updateZoom(qsizetype frame, double time);
    void applyZoom(float x, float y, double zoom);

    // Cursor.
    void updateCursorAppearance();
    void updateMouseNode(qsizetype index);

    // Watermark.
    void updateCustomWatermark();
    void createCustomWatermarkNode(const WatermarkPlacement& watermark);
    void removeCustomWatermarkNode();

    // Segments.
    template <class Edit>
    void editSegments(Edit edit, bool refreshDerivedData);

    QString m_projectDirectory;
    ProjectLogHandle m_projectLog; // the project's log stays open while the scene lives
    VideoConfigPtr m_videoConfig;
    SceneEnvironment m_environment;
    StreamType m_streamType = StreamType::Screen;
    bool m_isNewRecording = false;
    UserCameraConfigPtr m_savedUserCameraConfig;
    LayoutGroupType m_cameraLayoutMode = LayoutGroupType::Base;
    bool m_missingCameraNodeReported = false;
    std::shared_ptr<PreviewAudioPlayer> m_mixedAudioPlayer;
    double m_currentPlaybackTime = 0;

    // Settings.
    double m_mouseBaseScale = 2.0;
    bool m_isCursorHidden = false;
    float m_cameraHeightRatio = 0.3f;
    bool m_isCameraSizeResponsiveToZoom = true;
    double m_cameraCornerRadius = 20.0;
    QString m_cameraShape = QStringLiteral("circle");
    bool m_isCameraMirroredHorizontally = false;
    bool m_memberWatermarkEnabled = false;
    std::optional<QString> m_selectedCustomWatermarkId;
    bool m_isMicrophoneMuted = false;
    bool m_isSystemAudioMuted = false;
    float m_microphoneVolume = 1.0f;
    float m_systemAudioVolume = 1.0f;
    bool m_hasMicrophoneAudio = false;
    bool m_hasSystemAudio = false;
    CursorType m_currentCursorType = CursorType::Kind::Arrow;
    std::optional<CursorType> m_forcedCursorType;
    bool m_showCameraVideo = true;
    QList<TimelineZoomGroup> m_scenes;
    QList<TimelineGroup> m_timeline;
    QList<LayoutGroup> m_layoutGroups;
    double m_cornerRadius = 4.0;
    double m_scale = 0.8;
    double m_shadowSize = defaultShadowSize;
    double m_shadowOpacity = defaultShadowOpacity;
    double m_shadowBlur = defaultShadowBlur;
    double m_cameraShadowSize = defaultShadowSize;
    double m_cameraShadowOpacity = defaultShadowOpacity;
    double m_cameraShadowBlur = defaultShadowBlur;
    CameraPosition::Position m_cameraPosition = CameraPosition::Position::BottomLeft;
    BackgroundType m_backgroundType = BackgroundType::Wallpaper;
    QString m_gradientStyleName = defaultGradientStyleName;
    QString m_solidColorName = defaultSolidColorName;
    QString m_wallpaperName = defaultWallpaperName;
    std::optional<QString> m_customBackgroundId;
    BackgroundType m_backgroundUnderCustom = BackgroundType::Wallpaper;
    double m_motionIntensity = 0.0;
    float m_rotationIntensity = defaultRotationIntensity;

    // Events, samples and paths.
    QList<MediaProblem> m_mediaProblems;
    bool m_listsMediaProblems = false;
    std::optional<RecordedTracks> m_recordedTracks;  // unknown when the recording did not say
    QList<MouseEvent> m_mouseEvent; // mouse records only
    QList<MouseEvent> m_mouseEvents;
    QList<MouseEvent> m_originalMouseEvents;
    QList<PointTS> m_originalRawPoints;
    QList<PointTS> m_rawSampledPoints;
    QList<NormalizedPointData> m_sampledPositions;
    QList<NormalizedPointDataWithVelocity> m_springPositions;
    VelocityExtremes m_mouseVelocity;
    QList<PointTSWithVelocity> m_cameraMoveData;

    // Camera-path recomputation after edits: a debounce timer, a worker, and generations so
    // that an older result never replaces a newer one.
    QTimer* m_cameraPathTimer = nullptr;
    double m_cameraPathTime = 0;
    std::unique_ptr<SerialQueue> m_cameraPathQueue;
    std::shared_ptr<std::atomic<quint64>> m_latestCameraPathGeneration = std::make_shared<std::atomic<quint64>>(0);
    quint64 m_installedCameraPathGeneration = 0;
    std::optional<qsizetype> m_pendingCameraPathStart; // earliest start of a launched, not installed recompute

    // The node tree.
    NodeTree m_tree;
    std::unique_ptr<SceneBackground> m_background;
    SceneNodePtr m_backgroundNode;
    SceneNodePtr m_videoPlaneNode;
    SceneNodePtr m_shadowPlaneNode;
    SceneNodePtr m_cameraVideoPlaneNode;
    SceneNodePtr m_cameraShadowPlaneNode;
    SceneNodePtr m_mouseNode;
    SceneNodePtr m_customWatermarkNode;
    QHash<CursorType, SceneNodePtr> m_cursorNodes;
    CursorType m_lastCursorType = CursorType::Kind::Other;
};

} // namespace qv
