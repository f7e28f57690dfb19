#include "scene/scene3d.h"

#include "base/logging.h"
#include "project/project_assets.h"
#include "scene/camera_video_setup.h"
#include "scene/scene_background.h"
#include "scene/scene_setup.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <algorithm>

namespace qv {
namespace {

// The card shadow plane is this much larger than the frame; the camera's than its box.
constexpr double shadowPlaneFactor = 1.2;
// Corner radii are given in points of a mask drawn 256 points per scene unit.
constexpr double maskPointsPerUnit = 256;

// The cursor the application draws for touch input: a soft disc with its hot spot at the centre.
const CursorInfo touchCursorInfo{CursorType::Kind::Touch, QPointF(28, 28), QSizeF(56, 56), {}};

QImage touchCursorImage() {
    QImage image(56, 56, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 255, 255, 230), 3));
    painter.setBrush(QColor(60, 60, 60, 140));
    painter.drawEllipse(QRectF(4, 4, 48, 48));
    return image;
}

// The type as log lines name it: the case name, or custom("c_…").
QString describe(const CursorType& type) {
    return type.isCustom() ? QStringLiteral("custom(\"%1\")").arg(type.rawValue()) : type.rawValue();
}

} // namespace

void Scene3D::setupScene() {
    const VideoConfig& config = *m_videoConfig;
    const double aspect = config.resolution.width / config.resolution.height;
    m_tree.aspect = aspect;
    m_tree.camera = OrthographicCamera{10, 0.5f};

    m_background = std::make_unique<SceneBackground>(QSizeF(config.resolution.width / 2, config.resolution.height / 2));
    m_backgroundNode = SceneSetup::makeBackgroundNode(aspect, QImage());
    m_tree.root->addChild(m_backgroundNode);
    syncBackgroundRenderer();

    createVideoShadowPlane(aspect);

    m_videoPlaneNode = SceneSetup::makeVideoPlaneNode(aspect, m_scale);
    m_backgroundNode->addChild(m_videoPlaneNode);
    makeRoundedRectMask();

    if (!QFileInfo::exists(config.filePaths.cameraVideoPath())) {
        setShowCameraVideo(false);
    } else {
        m_cameraVideoPlaneNode = CameraVideoSetup::makeCameraVideoNode(1.0, m_cameraPosition, config);
        m_cameraVideoPlaneNode->hidden = !m_showCameraVideo;
        m_tree.root->addChild(m_cameraVideoPlaneNode);
        updateCameraShape();
        if (m_showCameraVideo)
            createCameraShadowPlane();
    }
    // A watermark chosen by the applied settings waited for the video's size and the tree.
    if (m_memberWatermarkEnabled)
        updateCustomWatermark();
    refreshView();
}

void Scene3D::createVideoShadowPlane(double width) {
    auto node = std::make_shared<SceneNode>();
    node->name = QStringLiteral("shadow");
    node->geometry = PlaneGeometry{shadowPlaneFactor * width, shadowPlaneFactor};
    node->material = SceneSetup::makeShadowMaterial(ShaderProgram::CardShadow);
    node->position = {0, 0, SceneDepth::cardShadow};
    m_shadowPlaneNode = node;
    m_tree.root->addChild(node);
    // The card does not exist yet: its size is the frame's times the card scale.
    setCardShadowUniforms(width * m_scale / (width * shadowPlaneFactor), m_scale / shadowPlaneFactor, 0, 0);
}

void Scene3D::updateVideoShadow() {
    if (!m_shadowPlaneNode || !m_videoPlaneNode)
        return;
    m_shadowPlaneNode->position = {0, 0, SceneDepth::cardShadow};
    const double aspect = m_tree.aspect;
    const double scaleX = m_videoPlaneNode->scale.x();
    const QVector3D position = m_videoPlaneNode->position;
    setCardShadowUniforms(scaleX * aspect / (aspect * shadowPlaneFactor), scaleX / shadowPlaneFactor,
                          position.x() / (aspect * shadowPlaneFactor), -position.y() / shadowPlaneFactor);
}

void Scene3D::setCardShadowUniforms(double cardWidthUV, double cardHeightUV, double offsetU, double offsetV) {
    // The shadow's corner is the card's: cornerRadius / 256 of the card's height.
    const double corner = std::clamp((cardHeightUV * m_cornerRadius / maskPointsPerUnit) /
                                         std::max(std::min(cardWidthUV, cardHeightUV), 0.000001),
                                     0.0, 0.5);
    auto& uniforms = m_shadowPlaneNode->material->uniforms;
    uniforms["corner"] = float(corner);
    uniforms["cardWidthUV"] = float(cardWidthUV);
    uniforms["cardHeightUV"] = float(cardHeightUV);
    uniforms["shadowSize"] = float(m_shadowSize);
    uniforms["shadowOpacity"] = float(m_shadowOpacity);
    uniforms["shadowBlur"] = float(m_shadowBlur);
    uniforms["videoOffsetU"] = float(offsetU);
    uniforms["videoOffsetV"] = float(offsetV);
}

void Scene3D::makeRoundedRectMask() {
    if (!m_videoPlaneNode || !m_videoPlaneNode->geometry || !m_videoPlaneNode->material)
        return;
    const PlaneGeometry& card = *m_videoPlaneNode->geometry;
    m_videoPlaneNode->material->mask = {ShapeMask::Kind::RoundedRect, QRectF(0, 0, card.width, card.height),
                                        m_cornerRadius / maskPointsPerUnit};
}

void Scene3D::preloadCursorImages() {
    addCursorNode(touchCursorInfo.type, touchCursorImage(), touchCursorInfo);

    const Expected<QList<CursorInfo>> descriptions = loadCursorInfo(m_projectDirectory);
    // A recording without the file drew no shapes of its own; one that is there but unreadable
    // leaves the video without its cursor.
    const QString descriptionsPath = QDir(m_projectDirectory).filePath(ProjectAssetName::cursorsFile);
    if (!descriptions && QFileInfo::exists(descriptionsPath))
        noteMediaProblem({descriptionsPath, MediaProblem::Kind::Unreadable, descriptions.error().systemReason,
                          MediaProblem::Source::CursorShapes});
    for (const CursorInfo& info : descriptions ? *descriptions : QList<CursorInfo>()) {
        // The application's own touch cursor wins, and so does the first entry of a type.
        if (info.type == touchCursorInfo.type || m_cursorNodes.contains(info.type))
            continue;
        const std::optional<QString> path = cursorImagePath(m_projectDirectory, info.type);
        QImage image;
        if (path)
            image = QImageReader(*path).read();
        if (image.isNull()) {
            QV_LOG_ERROR("Failed to load external cursor image for type: {} at path: {}", describe(info.type),
                         path.value_or(info.type.rawValue()));
            continue;
        }
        addCursorNode(info.type, image, info);
    }
    updateCursorAppearance();
}

void Scene3D::addCursorNode(const CursorType& type, const QImage& image, const CursorInfo& info) {
    SceneNodePtr node = SceneSetup::makeCursorNode(image, info, m_videoConfig->inputHeight, m_mouseBaseScale);
    node->hidden = true;
    m_cursorNodes.insert(type, node);
    if (m_videoPlaneNode)
        m_videoPlaneNode->addChild(node);
}

void Scene3D::updateCursorAppearance() {
    // Hiding the cursor hid every node; nodes are made hidden. Without samples (the pointer
    // never was in the recorded area) there is no place to draw one.
    if (m_isCursorHidden || m_springPositions.isEmpty())
        return;
    const CursorType effective = m_forcedCursorType.value_or(m_currentCursorType);
    if (!(m_lastCursorType == effective)) {
        if (const SceneNodePtr last = m_cursorNodes.value(m_lastCursorType))
            last->hidden = true;
        if (const SceneNodePtr shown = m_cursorNodes.value(effective)) {
            shown->hidden = false;
            m_mouseNode = shown;
        }
        refreshView();
    }
    m_lastCursorType = effective;
}

} // namespace qv
