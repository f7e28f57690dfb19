#include "render/scene_test_trees.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace qv::test {

namespace {

std::shared_ptr<Material> plainMaterial(QColor color) {
    auto material = std::make_shared<Material>();
    material->color = color;
    material->doubleSided = true;
    return material;
}

std::shared_ptr<Material> shadowMaterial(ShaderProgram program) {
    auto material = plainMaterial(Qt::white);
    material->writesDepth = false;
    material->blend = BlendMode::Multiply;
    material->program = program;
    return material;
}

SceneNodePtr plane(double width, double height, std::shared_ptr<Material> material, QVector3D position) {
    auto node = std::make_shared<SceneNode>();
    node->geometry = PlaneGeometry{width, height};
    node->material = std::move(material);
    node->position = position;
    return node;
}

float shapeCode(const QString& shape) {
    static const QStringList codes = {"circle", "square", "vertical", "horizontal", "original"};
    const qsizetype index = codes.indexOf(shape);
    return index < 0 ? 1.0f : float(index);
}

} // namespace

TestScene::TestScene(const CardLook& look) : m_aspect(look.aspect) {
    const double a = look.aspect;
    tree.aspect = a;

    auto backgroundMaterial = plainMaterial(look.background.isNull() ? look.backgroundColor : QColor(Qt::white));
    if (!look.background.isNull()) {
        backgroundMaterial->source = TextureSource::Image;
        backgroundMaterial->image = look.background;
    }
    background = plane(a, 1, backgroundMaterial, {0, 0, 0});
    tree.root->addChild(background);

    // The card shadow, with the uniforms of an unzoomed card of the given scale.
    cardShadow = plane(1.2 * a, 1.2, shadowMaterial(ShaderProgram::CardShadow), {0, 0, 0.5});
    cardShadow->name = "shadow";
    const double cardWidthUV = look.scale * a / (a * 1.2);
    const double cardHeightUV = look.scale / 1.2;
    const double corner =
        std::clamp(cardHeightUV * look.cornerRadius / 256 / std::max(std::min(cardWidthUV, cardHeightUV), 0.000001), 0.0, 0.5);
    cardShadow->material->uniforms = {
        {"corner", float(corner)},
        {"cardWidthUV", float(cardWidthUV)},
        {"cardHeightUV", float(cardHeightUV)},
        {"shadowSize", float(look.shadowSize)},
        {"shadowOpacity", float(look.shadowOpacity)},
        {"shadowBlur", float(look.shadowBlur)},
        {"videoOffsetU", 0.0f},
        {"videoOffsetV", 0.0f},
    };
    tree.root->addChild(cardShadow);

    if (!look.card)
        return;
    auto cardMaterial = std::make_shared<Material>();
    cardMaterial->color = Qt::black;
    cardMaterial->source = TextureSource::ScreenFrame;
    cardMaterial->mask = {ShapeMask::Kind::RoundedRect, QRectF(0, 0, a, 1), look.cornerRadius / 256};
    card = plane(a, 1, cardMaterial, {0, 0, 1});
    card->scale = QVector3D(1, 1, 1) * float(look.scale);
    background->addChild(card);
}

double cameraShapeAspect(const QString& shape, double cameraAspect) {
    if (shape == "square" || shape == "circle")
        return 1.0;
    if (shape == "horizontal")
        return std::min(cameraAspect, 16.0 / 9.0);
    if (shape == "original")
        return cameraAspect;
    return 0.5625;
}

CameraBox cameraBox(double frameAspect, const CameraLook& look) {
    const double margin = 0.05;
    const double h = 0.3 * (look.heightRatio / 0.3);
    const double w = h * cameraShapeAspect(look.shape, look.cameraAspect);
    const QString& p = look.position;
    const double x = p.endsWith("Left") ? margin - frameAspect / 2 + w / 2
                     : p.endsWith("Right") ? frameAspect / 2 - margin - w / 2
                                           : 0.0;
    const double y = p.startsWith("top") ? 0.5 - margin - h / 2 : p.startsWith("bottom") ? margin - 0.5 + h / 2 : 0.0;
    return {QPointF(x, y), w, h};
}

CameraBox TestScene::addCamera(const CameraLook& look) {
    const CameraBox box = cameraBox(m_aspect, look);
    const double f = look.heightRatio / 0.3;
    const double a = look.cameraAspect;

    // The plane carries the whole camera picture (0.3 high); the mask cuts the visible shape.
    const double H = 0.3;
    const double fullWidth = H * a;
    const double W = H * cameraShapeAspect(look.shape, a);
    const double x0 = (fullWidth - W) / 2;
    auto material = plainMaterial(Qt::transparent);
    material->source = TextureSource::CameraFrame;
    if (look.shape == "circle") {
        const double d = std::min(W, H);
        material->mask = {ShapeMask::Kind::Ellipse, QRectF(x0 + W / 2 - d / 2, H / 2 - d / 2, d, d), 0};
    } else {
        material->mask = {ShapeMask::Kind::RoundedRect, QRectF(x0, 0, W, H),
                          std::min(W, H) * 0.3 * (look.cornerRadius / 60)};
    }
    auto camera = plane(fullWidth, H, material, {float(box.centre.x()), float(box.centre.y()), 5});
    camera->scale = QVector3D(look.mirrored ? -float(f) : float(f), float(f), float(f));
    tree.root->addChild(camera);

    auto shadow = plane(W * 1.2, H * 1.2, shadowMaterial(ShaderProgram::CameraShadow),
                        {float(box.centre.x()), float(box.centre.y()), 2});
    shadow->name = "cameraShadow";
    shadow->scale = QVector3D(1, 1, 1) * float(f);
    shadow->material->uniforms = {
        {"corner", float(std::clamp(look.cornerRadius / 60 * 0.3, 0.0, 0.5))},
        {"cardWidthUV", float(1 / 1.2)},
        {"cardHeightUV", float(1 / 1.2)},
        {"shadowSize", float(look.shadowSize)},
        {"shadowOpacity", float(look.shadowOpacity)},
        {"shadowBlur", float(look.shadowBlur)},
        {"cameraOffsetU", 0.0f},
        {"cameraOffsetV", 0.0f},
        {"shapeType", shapeCode(look.shape)},
    };
    tree.root->addChild(shadow);
    return box;
}

SceneNodePtr TestScene::addCursor(const CursorLook& look) {
    const double w = look.image.width();
    const double h = look.image.height();
    const double hin = look.inputHeight;
    auto material = plainMaterial(Qt::white);
    material->source = TextureSource::Image;
    material->image = look.image;
    auto cursor = plane(w / hin, h / hin, material,
                        {float(look.position.x()), float(look.position.y()), 0.2f});
    cursor->scale = QVector3D(1, 1, 1) * float(look.scale);
    cursor->pivot = QVector3D(float((look.hotSpot.x() - w / 2) / hin), float((h / 2 - look.hotSpot.y()) / hin), 0);
    cursor->rotation = QQuaternion::fromAxisAndAngle(0, 0, 1, float(look.angleDegrees));
    card->addChild(cursor);
    return cursor;
}

QRectF TestScene::addWatermark(const WatermarkLook& look) {
    const float a = float(m_aspect);
    const float r = float(double(look.image.width()) / look.image.height());
    const float base = a > 2.0f ? 0.06f : a > 1.3f ? 0.05f : a > 0.8f ? 0.05f * std::min(a, 1.0f) : 0.08f * a;
    const float wanted = std::max(base * float(look.scale), 0.03f);
    const float h = std::min(std::clamp(a / r, 0.03f, 1.0f), wanted);
    const float w = h * r;
    const float mx = a < 1 ? 0.5f * h : 0.4f * h;
    const float mb = a < 1 ? 0.3f * h : 0.4f * h;
    const float mt = 0.4f * h;
    const bool left = look.position.endsWith("Left");
    const bool top = look.position.startsWith("top");
    const float x = left ? -a / 2 + w / 2 + mx : a / 2 - w / 2 - mx;
    const float y = top ? 0.5f - h / 2 - mt : -0.5f + h / 2 + mb;

    auto material = plainMaterial(QColor::fromRgbF(1, 1, 1, float(look.opacity)));
    material->source = TextureSource::Image;
    material->image = look.image;
    auto watermark = plane(w, h, material, {x, y, 8});
    watermark->renderingOrder = 200;
    tree.root->addChild(watermark);
    return QRectF(x - w / 2, y - h / 2, w, h);
}

QImage makeScreenFrame(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor("#E8EAED"));
    QPainter painter(&image);
    const double sx = size.width() / 640.0;
    const double sy = size.height() / 360.0;
    painter.scale(sx, sy);
    painter.fillRect(QRectF(0, 0, 640, 24), QColor("#2D3748"));
    painter.fillRect(QRectF(0, 0, 80, 24), QColor("#E53E3E")); // top-left marker
    painter.fillRect(QRectF(40, 60, 300, 220), Qt::white);
    painter.fillRect(QRectF(40, 60, 300, 20), QColor("#3182CE"));
    for (int line = 0; line < 8; ++line)
        painter.fillRect(QRectF(56, 96 + line * 22, 180 + (line * 37) % 90, 8), QColor("#4A5568"));
    painter.fillRect(QRectF(380, 90, 220, 160), QColor("#38A169"));
    painter.fillRect(QRectF(400, 110, 80, 40), QColor("#F6E05E"));
    return image;
}

QImage makeCameraFrame(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, size.width() / 2, size.height()), QColor("#F97316"));
    painter.fillRect(QRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height()), QColor("#0D9488"));
    painter.setBrush(Qt::white);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(size.width() * 0.6, size.height() * 0.5), size.height() * 0.08, size.height() * 0.08);
    return image;
}

FrameInputs framesOf(const QImage& screen, const QImage& camera) {
    FrameInputs frames;
    if (!screen.isNull())
        frames.screen = PixelView{screen.constBits(), screen.bytesPerLine(), screen.size(), 0};
    if (!camera.isNull())
        frames.camera = PixelView{camera.constBits(), camera.bytesPerLine(), camera.size(), 0};
    return frames;
}

QPointF pixelOf(QPointF scenePoint, QSize frame) {
    const double aspect = double(frame.width()) / frame.height();
    return {(scenePoint.x() / aspect + 0.5) * frame.width(), (0.5 - scenePoint.y()) * frame.height()};
}

} // namespace qv::test
