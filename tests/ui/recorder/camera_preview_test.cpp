#include "ui/recorder/camera_preview_panel.h"

#include "shell/window_manager.h"

#include "base/settings_keys.h"
#include "platform/x11/x11_compositing.h"
#include "project/localization_tables.h"
#include "recording/camera_manager.h"
#include "recording/synthetic_camera_source.h"
#include "support/screenshots.h"
#include "support/test_support.h"
#include "support/x11_stacking.h"
#include "support/xtest_input.h"
#include "ui/recorder/extra_monitor.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

using namespace qv;

namespace {

// A packed YUYV picture whose left half is white and right half black.
struct HalfWhitePicture {
    static constexpr int width = 64;
    static constexpr int height = 8;
    std::vector<uint8_t> pixels = std::vector<uint8_t>(size_t(width) * 2 * height);

    HalfWhitePicture() {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                uint8_t* p = pixels.data() + (y * width + x) * 2;
                p[0] = x < width / 2 ? 235 : 16;
                p[1] = 128;
            }
    }
    VideoFrameView view() const {
        return VideoFrameView::packed(pixels.data(), width * 2, width, height, VideoPixelFormat::yuyv422, 0);
    }
};

TEST(CameraPreviewImageTest, MirrorsConvertsAndReduces) {
    const HalfWhitePicture picture;
    const QImage full = mirroredPreviewImage(picture.view());
    ASSERT_EQ(full.size(), QSize(64, 8));
    // Mirrored: the white half of the camera is on the right of the preview.
    EXPECT_EQ(qGray(full.pixel(2, 4)), 0);
    EXPECT_EQ(qGray(full.pixel(61, 4)), 255);

    const QImage reduced = mirroredPreviewImage(picture.view(), 16);
    EXPECT_EQ(reduced.size(), QSize(16, 2));
    EXPECT_EQ(qGray(reduced.pixel(15, 1)), 255);

    // I420 red (BT.601 limited range).
    const uint8_t y[4] = {81, 81, 81, 81};
    const uint8_t u[1] = {90};
    const uint8_t v[1] = {240};
    VideoFrameView planar;
    planar.format = VideoPixelFormat::i420;
    planar.width = 2;
    planar.height = 2;
    planar.planes = {y, u, v};
    planar.strides = {2, 1, 1};
    const QColor red = mirroredPreviewImage(planar).pixelColor(0, 0);
    EXPECT_GE(red.red(), 250);
    EXPECT_LE(red.green(), 5);
    EXPECT_LE(red.blue(), 5);
    EXPECT_TRUE(mirroredPreviewImage(VideoFrameView{}).isNull());
}

class CameraPreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        SettingsKeys::cameraWindowMemory.reset();
        manager.setCameraPreviewMaker([] { return new CameraPreviewPanel; });
        manager.setCameraSourceMaker([](const CameraDevice&) {
            return std::make_unique<test::SyntheticCameraSource>(
                CameraFormat{320, 240, 30, CameraPixelFormat::yuyv});
        });
    }
    void TearDown() override { manager.closeCameraPreview(); }

    QRect visible() const { return QGuiApplication::primaryScreen()->availableGeometry(); }
    CameraPreviewPanel* panel() const {
        return qobject_cast<CameraPreviewPanel*>(manager.window(WindowRegistry::cameraPreview));
    }

    WindowManager manager;
    const CameraDevice camera{QStringLiteral("synthetic"), QStringLiteral("Synthetic camera"), {}};
};

TEST_F(CameraPreviewTest, OpensInsideTheBottomLeftCornerAndShowsTheCamera) {
    manager.showCameraPreview(camera, std::nullopt);
    ASSERT_NE(panel(), nullptr);
    EXPECT_TRUE(panel()->isVisible());
    EXPECT_EQ(panel()->geometry(),
              QRect(QPoint(visible().left() + 20, visible().bottom() + 1 - 20 - 200), QSize(250, 200)));
    EXPECT_TRUE(test::waitUntil([&] { return !panel()->currentImage().isNull(); }));
    EXPECT_FALSE(test::saveScreenshot(*panel(), QStringLiteral("recorder-camera-preview")).isEmpty());

    // A second show replaces the panel.
    const QPointer<CameraPreviewPanel> first = panel();
    manager.showCameraPreview(camera, std::nullopt);
    QApplication::processEvents();
    EXPECT_NE(panel(), first.data());
    EXPECT_TRUE(test::waitUntil([&] { return first.isNull(); }));
}

// A camera that will not open leaves the panel saying why in the chosen language, not an empty
// dark box: in use by another program (or refused), or failing.
TEST_F(CameraPreviewTest, ACameraThatWillNotOpenSaysWhy) {
    struct Case {
        const char* table;
        int error;
        const char* key;
    };
    for (const Case& c : {Case{"en", EBUSY, "camera_preview_unavailable"}, Case{"zh-Hans", EBUSY, "camera_preview_unavailable"},
                          Case{"zh-Hant", ENODEV, "camera_preview_failed"}, Case{"en", EIO, "camera_preview_failed"}}) {
        SCOPED_TRACE(std::string(c.table) + " " + c.key);
        LocalizationTables tables;
        tables.setTableName(QString::fromLatin1(c.table));
        QCoreApplication::installTranslator(&tables);
        manager.setCameraSourceMaker([&](const CameraDevice&) {
            auto source = std::make_unique<test::SyntheticCameraSource>(CameraFormat{320, 240, 30, CameraPixelFormat::yuyv});
            source->refusal = cameraSystemError(QStringLiteral("The camera does not start"), c.error);
            return source;
        });
        manager.showCameraPreview(camera, std::nullopt);
        ASSERT_NE(panel(), nullptr);
        EXPECT_TRUE(panel()->isVisible());
        QFont font;
        font.setPixelSize(13);
        const QImage shown = test::grabbed(*panel());
        EXPECT_TRUE(test::showsText(shown, QRectF(16, 16, 250 - 32, 200 - 32), tables.text(QString::fromLatin1(c.key)), font,
                                    QColor(255, 255, 255, 200), Qt::AlignCenter | Qt::TextWordWrap));
        if (std::string(c.table) == "zh-Hans")
            test::saveScreenshot(*panel(), QStringLiteral("recorder-camera-preview-unavailable-zh-Hans"));
        QCoreApplication::removeTranslator(&tables);
    }
}

TEST_F(CameraPreviewTest, RemembersWhereTheUserLeftItPerDisplay) {
    manager.showCameraPreview(camera, std::nullopt);
    const QPoint dragged = visible().topLeft() + QPoint(300, 150);
    panel()->move(dragged);
    manager.closeCameraPreview(); // closing at once saves anyway
    EXPECT_FALSE(manager.hasWindow(WindowRegistry::cameraPreview));

    const QString display = QGuiApplication::primaryScreen()->name();
    const CameraWindowMemory memory = SettingsKeys::cameraWindowMemory.read();
    EXPECT_EQ(memory.lastDisplayID, WindowManager::displayNumber(display));
    ASSERT_EQ(memory.positions.size(), 1);

    manager.showCameraPreview(camera, std::nullopt);
    EXPECT_EQ(panel()->pos(), dragged);

    // Moves are saved half a second after the last one.
    panel()->move(dragged + QPoint(40, 40));
    EXPECT_TRUE(test::waitUntil([&] { return manager.savedCameraWindowPosition(display) == dragged + QPoint(40, 40); }));
}

TEST_F(CameraPreviewTest, PositionsThatLeaveTooLittleOnScreenAreRefused) {
    const QRect area(0, 0, 1000, 800);
    struct Case {
        QPoint topLeft;
        bool visible;
    };
    const Case cases[] = {
        {{100, 100}, true},   {{950, 100}, true},  {{951, 100}, false}, {{-200, 100}, true},
        {{-201, 100}, false}, {{100, 750}, true},  {{100, 751}, false}, {{100, -150}, true},
        {{100, -151}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1,%2").arg(c.topLeft.x()).arg(c.topLeft.y()).toStdString());
        EXPECT_EQ(WindowManager::isPositionVisible(c.topLeft, area), c.visible);
    }

    // A remembered place off screen falls back to the corner.
    CameraWindowMemory memory;
    const quint32 number = WindowManager::displayNumber(QGuiApplication::primaryScreen()->name());
    memory.lastDisplayID = number;
    memory.positions = {CameraWindowPosition{number, -5000, -5000}};
    SettingsKeys::cameraWindowMemory.write(memory);
    manager.showCameraPreview(camera, std::nullopt);
    EXPECT_EQ(panel()->pos(), QPoint(visible().left() + 20, visible().bottom() + 1 - 20 - 200));
}

// Where a compositing manager shows translucent windows, the panel casts a soft shadow, below
// more than above: its window reaches beyond the panel by the room for it, and the panel itself
// stands and is remembered where it would without. Without a compositor it is as it always was.
TEST_F(CameraPreviewTest, CastsAShadowWhereACompositorShowsIt) {
    QWidget backdrop(nullptr, Qt::FramelessWindowHint);
    backdrop.setStyleSheet(QStringLiteral("background: white;"));
    backdrop.setGeometry(QGuiApplication::primaryScreen()->geometry());
    backdrop.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&backdrop));
    QProcess compositor;
    for (const bool composited : {false, true}) {
        SCOPED_TRACE(composited ? "with a compositor" : "without a compositor");
        if (composited) {
            compositor.start(QStringLiteral("xcompmgr"), {});
            ASSERT_TRUE(compositor.waitForStarted());
            ASSERT_TRUE(test::waitUntil([] { return isCompositingManagerRunning(); }));
        }
        SettingsKeys::cameraWindowMemory.reset();
        manager.showCameraPreview(camera, std::nullopt);
        ASSERT_NE(panel(), nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel()));
        const int margin = panel()->shadowMargin();
        EXPECT_EQ(margin > 0, composited);
        EXPECT_EQ(panel()->testAttribute(Qt::WA_TranslucentBackground), true);
        const QPoint corner(visible().left() + 20, visible().bottom() + 1 - 20 - 200);
        EXPECT_EQ(panel()->panelPosition(), corner);
        EXPECT_EQ(panel()->geometry(), QRect(corner, QSize(250, 200)).adjusted(-margin, -margin, margin, margin));

        // On screen: the panel's dark grey or picture inside, the shadow just outside its bottom
        // and top edges.
        const auto grey = [&](QPoint offset) {
            const QImage shown = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            return qGray(shown.pixel(corner + offset));
        };
        // The panel drawn on screen, and through the compositor.
        test::waitUntil([&] { return grey({125, 100}) != 255 && (!composited || grey({125, 200}) < 235); });
        const int below = grey({125, 200});
        const int above = grey({125, -1});
        const int clear = grey({250 + 2 * margin + 4, 100});
        EXPECT_EQ(clear, 255);
        if (composited) {
            EXPECT_LT(below, 235) << "no shadow under the panel";
            EXPECT_LT(below, above - 10) << "the shadow falls down";
            EXPECT_LT(above, 255) << "no shadow above the panel";
            QLabel seen;
            seen.setPixmap(QGuiApplication::primaryScreen()->grabWindow(0, corner.x() - 30, corner.y() - 30, 310, 260));
            seen.resize(seen.pixmap().size());
            test::saveScreenshot(seen, QStringLiteral("recorder-camera-preview-shadow"));
        } else {
            EXPECT_EQ(below, 255);
            EXPECT_EQ(above, 255);
        }

        // Dragged elsewhere and opened again, the panel itself is where it was left.
        const QPoint dragged = corner + QPoint(200, -300);
        panel()->movePanel(dragged);
        manager.closeCameraPreview();
        EXPECT_EQ(manager.savedCameraWindowPosition(QGuiApplication::primaryScreen()->name()), dragged);
        manager.showCameraPreview(camera, std::nullopt);
        EXPECT_EQ(panel()->panelPosition(), dragged);
        EXPECT_EQ(panel()->pos(), dragged - QPoint(margin, margin));
        manager.closeCameraPreview();
    }
    compositor.terminate();
    compositor.waitForFinished(3000);
}

// Only the panel is dragged: a press in the shadow around it, drawn where a compositor shows
// it, moves nothing.
TEST_F(CameraPreviewTest, OnlyThePanelItselfIsDragged) {
    QProcess compositor;
    compositor.start(QStringLiteral("xcompmgr"), {});
    ASSERT_TRUE(compositor.waitForStarted());
    ASSERT_TRUE(test::waitUntil([] { return isCompositingManagerRunning(); }));
    manager.showCameraPreview(camera, std::nullopt);
    ASSERT_NE(panel(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel()));
    const int margin = panel()->shadowMargin();
    ASSERT_GT(margin, 4);
    // Placed in its corner: a window manager may show the window elsewhere first, and a drag
    // measured from there ends where the placement puts it.
    const QPoint corner(visible().left() + 20, visible().bottom() + 1 - 20 - 200);
    ASSERT_TRUE(test::waitUntil([&] {
        return panel()->panelPosition() == corner && test::onDisplay(*panel()).topLeft() == corner - QPoint(margin, margin);
    })) << "the panel stands at " << panel()->panelPosition().x() << "," << panel()->panelPosition().y();
    test::XTestInput input;
    ASSERT_TRUE(input.isOpen());

    struct Case {
        const char* name;
        QPoint pressed; // from the panel's top-left
        bool moves;
    };
    const Case cases[] = {
        {"in the shadow below", {125, 200 + margin / 2}, false},
        {"in the shadow to the left", {-margin / 2, 100}, false},
        {"in the shadow above", {125, -margin / 2}, false},
        {"on the panel", {125, 100}, true},
        {"on the panel's edge", {2, 198}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint start = panel()->panelPosition();
        // Where the window system has the panel now, under a window manager too.
        ASSERT_TRUE(test::waitUntil([&] { return panel()->mapToGlobal(QPoint(margin, margin)) == start; }));
        const QPoint from = start + c.pressed;
        const QPoint by(60, -40);
        input.drag(from, from + by);
        const QPoint expected = c.moves ? start + by : start;
        EXPECT_TRUE(test::waitUntil([&] { return panel()->panelPosition() == expected; }))
            << "the panel stands at " << panel()->panelPosition().x() << "," << panel()->panelPosition().y();
        QTest::qWait(100); // nothing follows
        EXPECT_EQ(panel()->panelPosition(), expected);
    }
    manager.closeCameraPreview();
    compositor.terminate();
    compositor.waitForFinished(3000);
}

// Choosing a camera reopens the preview on the display the launcher stands on, not on the one
// chosen for the recording, nor on the one it was left on last.
TEST_F(CameraPreviewTest, ReopensOnTheDisplayTheLauncherStandsOn) {
    test::ExtraMonitor left("quorvex-left", 0, 0, 640, 800, true);
    test::ExtraMonitor right("quorvex-right", 640, 0, 640, 800);
    ASSERT_TRUE(test::waitUntil([] { return QGuiApplication::screens().size() == 2; }));
    QScreen* leftScreen = nullptr;
    QScreen* rightScreen = nullptr;
    for (QScreen* screen : QGuiApplication::screens())
        (screen->name() == QStringLiteral("quorvex-right") ? rightScreen : leftScreen) = screen;
    ASSERT_TRUE(leftScreen && rightScreen);
    CameraManager cameras([this] { return QList<CameraDevice>{camera}; });
    manager.followCameraChoice(cameras);
    const auto previewScreen = [&] { return panel() && panel()->isVisible() ? panel()->screen() : nullptr; };

    struct Case {
        const char* name;
        QScreen* launcher; // none: no launcher window
        QScreen* expected;
    };
    // The preview was last left on the right display: that is where it goes without a launcher.
    manager.showCameraPreview(camera, rightScreen->name());
    manager.closeCameraPreview();
    for (const Case& c : {Case{"launcher on the left", leftScreen, leftScreen},
                          Case{"launcher on the right", rightScreen, rightScreen},
                          Case{"no launcher: the display it was last left on", nullptr, rightScreen}}) {
        SCOPED_TRACE(c.name);
        QWidget* launcher = nullptr;
        if (c.launcher) {
            launcher = new QWidget;
            launcher->setAttribute(Qt::WA_DeleteOnClose);
            launcher->setGeometry(QRect(c.launcher->geometry().topLeft() + QPoint(100, 100), QSize(200, 150)));
            launcher->show();
            ASSERT_TRUE(test::waitUntil([&] { return launcher->isVisible() && launcher->screen() == c.launcher; }));
            manager.registerWindow(launcher, WindowRegistry::mainWindow);
        }
        cameras.selectCamera(camera);
        EXPECT_TRUE(test::waitUntil([&] { return previewScreen() == c.expected; }))
            << (previewScreen() ? previewScreen()->name().toStdString() : "no preview");
        manager.closeCameraPreview();
        if (launcher)
            manager.closeWindow(WindowRegistry::mainWindow);
    }
}

} // namespace
