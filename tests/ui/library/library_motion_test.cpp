// How the library panels move: eased changes sampled on their animations' own clocks, and the
// activity indicators that turn while uploads and thumbnails are under way.
#include "watermark_panels_fixture.h"

#include "project/localized_text.h"
#include "support/screenshots.h"
#include "support/test_support.h"
#include "ui/common/busy_indicator.h"
#include "ui/common/hex_color.h"
#include "ui/common/text_styles.h"
#include "ui/library/custom_background_selector.h"
#include "ui/library/custom_watermarks_panel.h"
#include "ui/library/inline_watermark_panel.h"
#include "ui/library/library_file_intake.h"
#include "ui/library/swatch_grid.h"
#include "ui/library/watermark_drop_zone.h"
#include "ui/library/watermark_grid.h"
#include "ui/library/watermark_placement_preview.h"
#include "ui/library/watermark_presets_section.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>
#include <QUrl>

using namespace qv;
using namespace qv::test;

namespace {

// The desktop's ease-in-out, the cubic (0.42, 0, 0.58, 1), at a fifth, half and four fifths of
// its time; Qt evaluates the cubic to about a thousandth.
struct Sample {
    int percentOfTime;
    double progress;
};
constexpr Sample easeInOut[] = {{0, 0.0}, {20, 0.0817}, {50, 0.5}, {80, 0.9183}, {100, 1.0}};
constexpr double curveTolerance = 0.002;

// Holds `animation` on its clock at `percent` of its duration.
void holdAt(QVariantAnimation& animation, int percent) {
    if (animation.state() == QAbstractAnimation::Running)
        animation.pause();
    animation.setCurrentTime(animation.duration() * percent / 100);
}

QPointF shownBoxOffset(const WatermarkPlacementPreview& preview) {
    return preview.boxRect().center() - preview.frameRect().center();
}

void sendMouse(QWidget& widget, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), QPointF(widget.mapToGlobal(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

bool turning(const BusyIndicator* indicator) {
    return indicator && indicator->isVisible() && indicator->isTurning();
}

} // namespace

// A corner button, a preset and the scale's pull back inside move the box in 0.2 s, eased in
// and out; under the pointer and for another image it is where it belongs at once.
TEST_F(WatermarkPanelsTest, TheBoxGlidesToItsNewPlaceButFollowsThePointerAtOnce) {
    CustomWatermarksPanel panel(*model, *watermarks, *presets);
    show(panel);
    uploadThroughButton(panel, {image(QStringLiteral("first.png"), Qt::red, {100, 100}),
                                image(QStringLiteral("logo.png"), Qt::darkCyan, {100, 100})});
    InlineWatermarkPanel& placement = panel.placementPanel();
    WatermarkPlacementPreview& preview = placement.preview();
    // A new image appears in its corner without travelling there.
    EXPECT_EQ(shownBoxOffset(preview), placement.dragOffset());
    presets->addPreset(QStringLiteral("Upper third"), QPointF(0.3, 0.25), 1.0, placement.videoAspectRatio());

    struct Change {
        const char* name;
        std::function<void()> make;
    };
    const Change changes[] = {
        {"corner button", [&] { placement.cornerButton(WatermarkCorner::TopLeft).click(); }},
        {"preset", [&] { placement.applyPreset(presets->presets()[0]); }},
        {"corner at scale 1", [&] { placement.selectCorner(WatermarkCorner::BottomRight); }},
        {"scale pulls the box back inside", [&] { placement.setScaleValue(placement.placementGeometry().maxScale() * 0.8); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        const QPointF from = shownBoxOffset(preview);
        change.make();
        const QPointF to = placement.dragOffset();
        ASSERT_GT(QLineF(from, to).length(), 5);
        ASSERT_EQ(preview.glide().duration(), 200);
        for (const Sample& sample : easeInOut) {
            holdAt(preview.glide(), sample.percentOfTime);
            const QPointF expected = from + (to - from) * sample.progress;
            const double tolerance = curveTolerance * QLineF(from, to).length();
            EXPECT_NEAR(shownBoxOffset(preview).x(), expected.x(), tolerance) << sample.percentOfTime << " %";
            EXPECT_NEAR(shownBoxOffset(preview).y(), expected.y(), tolerance) << sample.percentOfTime << " %";
        }
        EXPECT_NE(preview.glide().state(), QAbstractAnimation::Running);
    }

    // Halfway through a glide the pointer takes the box where it is: it follows the pointer
    // without delay.
    placement.setScaleValue(1.0);
    placement.selectCorner(WatermarkCorner::TopLeft);
    holdAt(preview.glide(), 100);
    placement.selectCorner(WatermarkCorner::BottomRight);
    holdAt(preview.glide(), 50);
    const QPointF grabbed = shownBoxOffset(preview);
    const QPoint grip = preview.boxRect().center().toPoint();
    sendMouse(preview, QEvent::MouseButtonPress, grip, Qt::LeftButton);
    for (const QPoint step : {QPoint(-12, -6), QPoint(-30, -20), QPoint(-45, -25)}) {
        SCOPED_TRACE(step.x());
        sendMouse(preview, QEvent::MouseMove, grip + step, Qt::LeftButton);
        EXPECT_NE(preview.glide().state(), QAbstractAnimation::Running);
        EXPECT_EQ(shownBoxOffset(preview), placement.dragOffset());
        EXPECT_NEAR(shownBoxOffset(preview).x(), grabbed.x() + step.x(), 1e-6);
        EXPECT_NEAR(shownBoxOffset(preview).y(), grabbed.y() + step.y(), 1e-6);
    }
    sendMouse(preview, QEvent::MouseButtonRelease, grip + QPoint(-45, -25), Qt::NoButton);
    EXPECT_EQ(shownBoxOffset(preview), placement.dragOffset());

    // Another image starts at its own place.
    panel.selectWatermark(panel.shownWatermarks()[0].id);
    EXPECT_NE(preview.glide().state(), QAbstractAnimation::Running);
    EXPECT_EQ(shownBoxOffset(preview), placement.dragOffset());
}

// A drag over the empty placement panel eases its look in over 0.2 s and out again as it leaves.
TEST_F(WatermarkPanelsTest, TheDropZoneEasesInAndOutUnderADrag) {
    InlineWatermarkPanel placement(*model, *watermarks, *presets);
    show(placement);
    WatermarkDropZone& zone = placement.dropZone();
    auto* title = zone.findChildren<QLabel*>().at(1);
    auto* icon = zone.findChildren<QLabel*>().at(0);
    ASSERT_FALSE(icon->pixmap().isNull());
    const QColor accent = AppColor::appAccent();
    const QColor text = title->palette().color(QPalette::WindowText);
    const auto iconSide = [&] { return icon->pixmap().deviceIndependentSize().width(); };
    EXPECT_EQ(iconSide(), 48);

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(image(QStringLiteral("a.png"), Qt::red))});
    QDragEnterEvent enter(zone.rect().center(), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&zone, &enter);
    ASSERT_TRUE(zone.isDraggingOver());
    ASSERT_EQ(zone.highlightAnimation().duration(), 200);
    for (const Sample& sample : easeInOut) {
        holdAt(zone.highlightAnimation(), sample.percentOfTime);
        EXPECT_NEAR(zone.highlight(), sample.progress, curveTolerance) << sample.percentOfTime << " %";
    }
    EXPECT_EQ(title->palette().color(QPalette::WindowText), accent);
    EXPECT_EQ(iconSide(), 53);
    // The border is the accent colour, solid and 3 points wide.
    const QImage lit = zone.grab().toImage();
    const QColor edge = lit.pixelColor(lit.width() / 2, int(2 * lit.devicePixelRatio()));
    EXPECT_LE(std::abs(edge.red() - accent.red()) + std::abs(edge.green() - accent.green()) +
                  std::abs(edge.blue() - accent.blue()), 30);
    saveScreenshot(*window, QStringLiteral("library_watermark_drop_zone_drag_over"));

    QDragLeaveEvent leave;
    QApplication::sendEvent(&zone, &leave);
    holdAt(zone.highlightAnimation(), 50);
    EXPECT_NEAR(zone.highlight(), 0.5, curveTolerance);
    EXPECT_GT(iconSide(), 48);
    EXPECT_LT(iconSide(), 53);
    holdAt(zone.highlightAnimation(), 100);
    EXPECT_EQ(zone.highlight(), 0);
    EXPECT_EQ(title->palette().color(QPalette::WindowText), text);
    EXPECT_EQ(iconSide(), 48);
}

// The "saved" confirmation fades in, and fades out before it gives its place back.
TEST_F(WatermarkPanelsTest, ThePresetConfirmationFadesInAndOut) {
    WatermarkPresetsSection section(*presets);
    show(section);
    section.beginPresetNameEntry();
    section.nameField().setText(QStringLiteral("Corner"));
    section.submitName();
    ASSERT_TRUE(section.isSavedConfirmationShown());
    EXPECT_TRUE(section.savedConfirmation().isVisible());
    for (const Sample& sample : easeInOut) {
        holdAt(section.savedConfirmationFade(), sample.percentOfTime);
        EXPECT_NEAR(section.savedConfirmationOpacity(), sample.progress, curveTolerance) << sample.percentOfTime << " %";
    }

    // What its timer does 1.5 s after the save.
    section.setSavedConfirmationVisible(false);
    EXPECT_FALSE(section.isSavedConfirmationShown());
    holdAt(section.savedConfirmationFade(), 50);
    EXPECT_NEAR(section.savedConfirmationOpacity(), 0.5, curveTolerance);
    EXPECT_TRUE(section.savedConfirmation().isVisible());
    holdAt(section.savedConfirmationFade(), 100);
    EXPECT_FALSE(section.savedConfirmation().isVisible());

    // A save while it fades out brings it back from where it stood.
    section.beginPresetNameEntry();
    section.nameField().setText(QStringLiteral("Again"));
    section.submitName();
    holdAt(section.savedConfirmationFade(), 50);
    section.setSavedConfirmationVisible(false);
    section.beginPresetNameEntry();
    section.nameField().setText(QStringLiteral("Third"));
    section.submitName();
    holdAt(section.savedConfirmationFade(), 0);
    EXPECT_NEAR(section.savedConfirmationOpacity(), 0.5, curveTolerance);
    holdAt(section.savedConfirmationFade(), 100);
    EXPECT_EQ(section.savedConfirmationOpacity(), 1.0);
}

// The button of the library turns an indicator beside "uploading" instead of its arrow while
// its upload runs; the drop zone turns its own while it takes files in.
TEST_F(WatermarkPanelsTest, IndicatorsTurnWhileWatermarksUpload) {
    CustomWatermarksPanel panel(*model, *watermarks, *presets);
    show(panel);
    InlineWatermarkPanel& placement = panel.placementPanel();
    BusyIndicator& zoneIndicator = placement.dropZone().busyIndicator();
    EXPECT_FALSE(turning(&zoneIndicator));
    bool dropped = false;
    bool turningAtTheEnd = true;
    // The drop zone's panel gives way to the new image's own once the batch ends.
    QObject::connect(&placement, &InlineWatermarkPanel::uploadsFinished, [&] {
        dropped = true;
        turningAtTheEnd = zoneIndicator.isTurning();
    });
    placement.uploadWatermarks(LibraryFileIntake::fromFiles({image(QStringLiteral("first.png"), Qt::red)}));
    EXPECT_TRUE(turning(&zoneIndicator));
    ASSERT_TRUE(waitUntil([&] { return dropped; }));
    EXPECT_FALSE(turningAtTheEnd);

    QToolButton& button = panel.uploadButton();
    BusyIndicator& indicator = panel.uploadSpinner();
    ASSERT_TRUE(button.isVisible());
    EXPECT_FALSE(turning(&indicator));
    EXPECT_FALSE(button.icon().isNull());
    EXPECT_EQ(button.font().weight(), QFont::Medium);
    bool finished = false;
    QObject::connect(&panel, &CustomWatermarksPanel::uploadsFinished, [&] { finished = true; });
    panel.uploadFiles({image(QStringLiteral("second.png"), Qt::blue), image(QStringLiteral("third.png"), Qt::green)});
    QApplication::processEvents(); // the button takes its new size
    EXPECT_TRUE(turning(&indicator));
    EXPECT_EQ(indicator.size(), QSize(16, 16)); // the regular indicator at 0.8
    EXPECT_FALSE(button.isEnabled());
    EXPECT_EQ(button.text(), localizedText("uploading"));
    EXPECT_EQ(button.toolButtonStyle(), Qt::ToolButtonTextOnly);
    // "uploading" is plain caption; only "upload" is medium.
    EXPECT_EQ(button.font().weight(), QFont::Normal);
    EXPECT_EQ(QFontInfo(button.font()).pixelSize(), QFontInfo(textStyleFont(TextStyle::Caption)).pixelSize());
    // Inside the button, left of its text.
    EXPECT_TRUE(button.rect().contains(indicator.geometry()));
    EXPECT_LT(indicator.geometry().right(), button.width() - button.fontMetrics().horizontalAdvance(button.text()) - 12);
    saveScreenshot(*window, QStringLiteral("library_watermarks_uploading"));
    ASSERT_TRUE(waitUntil([&] { return finished; }));
    EXPECT_FALSE(indicator.isVisible());
    EXPECT_FALSE(indicator.isTurning());
    EXPECT_TRUE(button.isEnabled());
    EXPECT_EQ(button.toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_EQ(button.font().weight(), QFont::Medium);
    EXPECT_EQ(watermarks->watermarks().size(), 3);
}

// A cell turns an indicator until its thumbnail is read, and for good when it cannot be read.
TEST_F(WatermarkPanelsTest, ACellTurnsAnIndicatorUntilItsThumbnailIsRead) {
    QList<CustomWatermark> entries;
    for (const auto& [name, color] : {std::pair{"read.png", QColor(Qt::red)}, {"lost.png", QColor(Qt::blue)}}) {
        bool done = false;
        watermarks->uploadWatermark(image(QString::fromLatin1(name), color), [&](const Expected<CustomWatermark>& added) {
            ASSERT_TRUE(added);
            entries.append(*added);
            done = true;
        });
        ASSERT_TRUE(waitUntil([&] { return done; }));
    }
    entries[1].thumbnailPath += QStringLiteral(".missing");
    WatermarkGrid grid;
    show(grid);
    grid.setWatermarks(entries, std::nullopt);
    for (int index : {0, 1}) {
        SCOPED_TRACE(index);
        BusyIndicator* indicator = grid.thumbnailIndicator(index);
        ASSERT_TRUE(turning(indicator));
        EXPECT_TRUE(WatermarkGrid::squareRect(index, grid.width()).contains(indicator->geometry()));
        EXPECT_EQ(indicator->geometry().center(), WatermarkGrid::squareRect(index, grid.width()).center());
    }
    ASSERT_TRUE(waitUntil([&] { return !grid.thumbnailIndicator(0); }));
    EXPECT_TRUE(turning(grid.thumbnailIndicator(1)));
    // A click on a waiting cell, as the window system delivers it, still reaches the grid.
    std::optional<QString> clicked;
    QObject::connect(&grid, &WatermarkGrid::watermarkClicked, [&](const QString& id) { clicked = id; });
    const QPoint centre = WatermarkGrid::squareRect(1, grid.width()).center();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, grid.mapTo(window.get(), centre));
    EXPECT_EQ(clicked, entries[1].id);
    saveScreenshot(*window, QStringLiteral("library_watermark_thumbnail_waiting"));

    // A shorter list keeps no indicator of the cell that went.
    grid.setWatermarks({entries[0]}, std::nullopt);
    EXPECT_FALSE(grid.thumbnailIndicator(0));
    EXPECT_FALSE(grid.thumbnailIndicator(1));
    EXPECT_TRUE(grid.findChildren<BusyIndicator*>().size() <= 1);
}

class CustomBackgroundMotionTest : public LibraryPanelsTest {};

// The drop border fades in over 0.15 s, eased in and out, as a drag comes over the picker, and
// out as it leaves.
TEST_F(CustomBackgroundMotionTest, TheDropBorderEasesInAndOut) {
    CustomBackgroundSelector selector(*model, *backgrounds);
    show(selector);
    QImage picture(32, 32, QImage::Format_ARGB32);
    picture.fill(Qt::darkMagenta);
    QMimeData data;
    data.setImageData(picture);
    const QRect zone = selector.grid().parentWidget()->geometry();
    const auto greenOnLeftEdge = [&] {
        const QImage shot = selector.grab().toImage();
        const qreal ratio = shot.devicePixelRatio();
        const QColor green = AppColor::selectionGreen();
        for (int y = zone.top() + 12; y < zone.bottom() - 12; ++y)
            for (int x = zone.left(); x <= zone.left() + 2; ++x) {
                const QColor pixel = shot.pixelColor(int(x * ratio), int(y * ratio));
                if (std::abs(pixel.red() - green.red()) + std::abs(pixel.green() - green.green()) +
                        std::abs(pixel.blue() - green.blue()) < 40)
                    return true;
            }
        return false;
    };

    QDragEnterEvent enter(zone.center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&selector, &enter);
    ASSERT_TRUE(selector.isDropTarget());
    ASSERT_EQ(selector.dropBorderAnimation().duration(), 150);
    for (const Sample& sample : easeInOut) {
        holdAt(selector.dropBorderAnimation(), sample.percentOfTime);
        EXPECT_NEAR(selector.dropBorderOpacity(), sample.progress, curveTolerance) << sample.percentOfTime << " %";
    }
    EXPECT_TRUE(greenOnLeftEdge());

    QDragLeaveEvent leave;
    QApplication::sendEvent(&selector, &leave);
    EXPECT_FALSE(selector.isDropTarget());
    holdAt(selector.dropBorderAnimation(), 50);
    EXPECT_NEAR(selector.dropBorderOpacity(), 0.5, curveTolerance);
    holdAt(selector.dropBorderAnimation(), 100);
    EXPECT_EQ(selector.dropBorderOpacity(), 0);
    EXPECT_FALSE(greenOnLeftEdge());
}

// While its upload runs the button's face is a small turning spinner and it cannot be pressed.
TEST_F(CustomBackgroundMotionTest, TheUploadButtonTurnsASpinnerWhileUploading) {
    CustomBackgroundSelector selector(*model, *backgrounds);
    show(selector);
    QToolButton& button = selector.uploadButton();
    BusyIndicator& spinner = selector.uploadSpinner();
    const QString idleText = button.text();
    EXPECT_FALSE(turning(&spinner));
    bool finished = false;
    QObject::connect(&selector, &CustomBackgroundSelector::uploadsFinished, [&] { finished = true; });
    selector.uploadBackgrounds({image(QStringLiteral("sunset.png"), QColor(0xF9, 0x73, 0x16)),
                                image(QStringLiteral("forest.png"), QColor(0x16, 0xA3, 0x4A))});
    QApplication::processEvents(); // the button takes its new size
    EXPECT_TRUE(turning(&spinner));
    EXPECT_FALSE(button.isEnabled());
    EXPECT_TRUE(button.text().isEmpty());
    EXPECT_TRUE(button.icon().isNull());
    EXPECT_TRUE(button.rect().contains(spinner.geometry()));
    EXPECT_GE(button.width(), spinner.width() + 20);
    EXPECT_GE(button.height(), spinner.height() + 12);
    saveScreenshot(*window, QStringLiteral("library_custom_backgrounds_uploading"));
    ASSERT_TRUE(waitUntil([&] { return finished; }));
    EXPECT_FALSE(spinner.isVisible());
    EXPECT_FALSE(spinner.isTurning());
    EXPECT_TRUE(button.isEnabled());
    EXPECT_EQ(button.text(), idleText);
    EXPECT_FALSE(button.icon().isNull());
    EXPECT_EQ(backgrounds->backgrounds().size(), 2);
}
