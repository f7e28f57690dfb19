#include "base/settings_keys.h"
#include "library/watermark_placement.h"
#include "library/watermark_position_preset.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <cmath>

using namespace qv;

namespace {

QJsonObject storedPreset(const QString& id, bool builtIn) {
    return WatermarkPositionPreset{id, id + "-name", {0.2, 0.3}, 1.5, 16.0 / 9.0, QDateTime::currentDateTimeUtc(), builtIn}
        .toJson();
}

} // namespace

TEST(WatermarkPresets, LoadingDropsBuiltInPresetsAndRewritesOnlyThen) {
    SettingsKeys::watermarkPositionPresets.write({storedPreset("a", false), storedPreset("b", true), storedPreset("c", false)});
    SettingsKeys::watermarkBuiltinPresetsInitialized.reset();
    {
        WatermarkPositionPresetManager manager;
        ASSERT_EQ(manager.presets().size(), 2);
        EXPECT_EQ(manager.presets()[0].id, QStringLiteral("a"));
        EXPECT_EQ(manager.presets()[1].id, QStringLiteral("c"));
        EXPECT_EQ(SettingsKeys::watermarkPositionPresets.read().size(), 2);
        EXPECT_TRUE(SettingsKeys::watermarkBuiltinPresetsInitialized.read());
    }
    // Without built-in presets the stored value is left as it is.
    const QVariant before = QSettings().value(SettingsKeys::watermarkPositionPresets.name());
    WatermarkPositionPresetManager again;
    EXPECT_EQ(QSettings().value(SettingsKeys::watermarkPositionPresets.name()), before);

    again.addPreset(QString(), {0.5, 0.5}, 1, 1); // no name: nothing
    again.addPreset(QStringLiteral("  "), {0.6125, 0.4}, 2.5, 16.0 / 9.0);
    ASSERT_EQ(again.presets().size(), 3);
    EXPECT_EQ(again.presets().last().name, QStringLiteral("  "));
    again.deletePreset(QStringLiteral("unknown"));
    EXPECT_EQ(again.presets().size(), 3);
    WatermarkPositionPresetManager reloaded;
    ASSERT_EQ(reloaded.presets().size(), 3);
    EXPECT_EQ(reloaded.presets()[2].position, QPointF(0.6125, 0.4));
    EXPECT_EQ(reloaded.presets()[2].scale, 2.5);
    reloaded.deletePreset(reloaded.presets()[0].id);
    EXPECT_EQ(WatermarkPositionPresetManager().presets().size(), 2);
}

TEST(WatermarkPresets, AdjustedPositionClampsOnlyForAnotherAspectRatio) {
    const WatermarkPositionPreset preset{"p", "n", {1.2, -0.1}, 1, 16.0 / 9.0, {}, false};
    EXPECT_EQ(preset.adjustedPosition(16.0 / 9.0), QPointF(1.2, -0.1));
    EXPECT_EQ(preset.adjustedPosition(4.0 / 3.0), QPointF(1.0, 0.0));
    EXPECT_EQ(preset.adjustedPosition(9.0 / 16.0), QPointF(1.0, 0.0));
}

// The box is the watermark as the video draws it: the share of the frame's height depends on
// the frame's shape (portrait frames give a smaller share), with the least height and the
// frame's limits applied to the scaled box.
TEST(WatermarkPlacement, BoxRatioAndMaxScaleTable) {
    struct Case {
        double aspect;
        QSizeF image;
        QSizeF box;
        double maxScale;
    };
    const QList<Case> cases{
        {16.0 / 9.0, {100, 100}, {7.5, 7.5}, 20.0},
        {4.0 / 3.0, {200, 100}, {15, 7.5}, 200.0 / 15.0},
        {9.0 / 16.0, {100, 100}, {6.75, 6.75}, 150.0 * 9.0 / 16.0 / 6.75},
        {1.0, {100, 100}, {7.5, 7.5}, 20.0},
        {0.9, {100, 100}, {6.75, 6.75}, 135.0 / 6.75},
        {2.4, {100, 100}, {9, 9}, 150.0 / 9.0},
    };
    for (const Case& c : cases) {
        const WatermarkPlacementGeometry geometry(c.aspect, c.image);
        EXPECT_NEAR(geometry.boxSize(1).width(), c.box.width(), 1e-9) << c.aspect;
        EXPECT_NEAR(geometry.boxSize(1).height(), c.box.height(), 1e-9) << c.aspect;
        EXPECT_NEAR(geometry.maxScale(), c.maxScale, 1e-9) << c.aspect;
    }
    for (const auto& [aspect, ratio] : {std::pair{2.0, 0.05}, {1.3, 0.05}, {0.8, 0.064}, {2.4, 0.06}})
        EXPECT_NEAR(WatermarkPlacementGeometry(aspect, QSizeF(100, 100)).boxSize(1).height(), ratio * 150, 1e-9)
            << aspect;
    // The least height: 0.03 of the frame.
    EXPECT_NEAR(WatermarkPlacementGeometry(16.0 / 9.0, QSizeF(100, 100)).boxSize(0.5).height(), 4.5, 1e-9);
    // Beyond the largest scale the box grows no more.
    const WatermarkPlacementGeometry tall(16.0 / 9.0, QSizeF(100, 100));
    EXPECT_NEAR(tall.boxSize(25).height(), 150, 1e-9);
    EXPECT_EQ(WatermarkPlacementGeometry(16.0 / 9.0, std::nullopt).maxScale(), 5.0);
    EXPECT_EQ(WatermarkPlacementGeometry(16.0 / 9.0, std::nullopt).boxSize(1), QSizeF(0, 0));
    // An image so wide that the box is wider than the preview even at 0.5.
    EXPECT_EQ(WatermarkPlacementGeometry(16.0 / 9.0, QSizeF(10000, 10)).maxScale(), 0.5);
}

TEST(WatermarkPlacement, CornersDragLimitsAndNormalisedCentres) {
    const WatermarkPlacementGeometry geometry(16.0 / 9.0, QSizeF(100, 100));
    const QPointF topLeft = geometry.cornerOffset(WatermarkCorner::TopLeft, 1.0);
    EXPECT_NEAR(topLeft.x(), -116.25, 1e-9);
    EXPECT_NEAR(topLeft.y(), -63.75, 1e-9);
    EXPECT_NEAR(geometry.normalizedCentre(topLeft).x(), 0.0640625, 1e-9);
    EXPECT_NEAR(geometry.normalizedCentre(topLeft).y(), 0.075, 1e-9);
    const QPointF bottomRight = geometry.normalizedCentre(geometry.cornerOffset(WatermarkCorner::BottomRight, 1.0));
    EXPECT_NEAR(bottomRight.x(), 0.9359375, 1e-9);
    EXPECT_NEAR(bottomRight.y(), 0.925, 1e-9);
    // 30 right of and 15 above the centre.
    const QPointF saved = geometry.normalizedCentre({30, -15});
    EXPECT_NEAR(saved.x(), 0.6125, 1e-9);
    EXPECT_NEAR(saved.y(), 0.4, 1e-9);
    EXPECT_NEAR(geometry.offsetForCentre(saved).x(), 30, 1e-9);

    const QPointF clamped = geometry.clampOffset({500, -500}, 2.0);
    EXPECT_NEAR(clamped.x(), 150.0 * 16.0 / 9.0 / 2 - 7.5, 1e-9);
    EXPECT_NEAR(clamped.y(), -75 + 7.5, 1e-9);
    EXPECT_TRUE(geometry.isNearEdge(clamped, 2.0));
    EXPECT_FALSE(geometry.isNearEdge({0, 0}, 1.0));
    // When the box is wider than the preview the lower limit wins.
    const WatermarkPlacementGeometry wide(16.0 / 9.0, QSizeF(10000, 10));
    const double scaledWidth = wide.boxSize(0.5).width();
    EXPECT_NEAR(wide.clampOffset({0, 0}, 0.5).x(), (scaledWidth - wide.previewSize().width()) / 2, 1e-9);
}
