#include "library/built_in_backgrounds.h"
#include "library/dynamic_background_renderer.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QPainter>

#include <cmath>

#include <gtest/gtest.h>

namespace qv {
namespace {

QString writeImage(const QString& name, const QImage& image) {
    const QString path = QDir(test::testHome()).filePath(name);
    EXPECT_TRUE(image.save(path));
    return path;
}

TEST(DynamicBackgroundRendererTest, PicturesAre1080HighAtTheOutputsAspect) {
    const struct {
        QSizeF size;
        QSize expected;
    } cases[] = {
        {{1920, 1080}, {1920, 1080}}, {{960, 540}, {1920, 1080}}, {{1440, 1080}, {1440, 1080}},
        {{500, 500}, {1080, 1080}},   {{1080, 1920}, {608, 1080}},
    };
    for (const auto& c : cases) {
        DynamicBackgroundRenderer generator(c.size);
        generator.setBackgroundType(BackgroundType::Color);
        EXPECT_EQ(generator.updateBackground().size(), c.expected) << c.size.width() << " × " << c.size.height();
    }
}

TEST(DynamicBackgroundRendererTest, StartsWithTheDefaults) {
    DynamicBackgroundRenderer generator({1920, 1080});
    EXPECT_EQ(generator.backgroundType(), BackgroundType::Wallpaper);
    EXPECT_EQ(generator.wallpaperName(), "custom_1");
    EXPECT_EQ(generator.solidColorName(), "#FFD966");
    EXPECT_EQ(generator.gradientIndex(), 5);
    EXPECT_EQ(generator.gradientStyle().stringValue(), GradientStyle::presets()[5].stringValue());
    EXPECT_EQ(DynamicBackgroundRenderer({1920, 1080}, std::nullopt, 12).gradientStyle().stringValue(),
              GradientStyle::presets()[12].stringValue());
}

TEST(DynamicBackgroundRendererTest, SolidColourFillsThePicture) {
    DynamicBackgroundRenderer generator({1920, 1080});
    generator.setBackgroundType(BackgroundType::Color);
    for (const char* color : {"#FFD966", "#000000", "no digits"}) {
        generator.setSolidColorName(color);
        const QImage image = generator.updateBackground();
        const QColor expected = colorFromColorString(color);
        EXPECT_EQ(image.pixelColor(0, 0), expected) << color;
        EXPECT_EQ(image.pixelColor(1919, 1079), expected) << color;
    }
}

TEST(DynamicBackgroundRendererTest, GradientsRunAlongTheirAngle) {
    DynamicBackgroundRenderer generator({1920, 1080});
    generator.setBackgroundType(BackgroundType::Gradient);
    const auto render = [&](const char* text) {
        generator.setGradientStyle(*GradientStyle::fromString(text));
        return generator.updateBackground();
    };
    const QImage across = render("0:FF0000-0|0000FF-100");
    EXPECT_GT(across.pixelColor(0, 540).red(), 200);
    EXPECT_GT(across.pixelColor(1919, 540).blue(), 200);
    EXPECT_EQ(across.pixelColor(10, 0), across.pixelColor(10, 1079)) << "0° does not change down a column";
    const QImage down = render("90:FF0000-0|0000FF-100");
    EXPECT_GT(down.pixelColor(960, 0).red(), down.pixelColor(960, 0).blue());
    EXPECT_GT(down.pixelColor(960, 1079).blue(), down.pixelColor(960, 1079).red());
    EXPECT_EQ(down.pixelColor(0, 10), down.pixelColor(1919, 10)) << "90° does not change along a row";
    const QImage diagonal = render("45:FF0000-0|0000FF-100");
    EXPECT_GT(diagonal.pixelColor(0, 0).red(), 200) << "45° starts at the top left";
    EXPECT_GT(diagonal.pixelColor(1919, 1079).blue(), 200);

    // Pairs merge by the larger channel: between stops 0 and 50 nothing falls below the middle colour.
    const QImage preset = render("0:EC4899-0|EF4444-50|EAB308-100");
    const QColor middle("#EF4444");
    for (int x : {0, 300, 700}) {
        const QColor c = preset.pixelColor(x, 540);
        EXPECT_GE(c.red(), middle.red() - 1);
        EXPECT_GE(c.green(), middle.green() - 1);
        EXPECT_GE(c.blue(), middle.blue() - 1);
    }
}

TEST(DynamicBackgroundRendererTest, GradientWithFewerThanTwoStopsGivesNoPicture) {
    DynamicBackgroundRenderer generator({1920, 1080});
    generator.setBackgroundType(BackgroundType::Gradient);
    for (const char* text : {"90:FFFFFF-100", "90:XYZ-1"}) {
        generator.setGradientStyle(*GradientStyle::fromString(text));
        EXPECT_TRUE(generator.updateBackground().isNull()) << text;
    }
}

TEST(DynamicBackgroundRendererTest, EveryBuiltInWallpaperIsThere) {
    DynamicBackgroundRenderer generator({1920, 1080});
    for (const QString& name : builtInWallpaperNames()) {
        generator.setWallpaperName(name);
        const QImage image = generator.updateBackground();
        EXPECT_EQ(image.size(), QSize(1920, 1080)) << name.toStdString();
        EXPECT_EQ(image.pixelColor(960, 540).alpha(), 255) << name.toStdString();
        EXPECT_FALSE(QImage(wallpaperPreviewResourcePath(name)).isNull()) << name.toStdString();
    }
    generator.setWallpaperName("custom_9");
    EXPECT_TRUE(generator.updateBackground().isNull());
}

// The editor's scene and every export lane's scene make the same picture: they share its pixels,
// and a change of any input still makes the new picture.
TEST(DynamicBackgroundRendererTest, RenderersWithTheSameSettingsShareOnePicture) {
    DynamicBackgroundRenderer editor({1920, 1080});
    DynamicBackgroundRenderer lane({1920, 1080});
    const QImage shown = editor.updateBackground();
    const QImage exported = lane.updateBackground();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(exported.constBits(), shown.constBits());

    DynamicBackgroundRenderer other({1920, 1080});
    other.setWallpaperName(builtInWallpaperNames().back());
    ASSERT_NE(builtInWallpaperNames().back(), editor.wallpaperName());
    EXPECT_NE(other.updateBackground(), shown);
    EXPECT_EQ(DynamicBackgroundRenderer({1080, 1920}).updateBackground().size(), QSize(608, 1080));

    for (const char* color : {"#FF0000", "#0000FF"}) {
        DynamicBackgroundRenderer solid({1920, 1080});
        solid.setBackgroundType(BackgroundType::Color);
        solid.setSolidColorName(color);
        EXPECT_EQ(solid.updateBackground().pixelColor(5, 5), QColor(color)) << color;
    }
    DynamicBackgroundRenderer gradient({1920, 1080});
    gradient.setBackgroundType(BackgroundType::Gradient);
    gradient.setGradientStyle(GradientStyle::presets()[0]);
    const QImage first = gradient.updateBackground();
    gradient.setGradientStyle(GradientStyle::presets()[1]);
    EXPECT_NE(gradient.updateBackground(), first);
    EXPECT_EQ(editor.updateBackground(), shown);
}

TEST(DynamicBackgroundRendererTest, CustomImagesFillTheFrameAroundTheirCentre) {
    // Wide: scaled by 1080 / 1000 and cut to its middle columns. Tall: scaled by 1920 / 1000,
    // cut to its middle rows. A marker band in the middle of each survives; the ends do not.
    QImage wide(4000, 1000, QImage::Format_ARGB32);
    wide.fill(Qt::red);
    QPainter(&wide).fillRect(QRect(1900, 0, 200, 1000), Qt::blue);
    QImage tall = wide.transformed(QTransform().rotate(90));

    DynamicBackgroundRenderer generator({1920, 1080});
    generator.setCustomBackground(writeImage("wide.png", wide));
    EXPECT_EQ(generator.backgroundType(), BackgroundType::Custom);
    QImage image = generator.updateBackground();
    ASSERT_EQ(image.size(), QSize(1920, 1080));
    EXPECT_EQ(image.pixelColor(960, 540), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(960 - 108 - 3, 540), QColor(Qt::red)); // band is 200 × 1.08 wide
    EXPECT_EQ(image.pixelColor(960 + 108 + 3, 540), QColor(Qt::red));

    generator.setCustomBackground(writeImage("tall.png", tall));
    image = generator.updateBackground();
    EXPECT_EQ(image.pixelColor(960, 540), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(960, 540 - 192 - 3), QColor(Qt::red)); // band is 200 × 1.92 high
}

// A picture the library takes but the decoders' memory limit would refuse whole (a 6000-pixel
// square at 300 dpi) is decoded scaled down and used.
TEST(DynamicBackgroundRendererTest, APictureTooLargeToDecodeWholeIsUsed) {
    QImage print(6000, 6000, QImage::Format_RGB32);
    print.fill(Qt::red);
    QPainter(&print).fillRect(QRect(2900, 0, 200, 6000), Qt::blue);
    const int dotsPerMeter = int(std::lround(300 / 0.0254));
    print.setDotsPerMeterX(dotsPerMeter);
    print.setDotsPerMeterY(dotsPerMeter);
    DynamicBackgroundRenderer generator({1920, 1080});
    generator.setCustomBackground(writeImage("print.png", print));
    const QImage image = generator.updateBackground();
    ASSERT_EQ(image.size(), QSize(1920, 1080));
    EXPECT_EQ(image.pixelColor(960, 540), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(100, 540), QColor(Qt::red));
}

TEST(DynamicBackgroundRendererTest, CustomImagesKeepTheirTransparency) {
    QImage clear(400, 225, QImage::Format_ARGB32);
    clear.fill(QColor(0, 0, 255, 0));
    DynamicBackgroundRenderer generator({1920, 1080});
    generator.setCustomBackground(writeImage("clear.png", clear));
    EXPECT_EQ(generator.updateBackground().pixelColor(100, 100).alpha(), 0);
}

TEST(DynamicBackgroundRendererTest, SwitchingBackToTheSameCustomImageKeepsTheDecodedOne) {
    QImage first(160, 90, QImage::Format_RGB32);
    first.fill(Qt::green);
    const QString path = writeImage("kept.png", first);
    DynamicBackgroundRenderer generator({1920, 1080});
    generator.setCustomBackground(path);
    generator.setBackgroundType(BackgroundType::Color);
    ASSERT_TRUE(QFile::remove(path)); // a new decode would now find nothing
    generator.setCustomBackground(path);
    EXPECT_EQ(generator.updateBackground().pixelColor(10, 10), QColor(Qt::green));
}

TEST(DynamicBackgroundRendererTest, UnreadableCustomImageIsTriedAgainAtEachUpdate) {
    const QString path = QDir(test::testHome()).filePath("later.png");
    DynamicBackgroundRenderer generator({1920, 1080});
    generator.setCustomBackground(path);
    EXPECT_TRUE(generator.updateBackground().isNull());
    QImage arrived(160, 90, QImage::Format_RGB32);
    arrived.fill(Qt::green);
    writeImage("later.png", arrived);
    EXPECT_EQ(generator.updateBackground().pixelColor(10, 10), QColor(Qt::green));

    generator.clearCustomBackground();
    EXPECT_TRUE(generator.updateBackground().isNull());
}

} // namespace
} // namespace qv
