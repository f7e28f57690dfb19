#include "scene/scene3d.h"

#include "base/notification_center.h"
#include "base/settings_keys.h"
#include "scene/scene_background.h"

namespace qv {

template <class T>
bool Scene3D::store(T& field, const T& value, void (Scene3D::*changed)()) {
    const bool differs = !(field == value);
    field = value;
    emit(this->*changed)();
    return differs;
}

void Scene3D::setMouseBaseScale(double value) {
    if (store(m_mouseBaseScale, value, &Scene3D::mouseBaseScaleChanged))
        refreshView();
}

void Scene3D::setIsCursorHidden(bool value) {
    if (!store(m_isCursorHidden, value, &Scene3D::isCursorHiddenChanged))
        return;
    if (value) {
        for (const SceneNodePtr& node : std::as_const(m_cursorNodes))
            node->hidden = true;
    } else {
        refreshCursorAppearance();
    }
    refreshView();
}

void Scene3D::refreshCursorAppearance() {
    // The effective shape's node counts as not shown yet, so it is shown again whatever the
    // nodes' state.
    m_lastCursorType = CursorType::Kind::Other;
    updateCursorAppearance();
}

void Scene3D::setCameraHeightRatio(float value) {
    if (store(m_cameraHeightRatio, value, &Scene3D::cameraHeightRatioChanged))
        refreshView();
}

void Scene3D::setIsCameraSizeResponsiveToZoom(bool value) {
    if (store(m_isCameraSizeResponsiveToZoom, value, &Scene3D::isCameraSizeResponsiveToZoomChanged))
        refreshView();
}

void Scene3D::setCameraCornerRadius(double value) {
    if (!store(m_cameraCornerRadius, value, &Scene3D::cameraCornerRadiusChanged))
        return;
    updateCameraShape();
    refreshView();
}

void Scene3D::setCameraShape(const QString& value) {
    if (!store(m_cameraShape, value, &Scene3D::cameraShapeChanged))
        return;
    updateCameraShape();
    refreshView();
}

void Scene3D::setIsCameraMirroredHorizontally(bool value) {
    if (store(m_isCameraMirroredHorizontally, value, &Scene3D::isCameraMirroredHorizontallyChanged))
        refreshView();
}

void Scene3D::setMemberWatermarkEnabled(bool value) {
    if (!store(m_memberWatermarkEnabled, value, &Scene3D::memberWatermarkEnabledChanged))
        return;
    UserDefaults::setValue(memberWatermarkEnabledKey, value);
    if (!value && m_selectedCustomWatermarkId)
        setSelectedCustomWatermarkId(std::nullopt);
    refreshView();
}

void Scene3D::setSelectedCustomWatermarkId(const std::optional<QString>& value) {
    if (!store(m_selectedCustomWatermarkId, value, &Scene3D::selectedCustomWatermarkIdChanged))
        return;
    // Settings applied before the node tree exists are placed once, when it is built.
    if (m_background) {
        if (m_memberWatermarkEnabled)
            updateCustomWatermark();
        else
            removeCustomWatermarkNode();
    }
    refreshView();
}

void Scene3D::setIsMicrophoneMuted(bool value) {
    if (!store(m_isMicrophoneMuted, value, &Scene3D::isMicrophoneMutedChanged))
        return;
    reloadAudioConfiguration();
    refreshView();
}

void Scene3D::setIsSystemAudioMuted(bool value) {
    if (!store(m_isSystemAudioMuted, value, &Scene3D::isSystemAudioMutedChanged))
        return;
    reloadAudioConfiguration();
    refreshView();
}

void Scene3D::setMicrophoneVolume(float value) {
    if (!store(m_microphoneVolume, value, &Scene3D::microphoneVolumeChanged))
        return;
    reloadAudioConfiguration();
    refreshView();
}

void Scene3D::setSystemAudioVolume(float value) {
    if (!store(m_systemAudioVolume, value, &Scene3D::systemAudioVolumeChanged))
        return;
    reloadAudioConfiguration();
    refreshView();
}

void Scene3D::setHasMicrophoneAudio(bool value) {
    if (store(m_hasMicrophoneAudio, value, &Scene3D::hasMicrophoneAudioChanged))
        refreshView();
}

void Scene3D::setHasSystemAudio(bool value) {
    if (store(m_hasSystemAudio, value, &Scene3D::hasSystemAudioChanged))
        refreshView();
}

void Scene3D::setCurrentCursorType(const CursorType& value) {
    store(m_currentCursorType, value, &Scene3D::currentCursorTypeChanged);
}

void Scene3D::setForcedCursorType(const std::optional<CursorType>& value) {
    // Cursor types compare by their raw names, so two custom cursors of one name are equal.
    if (store(m_forcedCursorType, value, &Scene3D::forcedCursorTypeChanged))
        refreshView();
}

void Scene3D::setShowCameraVideo(bool value) {
    if (!store(m_showCameraVideo, value, &Scene3D::showCameraVideoChanged))
        return;
    if (m_cameraVideoPlaneNode) {
        m_cameraVideoPlaneNode->hidden = !value;
        if (value && !m_cameraShadowPlaneNode)
            createCameraShadowPlane();
    }
    updateCameraVisibility();
    refreshView();
    NotificationCenter::defaultCenter().post(NotificationName::cameraFileStatusDidChange,
                                             QVariant::fromValue(static_cast<QObject*>(this)));
}

void Scene3D::setScenes(const QList<TimelineZoomGroup>& value) {
    store(m_scenes, value, &Scene3D::scenesChanged);
}

void Scene3D::setTimeline(const QList<TimelineGroup>& value) {
    if (store(m_timeline, value, &Scene3D::timelineChanged))
        reloadAudioConfiguration();
}

void Scene3D::setLayoutGroups(const QList<LayoutGroup>& value) {
    store(m_layoutGroups, value, &Scene3D::layoutGroupsChanged);
}

void Scene3D::setCornerRadius(double value) {
    if (!store(m_cornerRadius, value, &Scene3D::cornerRadiusChanged))
        return;
    makeRoundedRectMask();
    updateVideoShadow();
    refreshView();
}

void Scene3D::setScale(double value) {
    if (!store(m_scale, value, &Scene3D::scaleChanged))
        return;
    if (m_videoPlaneNode)
        m_videoPlaneNode->scale = QVector3D(1, 1, 1) * float(value);
    updateVideoShadow();
    refreshView();
}

void Scene3D::setShadowSize(double value) {
    if (!store(m_shadowSize, value, &Scene3D::shadowSizeChanged))
        return;
    updateVideoShadow();
    refreshView();
}

void Scene3D::setShadowOpacity(double value) {
    if (!store(m_shadowOpacity, value, &Scene3D::shadowOpacityChanged))
        return;
    updateVideoShadow();
    refreshView();
}

void Scene3D::setShadowBlur(double value) {
    if (!store(m_shadowBlur, value, &Scene3D::shadowBlurChanged))
        return;
    updateVideoShadow();
    refreshView();
}

void Scene3D::setCameraShadowSize(double value) {
    if (!store(m_cameraShadowSize, value, &Scene3D::cameraShadowSizeChanged))
        return;
    updateCameraShadowUniforms();
    refreshView();
}

void Scene3D::setCameraShadowOpacity(double value) {
    if (!store(m_cameraShadowOpacity, value, &Scene3D::cameraShadowOpacityChanged))
        return;
    updateCameraShadowUniforms();
    refreshView();
}

void Scene3D::setCameraShadowBlur(double value) {
    if (!store(m_cameraShadowBlur, value, &Scene3D::cameraShadowBlurChanged))
        return;
    updateCameraShadowUniforms();
    refreshView();
}

void Scene3D::setCameraPosition(CameraPosition::Position value) {
    if (store(m_cameraPosition, value, &Scene3D::cameraPositionChanged))
        refreshView();
}

void Scene3D::setBackgroundType(BackgroundType value) {
    if (!store(m_backgroundType, value, &Scene3D::backgroundTypeChanged))
        return;
    if (value == BackgroundType::Custom)
        applyCustomBackground();
    else
        syncBackgroundRenderer();
    refreshView();
}

// The three name settings switch the picture to their own kind even when `backgroundType`
// names another; the kind follows `backgroundType` again at its next change.
void Scene3D::setGradientStyleName(const QString& value) {
    if (!store(m_gradientStyleName, value, &Scene3D::gradientStyleNameChanged))
        return;
    showBuiltInBackground(BackgroundType::Gradient);
    refreshView();
}

void Scene3D::setSolidColorName(const QString& value) {
    if (!store(m_solidColorName, value, &Scene3D::solidColorNameChanged))
        return;
    showBuiltInBackground(BackgroundType::Color);
    refreshView();
}

void Scene3D::setWallpaperName(const QString& value) {
    if (!store(m_wallpaperName, value, &Scene3D::wallpaperNameChanged))
        return;
    showBuiltInBackground(BackgroundType::Wallpaper);
    refreshView();
}

void Scene3D::setCustomBackgroundId(const std::optional<QString>& value) {
    if (!store(m_customBackgroundId, value, &Scene3D::customBackgroundIdChanged))
        return;
    applyCustomBackground();
    refreshView();
}

void Scene3D::setMotionIntensity(double value) {
    // Stored and saved only: the orthographic camera draws no motion blur.
    if (store(m_motionIntensity, value, &Scene3D::motionIntensityChanged))
        refreshView();
}

void Scene3D::setRotationIntensity(float value) {
    if (store(m_rotationIntensity, value, &Scene3D::rotationIntensityChanged))
        refreshView();
}

void Scene3D::updateBackgroundMaterial() {
    if (!m_background || !m_backgroundNode)
        return;
    m_backgroundNode->material->image = m_background->updateBackground(m_scale);
}

void Scene3D::syncBackgroundRenderer() {
    if (m_backgroundType == BackgroundType::Custom)
        applyCustomBackground();
    else
        showBuiltInBackground(m_backgroundType);
}

void Scene3D::showBuiltInBackground(BackgroundType kind) {
    if (!m_background)
        return;
    switch (kind) {
    case BackgroundType::Wallpaper:
        m_background->showWallpaper(m_wallpaperName);
        break;
    case BackgroundType::Gradient:
        m_background->showGradient(m_gradientStyleName);
        break;
    case BackgroundType::Color:
        m_background->showSolidColor(m_solidColorName);
        break;
    case BackgroundType::Custom:
        return;
    }
    m_backgroundUnderCustom = kind;
    updateBackgroundMaterial();
}

void Scene3D::applyCustomBackground() {
    if (m_backgroundType != BackgroundType::Custom)
        return;
    const std::optional<QString> path = m_customBackgroundId && m_environment.backgrounds
                                            ? m_environment.backgrounds->loadBackground(*m_customBackgroundId,
                                                                                       m_projectDirectory)
                                            : std::nullopt;
    if (!path) {
        // Until an image is chosen (or after its choice is undone) the built-in picture from
        // before stays, in the preview and in what is built from these settings alike.
        if (m_background)
            m_background->clearCustomImage();
        showBuiltInBackground(m_backgroundUnderCustom);
        return;
    }
    if (m_background)
        m_background->showCustomImage(*path);
    updateBackgroundMaterial();
}

UserCameraConfigPtr Scene3D::currentUserCameraConfig() {
    ensureSavedUserCameraConfig();
    return m_savedUserCameraConfig;
}

void Scene3D::ensureSavedUserCameraConfig() {
    if (m_savedUserCameraConfig)
        return;
    m_savedUserCameraConfig = std::make_shared<UserCameraConfig>(
        m_cameraPosition, m_cameraHeightRatio, m_isCameraSizeResponsiveToZoom, m_cameraShape, m_cameraCornerRadius,
        m_isCameraMirroredHorizontally, m_showCameraVideo);
}

} // namespace qv
