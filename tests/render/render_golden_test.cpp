// Golden images of small frames rendered headless: every background kind, the card with its
// corners and shadow, each camera shape and anchor, mirroring, the cursor and the watermark.
// Regenerate with QUORVEX_UPDATE_GOLDENS=1 after a deliberate change, and look at them.

#include "library/dynamic_background_renderer.h"
#include "render/golden_image.h"
#include "render/scene_test_trees.h"
#include "render/test_renderers.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <functional>

namespace qv::test {
namespace {

const QSize frameSize(320, 180);

QImage background(BackgroundType type, const std::function<void(DynamicBackgroundRenderer&)>& configure = {}) {
    DynamicBackgroundRenderer generator{QSizeF(frameSize)};
    generator.setBackgroundType(type);
    if (configure)
        configure(generator);
    return generator.updateBackground();
}

QImage wallpaper(const QString& name) {
    return background(BackgroundType::Wallpaper, [&](auto& generator) { generator.setWallpaperName(name); });
}

QImage solid(const QString& color) {
    return background(BackgroundType::Color, [&](auto& generator) { generator.setSolidColorName(color); });
}

QImage gradient(double angle) {
    return background(BackgroundType::Gradient, [&](auto& generator) {
        GradientStyle style = GradientStyle::presets()[0];
        style.angle = angle;
        generator.setGradientStyle(style);
    });
}

// A wide picture of the user's own (4:1), cut to the frame by aspect fill.
QImage customBackground() {
    static const QString path = [] {
        QImage image(800, 200, QImage::Format_ARGB32);
        image.fill(QColor("#1E293B"));
        QPainter painter(&image);
        for (int i = 0; i < 16; ++i)
            painter.fillRect(QRect(i * 50, 0, 25, 200), QColor::fromHsv(i * 22, 160, 230));
        painter.fillRect(QRect(0, 90, 800, 20), Qt::white);
        const QString file = QDir(testHome()).filePath("custom-background.png");
        image.save(file);
        return file;
    }();
    DynamicBackgroundRenderer generator{QSizeF(frameSize)};
    generator.setCustomBackground(path);
    return generator.updateBackground();
}

// An arrow cursor, 32 × 32, hot spot at its tip (4, 2).
QImage arrowCursor() {
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath arrow;
    arrow.moveTo(4, 2);
    arrow.lineTo(4, 26);
    arrow.lineTo(10, 20);
    arrow.lineTo(15, 30);
    arrow.lineTo(19, 28);
    arrow.lineTo(14, 18);
    arrow.lineTo(22, 18);
    arrow.closeSubpath();
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(Qt::black);
    painter.drawPath(arrow);
    return image;
}

QImage logo() {
    QImage image(120, 40, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor("#111827"));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(0, 0, 120, 40), 10, 10);
    painter.setBrush(QColor("#FACC15"));
    painter.drawEllipse(QRectF(8, 8, 24, 24));
    painter.fillRect(QRectF(40, 14, 70, 12), Qt::white);
    return image;
}

struct GoldenCase {
    QString name;
    std::function<TestScene()> build;
    bool withCamera = false;
};

TestScene cardOn(const QImage& picture, std::function<void(CardLook&)> adjust = {}) {
    CardLook look;
    look.background = picture;
    if (adjust)
        adjust(look);
    return TestScene(look);
}

TestScene backgroundOnly(const QImage& picture) {
    return cardOn(picture, [](CardLook& look) {
        look.card = false;
        look.shadowSize = 0;
    });
}

TestScene withCamera(CameraLook camera) {
    TestScene scene = cardOn(solid("#A6BB8D"));
    scene.addCamera(camera);
    return scene;
}

std::vector<GoldenCase> goldenCases() {
    std::vector<GoldenCase> cases = {
        {"card_default_wallpaper", [] { return cardOn(wallpaper("custom_1")); }},
        {"card_square_corners", [] { return cardOn(solid("#FFD966"), [](CardLook& l) { l.cornerRadius = 0; }); }},
        {"card_round_corners", [] { return cardOn(solid("#FFD966"), [](CardLook& l) { l.cornerRadius = 40; }); }},
        {"card_scale_1", [] { return cardOn(solid("#FFFFFF"), [](CardLook& l) { l.scale = 1.0; l.cornerRadius = 24; }); }},
        {"card_no_shadow", [] { return cardOn(solid("#FFFFFF"), [](CardLook& l) { l.shadowSize = 0; }); }},
        {"background_wallpaper", [] { return backgroundOnly(wallpaper("custom_4")); }},
        {"background_gradient_0", [] { return backgroundOnly(gradient(0)); }},
        {"background_gradient_90", [] { return backgroundOnly(gradient(90)); }},
        {"background_color", [] { return backgroundOnly(solid("#8EA7E9")); }},
        {"background_custom", [] { return backgroundOnly(customBackground()); }},
        {"camera_mirrored", [] { return withCamera({.shape = "original", .mirrored = true}); }, true},
        {"cursor", [] {
             TestScene scene = cardOn(solid("#FFFFFF"));
             scene.addCursor({.image = arrowCursor(), .hotSpot = {4, 2}, .inputHeight = 360,
                              .position = {0.2, 0.1}, .scale = 2, .angleDegrees = -20});
             return scene;
         }},
        {"watermark", [] {
             TestScene scene = cardOn(solid("#FFFFFF"));
             scene.addWatermark({.image = logo(), .position = "topRight", .scale = 2, .opacity = 0.5});
             return scene;
         }},
        {"composition", [] {
             TestScene scene = cardOn(wallpaper("custom_7"));
             scene.addCamera({.shape = "circle", .position = "bottomRight"});
             scene.addCursor({.image = arrowCursor(), .hotSpot = {4, 2}, .inputHeight = 360, .position = {-0.3, 0.2}});
             scene.addWatermark({.image = logo(), .position = "topLeft"});
             return scene;
         }, true},
    };
    for (const char* shape : {"circle", "square", "vertical", "horizontal", "original"})
        cases.push_back({QStringLiteral("camera_shape_%1").arg(shape), [shape] { return withCamera({.shape = shape}); }, true});
    for (const char* anchor : {"topLeft", "topCenter", "topRight", "middleLeft", "middleCenter", "middleRight",
                               "bottomLeft", "bottomCenter", "bottomRight"})
        cases.push_back({QStringLiteral("camera_anchor_%1").arg(anchor),
                         [anchor] { return withCamera({.shape = "square", .position = anchor}); }, true});
    return cases;
}

TEST(RenderGoldenTest, FramesMatchTheirGoldens) {
    const QImage screen = makeScreenFrame();
    const QImage camera = makeCameraFrame();
    for (const GoldenCase& golden : goldenCases()) {
        SCOPED_TRACE(golden.name.toStdString());
        TestScene scene = golden.build();
        const QImage frame = offscreenRenderer(frameSize).renderImage(
            scene.tree, framesOf(screen, golden.withCamera ? camera : QImage()));
        EXPECT_TRUE(matchesGolden(frame, golden.name));
    }
}

TEST(RenderGoldenTest, AMismatchWritesTheActualImageBesideTheGolden) {
    if (qEnvironmentVariableIntValue("QUORVEX_UPDATE_GOLDENS") == 1)
        GTEST_SKIP() << "goldens are being rewritten";
    QImage wrong(frameSize, QImage::Format_ARGB32);
    wrong.fill(Qt::magenta);
    const QString actualPath = QDir(QStringLiteral(QUORVEX_RENDER_GOLDEN_DIR)).filePath("background_color.actual.png");
    EXPECT_FALSE(matchesGolden(wrong, "background_color"));
    EXPECT_EQ(QImage(actualPath).pixelColor(0, 0), QColor(Qt::magenta));
    QFile::remove(actualPath);
}

} // namespace
} // namespace qv::test
