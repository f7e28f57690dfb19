#include "scene/scene3d.h"

#include "base/logging.h"
#include "base/uuid_text.h"
#include "scene/camera_video_setup.h"
#include "scene/scene_setup.h"

#include <algorithm>
#include <cmath>

namespace qv {
namespace {

constexpr double cameraShadowFactor = 1.2;
// Settings closer than this count as equal when a layout is compared with the scene.
constexpr double layoutTolerance = 0.001;

double pictureAspect(const VideoConfig& config) {
    return config.cameraInputWidth / config.cameraInputHeight;
}

bool differs(double a, double b) {
    return std::fabs(a - b) > layoutTolerance;
}

} // namespace

// --- Camera overlay -----------------------------------------------------------------------

void Scene3D::updateCameraOverlay(float zoomScale) {
    if (!m_cameraVideoPlaneNode) {
        updateCameraPlaneGeometry();
        return;
    }
    float sizeFactor = m_cameraHeightRatio / CameraVideoSetup::baseHeight;
    if (m_isCameraSizeResponsiveToZoom)
        sizeFactor = (1 / zoomScale) * sizeFactor;
    const VideoConfig& config = *m_videoConfig;
    const auto table = CameraVideoSetup::makeCameraPositions(float(config.inputWidth / config.inputHeight),
                                                             float(cameraAspect(m_cameraShape, pictureAspect(config))),
                                                             sizeFactor);
    const CameraPosition& entry = anchorEntry(table, m_cameraPosition);
    SceneNode& plane = *m_cameraVideoPlaneNode;
    plane.position = QVector3D(entry.x, entry.y, plane.position.z());
    plane.scale = QVector3D(m_isCameraMirroredHorizontally ? -sizeFactor : sizeFactor, sizeFactor, sizeFactor);
    updateCameraPlaneGeometry();
}

void Scene3D::updateCameraShape() {
    if (!m_cameraVideoPlaneNode || !m_cameraVideoPlaneNode->geometry)
        return;
    // The plane holds the whole camera picture; the mask cuts it to the visible shape, centred.
    const double height = m_cameraVideoPlaneNode->geometry->height;
    const double fullWidth = height * pictureAspect(*m_videoConfig);
    const auto [width, visibleHeight] = cameraPlaneAspect();
    const double left = (fullWidth - width) / 2;
    ShapeMask mask;
    if (m_cameraShape == QLatin1String("circle")) {
        const double side = std::min(width, visibleHeight);
        mask = {ShapeMask::Kind::Ellipse, QRectF(fullWidth / 2 - side / 2, height / 2 - side / 2, side, side), 0};
    } else {
        const double radius = std::min(width, visibleHeight) * 0.3 * (m_cameraCornerRadius / 60);
        mask = {ShapeMask::Kind::RoundedRect, QRectF(left, 0, width, visibleHeight), radius};
    }
    if (m_cameraVideoPlaneNode->material)
        m_cameraVideoPlaneNode->material->mask = mask;
    updateCameraPlaneGeometry();
}

std::pair<double, double> Scene3D::cameraPlaneAspect() const {
    if (!m_cameraVideoPlaneNode || !m_cameraVideoPlaneNode->geometry)
        return {1.0, 1.0};
    const double height = m_cameraVideoPlaneNode->geometry->height;
    return {height * cameraAspect(m_cameraShape, pictureAspect(*m_videoConfig)), height};
}

void Scene3D::updateCameraPlaneGeometry() {
    if (!m_cameraVideoPlaneNode || !m_cameraShadowPlaneNode)
        return;
    const auto [width, height] = cameraPlaneAspect();
    SceneNode& shadow = *m_cameraShadowPlaneNode;
    shadow.geometry = PlaneGeometry{width * cameraShadowFactor, height * cameraShadowFactor};
    const QVector3D position = m_cameraVideoPlaneNode->position;
    shadow.position = QVector3D(position.x(), position.y(), SceneDepth::cameraShadow);
    // Mirroring turns the picture, not its shadow.
    shadow.scale = QVector3D(1, 1, 1) * std::fabs(m_cameraVideoPlaneNode->scale.x());
    updateCameraShadowUniforms();
}

void Scene3D::createCameraShadowPlane() {
    if (!m_cameraVideoPlaneNode || !m_cameraVideoPlaneNode->geometry) {
        if (m_cameraShadowPlaneNode)
            m_cameraShadowPlaneNode->removeFromParent();
        m_cameraShadowPlaneNode.reset();
        return;
    }
    auto node = std::make_shared<SceneNode>();
    node->name = QStringLiteral("cameraShadow");
    node->material = SceneSetup::makeShadowMaterial(ShaderProgram::CameraShadow);
    m_cameraShadowPlaneNode = node;
    m_tree.root->addChild(node);
    // Size, place and uniforms follow the camera plane.
    updateCameraPlaneGeometry();
}

void Scene3D::updateCameraShadowUniforms() {
    if (!m_cameraShadowPlaneNode || !m_cameraVideoPlaneNode)
        return;
    auto& uniforms = m_cameraShadowPlaneNode->material->uniforms;
    // The shadow plane is always 1.2 times the box it belongs to.
    uniforms["corner"] = float(std::clamp(m_cameraCornerRadius / 60 * 0.3, 0.0, 0.5));
    uniforms["cardWidthUV"] = float(1 / cameraShadowFactor);
    uniforms["cardHeightUV"] = float(1 / cameraShadowFactor);
    uniforms["shadowSize"] = float(m_cameraShadowSize);
    uniforms["shadowOpacity"] = float(m_cameraShadowOpacity);
    uniforms["shadowBlur"] = float(m_cameraShadowBlur);
    uniforms["shapeType"] = cameraShapeType(m_cameraShape);
    // The shadow sits centred under its box.
    uniforms["cameraOffsetU"] = 0;
    uniforms["cameraOffsetV"] = 0;
}

void Scene3D::updateCameraVisibility() {
    if (m_cameraVideoPlaneNode && m_cameraShadowPlaneNode) {
        m_cameraShadowPlaneNode->hidden = !m_showCameraVideo || m_cameraVideoPlaneNode->hidden;
        return;
    }
    if (m_cameraShadowPlaneNode)
        m_cameraShadowPlaneNode->removeFromParent();
    m_cameraShadowPlaneNode.reset();
}

// --- Layouts, applied per frame -------------------------------------------------------------

void Scene3D::applyLayout(double time, float cameraScale) {
    const auto active = std::find_if(m_layoutGroups.cbegin(), m_layoutGroups.cend(), [time](const LayoutGroup& group) {
        return !group.isDisabled && group.startTime <= time && time <= group.endTime;
    });
    // Without a camera recording there is nothing to lay out; its settings would only turn the
    // camera back on. A fullscreen block there still says why it shows no camera.
    if (!m_cameraVideoPlaneNode) {
        if (active != m_layoutGroups.cend() && active->layoutType == LayoutGroupType::Fullscreen)
            applyCameraFullscreenLayout(cameraScale);
        return;
    }
    if (active == m_layoutGroups.cend()) {
        m_cameraLayoutMode = LayoutGroupType::Base;
        restoreUserCameraConfiguration(cameraScale);
        return;
    }
    m_cameraLayoutMode = active->layoutType;
    switch (active->layoutType) {
    case LayoutGroupType::Normal:
        // A block read from a file always carries a configuration; one made without falls back
        // to the base.
        if (active->cameraConfig)
            applyUserCameraConfig(*active->cameraConfig, cameraScale);
        else
            restoreUserCameraConfiguration(cameraScale);
        break;
    case LayoutGroupType::Closed:
        hideCameraForClosedLayout();
        break;
    case LayoutGroupType::Fullscreen:
        applyCameraFullscreenLayout(cameraScale);
        break;
    case LayoutGroupType::Base:
        restoreUserCameraConfiguration(cameraScale);
        break;
    }
}

void Scene3D::applyUserCameraConfig(const UserCameraConfig& config, float cameraScale) {
    // Written only when something differs, so frames inside one layout run no change effects.
    const bool settingsDiffer = config.position() != m_cameraPosition ||
                                differs(config.heightRatio(), m_cameraHeightRatio) ||
                                config.sizeResponsiveToZoom() != m_isCameraSizeResponsiveToZoom ||
                                config.isMirroredHorizontally() != m_isCameraMirroredHorizontally;
    const bool shapeDiffers =
        config.shape() != m_cameraShape || differs(config.cornerRadius(), m_cameraCornerRadius);
    const bool cardHidden = !m_videoPlaneNode || m_videoPlaneNode->hidden;
    if (settingsDiffer || shapeDiffers || config.showCameraVideo() != m_showCameraVideo || cardHidden) {
        setCameraPosition(config.position());
        setCameraHeightRatio(config.heightRatio());
        setIsCameraSizeResponsiveToZoom(config.sizeResponsiveToZoom());
        setCameraShape(config.shape());
        setCameraCornerRadius(config.cornerRadius());
        setIsCameraMirroredHorizontally(config.isMirroredHorizontally());
        setShowCameraVideo(config.showCameraVideo());
        if (m_videoPlaneNode)
            m_videoPlaneNode->hidden = false;
        updateCameraShape();
    }
    updateCameraOverlay(cameraScale);
}

void Scene3D::restoreUserCameraConfiguration(float cameraScale) {
    if (!m_savedUserCameraConfig) {
        QV_LOG_WARNING("No saved user camera configuration to restore");
        return;
    }
    // Held while applying: a setter's observer may replace the scene's configuration.
    const UserCameraConfigPtr config = m_savedUserCameraConfig;
    applyUserCameraConfig(*config, cameraScale);
}

void Scene3D::hideCameraForClosedLayout() {
    const bool cardShown = m_videoPlaneNode && !m_videoPlaneNode->hidden;
    const bool cameraHidden = m_cameraVideoPlaneNode && m_cameraVideoPlaneNode->hidden;
    if (!m_showCameraVideo && cardShown && cameraHidden)
        return;
    setShowCameraVideo(false);
    if (m_videoPlaneNode)
        m_videoPlaneNode->hidden = false;
    if (m_cameraVideoPlaneNode)
        m_cameraVideoPlaneNode->hidden = true;
}

void Scene3D::applyCameraFullscreenLayout(float cameraScale) {
    if (!m_cameraVideoPlaneNode) {
        // Once a scene: every frame of the block would say it again.
        if (!m_missingCameraNodeReported)
            QV_LOG_ERROR("Cannot apply fullscreen layout: camera node is missing");
        m_missingCameraNodeReported = true;
        return;
    }
    const bool alreadyFullscreen =
        m_showCameraVideo && m_videoPlaneNode && m_videoPlaneNode->hidden && !m_cameraVideoPlaneNode->hidden &&
        m_cameraShape == QLatin1String("original") && std::fabs(m_cameraCornerRadius) <= layoutTolerance &&
        m_cameraPosition == CameraPosition::Position::MiddleCenter && std::fabs(m_cameraHeightRatio - 1.0) <= layoutTolerance;
    if (alreadyFullscreen)
        return;
    setShowCameraVideo(true);
    if (m_videoPlaneNode)
        m_videoPlaneNode->hidden = true;
    m_cameraVideoPlaneNode->hidden = false;
    setCameraShape(QStringLiteral("original"));
    setCameraCornerRadius(0);
    setCameraPosition(CameraPosition::Position::MiddleCenter);
    setCameraHeightRatio(1.0f);
    setIsCameraSizeResponsiveToZoom(false);
    if (m_cameraVideoPlaneNode->geometry) {
        const auto factor = float(m_cameraHeightRatio / m_cameraVideoPlaneNode->geometry->height);
        m_cameraVideoPlaneNode->scale =
            QVector3D(m_isCameraMirroredHorizontally ? -factor : factor, factor, factor);
    }
    updateCameraShape();
    updateCameraOverlay(cameraScale);
}

// --- The layout list ------------------------------------------------------------------------

QString Scene3D::addLayoutGroup(double startTime, double duration, LayoutGroupType layoutType,
                                UserCameraConfigPtr cameraConfig) {
    LayoutGroup group;
    group.startTime = startTime;
    group.endTime = startTime + duration;
    group.layoutType = layoutType;
    group.id = newUuidText();
    group.cameraConfig = cameraConfig ? std::move(cameraConfig) : currentUserCameraConfig();
    insertLayoutGroup(group);
    return group.id;
}

void Scene3D::insertLayoutGroup(const LayoutGroup& group) {
    QList<LayoutGroup> groups = m_layoutGroups;
    groups.append(group);
    sortByStartTime(groups);
    setLayoutGroups(groups);
}

void Scene3D::removeLayoutGroup(qsizetype index) {
    if (!contains(m_layoutGroups, index))
        return;
    QList<LayoutGroup> groups = m_layoutGroups;
    groups.removeAt(index);
    setLayoutGroups(groups);
}

void Scene3D::updateLayoutGroupTimes(qsizetype index, double startTime, double endTime) {
    if (!contains(m_layoutGroups, index))
        return;
    QList<LayoutGroup> groups = m_layoutGroups;
    groups[index].startTime = startTime;
    groups[index].endTime = endTime;
    setLayoutGroups(groups);
}

void Scene3D::updateLayoutType(qsizetype index, LayoutGroupType layoutType) {
    if (!contains(m_layoutGroups, index))
        return;
    QList<LayoutGroup> groups = m_layoutGroups;
    groups[index].layoutType = layoutType;
    setLayoutGroups(groups);
}

void Scene3D::toggleLayoutGroupDisabled(qsizetype index, bool disabled) {
    if (!contains(m_layoutGroups, index))
        return;
    QList<LayoutGroup> groups = m_layoutGroups;
    groups[index].isDisabled = disabled;
    setLayoutGroups(groups);
}

void Scene3D::updateLayoutCameraConfig(qsizetype index, UserCameraConfigPtr cameraConfig) {
    if (!contains(m_layoutGroups, index))
        return;
    QList<LayoutGroup> groups = m_layoutGroups;
    groups[index].cameraConfig = std::move(cameraConfig);
    setLayoutGroups(groups);
}

} // namespace qv
