#include "scene/scene3d.h"

#include "base/logging.h"
#include "base/serial_queue.h"
#include "base/settings_keys.h"
#include "project/project_info.h"
#include "project/project_logger.h"
#include "scene/scene_background.h"

#include <QCoreApplication>
#include <QHash>
#include <QMetaMethod>
#include <QTimer>

#include <algorithm>

namespace qv {
namespace {

// The render rate every scene counts its frames at, preview and export alike.
constexpr double sceneFrameRate = 60;

// A copy of the settings whose camera configurations are new objects, so that nothing the
// editor changes later reaches the copy. Blocks that shared one object share its copy.
SceneConfig withCopiedCameraConfigs(SceneConfig config) {
    QHash<const UserCameraConfig*, UserCameraConfigPtr> copies;
    const auto copyOf = [&](const UserCameraConfigPtr& original) -> UserCameraConfigPtr {
        if (!original)
            return nullptr;
        UserCameraConfigPtr& copy = copies[original.get()];
        if (!copy)
            copy = original->copy();
        return copy;
    };
    config.savedUserCameraConfig = copyOf(config.savedUserCameraConfig);
    for (LayoutGroup& group : config.layoutGroups)
        group.cameraConfig = copyOf(group.cameraConfig);
    return config;
}

} // namespace

Scene3D::Scene3D(QString projectDirectory, VideoConfigPtr videoConfig, SceneEnvironment environment)
    : m_projectDirectory(std::move(projectDirectory)), m_videoConfig(std::move(videoConfig)),
      m_environment(std::move(environment)),
      m_memberWatermarkEnabled(UserDefaults::value(memberWatermarkEnabledKey).toBool()) {}

Scene3D::~Scene3D() {
    // Results of a recomputation still running are dropped: the worker holds no reference to
    // the scene, and its hand-over checks that the scene still exists.
    m_latestCameraPathGeneration->store(0);
}

std::shared_ptr<Scene3D> Scene3D::forNewRecording(const QString& projectDirectory, VideoConfigPtr videoConfig,
                                                  SceneEnvironment environment) {
    return build(Kind::NewRecording, projectDirectory, std::move(videoConfig), std::move(environment), nullptr);
}

std::shared_ptr<Scene3D> Scene3D::forOpenedProject(const QString& projectDirectory, VideoConfigPtr videoConfig,
                                                   SceneEnvironment environment) {
    return build(Kind::OpenedProject, projectDirectory, std::move(videoConfig), std::move(environment), nullptr);
}

std::shared_ptr<Scene3D> Scene3D::forExport(const QString& projectDirectory, const SceneConfig& settings,
                                            VideoConfigPtr videoConfig, SceneEnvironment environment) {
    const SceneConfig copied = withCopiedCameraConfigs(settings);
    // Loading writes the sizes and durations it reads into the configuration: a copy, so a scene
    // built on a worker never writes into the one the editor reads meanwhile.
    VideoConfigPtr own = videoConfig ? std::make_shared<VideoConfig>(*videoConfig) : nullptr;
    return build(Kind::Export, projectDirectory, std::move(own), std::move(environment), &copied);
}

std::shared_ptr<Scene3D> Scene3D::build(Kind kind, const QString& projectDirectory, VideoConfigPtr videoConfig,
                                        SceneEnvironment environment, const SceneConfig* exportSettings) {
    if (!videoConfig)
        videoConfig = std::make_shared<VideoConfig>();
    if (videoConfig->filePaths.projectDirectory != projectDirectory)
        videoConfig->filePaths.setProjectDirectory(projectDirectory);
    std::shared_ptr<Scene3D> scene(new Scene3D(projectDirectory, std::move(videoConfig), std::move(environment)));
    scene->construct(kind, exportSettings);
    // Built on a loading thread, the scene is driven from the main thread afterwards.
    if (const QCoreApplication* application = QCoreApplication::instance();
        application && scene->thread() != application->thread())
        scene->moveToThread(application->thread());
    return scene;
}

void Scene3D::construct(Kind kind, const SceneConfig* exportSettings) {
    m_projectLog = ProjectLogger::shared().logger(m_projectDirectory);
    m_videoConfig->updateRenderFPS(sceneFrameRate);

    std::optional<ProjectInfo> projectInfo;
    QString projectInfoError;
    if (kind != Kind::Export) {
        auto read = readProjectInfo(m_projectDirectory);
        if (read) {
            projectInfo = std::move(*read);
            if (projectInfo->recordMetaData) {
                m_streamType = projectInfo->recordMetaData->streamType;
                m_recordedTracks = projectInfo->recordMetaData->recordedTracks;
            }
            // Whoever opens it, a recording no editor has saved yet (a killed one, or one whose
            // editor was killed) is a new recording: its own record says so.
            if (kind == Kind::OpenedProject && projectInfo->isUnsavedRecording())
                kind = Kind::NewRecording;
        } else {
            projectInfoError = read.error().description();
        }
    }
    m_isNewRecording = kind == Kind::NewRecording;
    m_listsMediaProblems = kind != Kind::Export;
    if (kind == Kind::NewRecording) {
        // Initial values, not changes: nothing is announced and no effect runs.
        if (m_streamType == StreamType::Screen) {
            m_scale = 1.0;
            m_cornerRadius = 0.0;
        } else {
            m_scale = 0.8;
            m_cornerRadius = 4.0;
        }
    }

    bool automaticZoom = kind == Kind::NewRecording;
    if (kind == Kind::OpenedProject) {
        if (projectInfo) {
            apply(projectInfo->sceneConfig);
        } else {
            QV_LOG_ERROR("Failed to load scene config: {}", projectInfoError);
            automaticZoom = true;
        }
    } else if (kind == Kind::Export) {
        apply(*exportSettings);
    }

    std::future<std::optional<MediaProblem>> pictureCheck = loadVideoInfo();
    setupScene();
    loadEvents();
    checkRecordedAudio();
    preloadCursorImages();
    rebuildCursorPositions();

    if (automaticZoom)
        buildAutomaticZoom();
    else
        recomputeCameraPath();

    // Made before the first frame so that the base layout has a configuration to place by.
    ensureSavedUserCameraConfig();
    if (kind != Kind::Export)
        followLibraryRemovals();
    update(0);
    if (pictureCheck.valid())
        if (std::optional<MediaProblem> problem = pictureCheck.get())
            noteMediaProblem(std::move(*problem));
    std::stable_sort(m_mediaProblems.begin(), m_mediaProblems.end(),
                     [](const MediaProblem& a, const MediaProblem& b) { return a.source < b.source; });
}

void Scene3D::followLibraryRemovals() {
    if (const std::shared_ptr<WatermarkLibrary>& watermarks = m_environment.watermarks)
        connect(watermarks.get(), &WatermarkLibrary::removed, this, [this](const QString& id) {
            if (m_selectedCustomWatermarkId == id)
                setSelectedCustomWatermarkId(std::nullopt);
        });
    if (const std::shared_ptr<BackgroundLibrary>& backgrounds = m_environment.backgrounds)
        connect(backgrounds.get(), &BackgroundLibrary::removed, this, [this](const QString& id) {
            if (m_customBackgroundId != id)
                return;
            setCustomBackgroundId(std::nullopt);
            if (m_backgroundType == BackgroundType::Custom)
                setBackgroundType(BackgroundType::Wallpaper);
        });
}

SceneConfig Scene3D::makeSceneConfig() const {
    SceneConfig config;
    config.cornerRadius = m_cornerRadius;
    config.scale = m_scale;
    config.shadowSize = m_shadowSize;
    config.shadowOpacity = m_shadowOpacity;
    config.shadowBlur = m_shadowBlur;
    config.backgroundType = m_backgroundType;
    config.gradientStyleName = m_gradientStyleName;
    config.solidColorName = m_solidColorName;
    config.wallpaperName = m_wallpaperName;
    config.mouseBaseScale = m_mouseBaseScale;
    config.isCursorHidden = m_isCursorHidden;
    config.forcedCursorType = m_forcedCursorType;
    config.rotationIntensity = m_rotationIntensity;
    config.showCameraVideo = m_showCameraVideo;
    config.cameraHeightRatio = m_cameraHeightRatio;
    config.isCameraSizeResponsiveToZoom = m_isCameraSizeResponsiveToZoom;
    config.cameraCornerRadius = m_cameraCornerRadius;
    config.cameraShape = m_cameraShape;
    config.cameraPosition = cameraAnchorNames.text(m_cameraPosition);
    config.isCameraMirroredHorizontally = m_isCameraMirroredHorizontally;
    config.microphoneVolume = m_microphoneVolume;
    config.systemAudioVolume = m_systemAudioVolume;
    config.isMicrophoneMuted = m_isMicrophoneMuted;
    config.isSystemAudioMuted = m_isSystemAudioMuted;
    config.motionIntensity = m_motionIntensity;
    config.scenes = m_scenes;
    config.timeline = m_timeline;
    config.savedUserCameraConfig = m_savedUserCameraConfig;
    config.layoutGroups = m_layoutGroups;
    config.selectedCustomWatermarkId = m_selectedCustomWatermarkId;
    config.customBackgroundId = m_customBackgroundId;
    config.backgroundUnderCustom = m_backgroundUnderCustom;
    return SceneConfig::withAllFields(config);
}

void Scene3D::apply(const SceneConfig& config) {
    setShowCameraVideo(config.showCameraVideo);
    setCornerRadius(config.cornerRadius);
    setScale(config.scale);
    setShadowSize(config.shadowSize.value_or(defaultShadowSize));
    setShadowOpacity(config.shadowOpacity.value_or(defaultShadowOpacity));
    setShadowBlur(config.shadowBlur.value_or(defaultShadowBlur));
    setCameraPosition(cameraAnchorNames.fromText(config.cameraPosition).value_or(CameraPosition::Position::BottomLeft));
    setScenes(config.scenes);
    setTimeline(config.timeline);
    setMicrophoneVolume(config.microphoneVolume);
    setSystemAudioVolume(config.systemAudioVolume);
    setIsMicrophoneMuted(config.isMicrophoneMuted);
    setIsSystemAudioMuted(config.isSystemAudioMuted);
    setForcedCursorType(config.forcedCursorType);
    setMouseBaseScale(config.mouseBaseScale);
    setIsCursorHidden(config.isCursorHidden);
    setCameraHeightRatio(config.cameraHeightRatio);
    setIsCameraMirroredHorizontally(config.isCameraMirroredHorizontally);
    setCameraCornerRadius(config.cameraCornerRadius);
    setCameraShape(config.cameraShape);
    m_savedUserCameraConfig = config.savedUserCameraConfig;
    setIsCameraSizeResponsiveToZoom(config.isCameraSizeResponsiveToZoom);
    setRotationIntensity(config.rotationIntensity);
    if (config.backgroundUnderCustom != BackgroundType::Custom)
        m_backgroundUnderCustom = config.backgroundUnderCustom;
    setCustomBackgroundId(config.customBackgroundId);
    setBackgroundType(config.backgroundType);
    setGradientStyleName(config.gradientStyleName);
    setSolidColorName(config.solidColorName);
    setWallpaperName(config.wallpaperName);
    setMotionIntensity(config.motionIntensity);
    setLayoutGroups(config.layoutGroups);
    setSelectedCustomWatermarkId(config.selectedCustomWatermarkId);
}

void Scene3D::refreshView() {
    if (!isSignalConnected(QMetaMethod::fromSignal(&Scene3D::redrawRequested)))
        return;
    emit redrawRequested();
    QTimer::singleShot(200, this, [this] { emit redrawRequested(); });
}

void Scene3D::reloadAudioConfiguration() {
    emit audioConfigurationChanged();
}

QSizeF Scene3D::inputFrame() const {
    return {m_videoConfig->inputWidth, m_videoConfig->inputHeight};
}

PlaneMapping Scene3D::planeMapping() const {
    const VideoConfig& config = *m_videoConfig;
    return {config.inputWidth,
            config.inputHeight,
            config.resolution.width,
            config.resolution.height,
            float(config.resolution.width / config.resolution.height),
            1.0f};
}

} // namespace qv
