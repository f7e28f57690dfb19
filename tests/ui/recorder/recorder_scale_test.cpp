// The recorder windows at the application's scale (run once as is and once with QT_SCALE_FACTOR=2):
// what the user draws and clicks in points must be recorded in the display's pixels.
#include "base/settings_keys.h"
#include "platform/media/video_frame_reader.h"
#include "project/file_path_manager.h"
#include "project/input_event_files.h"
#include "project/localization_tables.h"
#include "recording/mouse_tracker.h"
#include "recording/record_engine.h"
#include "recording/recording_state_manager.h"
#include "shell/window_manager.h"
#include "recorder_windows.h"
#include "support/xtest_input.h"
#include "ui/recorder/area_control_bar.h"
#include "ui/recorder/area_selection_window.h"
#include "ui/recorder/bar_button.h"
#include "ui/recorder/launcher_panels.h"
#include "ui/recorder/launcher_window.h"
#include "ui/recorder/recording_alerts.h"
#include "ui/recorder/recording_control_bar.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

template <class Condition>
bool waitFor(Condition condition, int milliseconds = 10000) {
    return QTest::qWaitFor(condition, milliseconds);
}

// A point of Qt's global coordinates in the X server's pixels: screens keep their native origin
// and scale from it.
QPoint toNative(QPoint global) {
    QScreen* screen = QGuiApplication::screenAt(global);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QPoint origin = screen->geometry().topLeft();
    const QPointF scaled = QPointF(global - origin) * screen->devicePixelRatio();
    return origin + QPoint(int(std::lround(scaled.x())), int(std::lround(scaled.y())));
}

QPoint nativeCentreOf(QWidget* widget) {
    return toNative(widget->mapToGlobal(widget->rect().center()));
}

// Grey blocks of 4 × 4 pixels of the display, each of its own level, drawn pixel for pixel: a
// recorded picture matches it only where it comes from.
class PixelPattern : public QWidget {
public:
    explicit PixelPattern(QScreen* screen) : QWidget(nullptr, Qt::FramelessWindowHint) {
        setScreen(screen);
        setGeometry(screen->geometry());
        const QSize pixels = (QSizeF(screen->geometry().size()) * screen->devicePixelRatio()).toSize();
        m_image = QImage(pixels, QImage::Format_RGB32);
        for (int y = 0; y < pixels.height(); ++y)
            for (int x = 0; x < pixels.width(); ++x) {
                const int level = levelAt(x, y);
                m_image.setPixel(x, y, qRgb(level, level, level));
            }
        m_image.setDevicePixelRatio(screen->devicePixelRatio());
    }

    // The level at a pixel of the display.
    static int levelAt(int x, int y) {
        const quint32 block = quint32(x / 4) * 73856093u ^ quint32(y / 4) * 19349663u;
        return int((block * 2654435761u) >> 24) % 196 + 30;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(QPoint(0, 0), m_image);
    }

private:
    QImage m_image;
};

class RecorderScaleTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs an X display (scripts/test-env)";
        test::installRecorderWindows(m_openedProjects);
        OptionalSources sources;
        sources.inputTracker = [](const RecordingSession& session) -> std::unique_ptr<InputTracking> {
            return MouseTracker::create(session);
        };
        RecordEngine::shared().setOptionalSources(std::move(sources));
        RecordingAlerts::install();
        static LocalizationTables english;
        QCoreApplication::installTranslator(&english);
        SettingsKeys::storageWarningThreshold.write(0.0);
        SettingsKeys::resolution.write(Resolution::Original);
        // A small remembered area in a corner, so a rectangle drawn elsewhere is a new one.
        AreaSelectionWindow::saveArea(QGuiApplication::primaryScreen()->name(), QRectF(4, 4, 40, 30));
        ASSERT_TRUE(m_input.isOpen());
        m_pattern = std::make_unique<PixelPattern>(QGuiApplication::primaryScreen());
        ASSERT_TRUE(test::showAsDesktop(*m_pattern));
    }

    void TearDown() override {
        test::closeRegisteredWindows();
    }

    // Stops from the control bar once the recording has run a while; the opened project.
    QString stopFromTheControlBar() {
        EXPECT_TRUE(waitFor([] { return RecordingStateManager::shared().startTime().has_value(); }));
        QTest::qWait(800);
        RecordingControlBar* bar = test::recordingControlBar();
        EXPECT_TRUE(bar);
        if (!bar)
            return {};
        m_openedProjects.clear();
        m_input.click(nativeCentreOf(bar->stopButton()));
        EXPECT_TRUE(waitFor([&] { return !m_openedProjects.isEmpty(); }, 20000));
        return m_openedProjects.value(0);
    }

    test::XTestInput m_input;
    std::unique_ptr<PixelPattern> m_pattern;
    QStringList m_openedProjects;
};

TEST_F(RecorderScaleTest, AnAreaIsRecordedFromTheDisplaysPixelsAtFullResolution) {
    QScreen* screen = QGuiApplication::primaryScreen();
    const double ratio = screen->devicePixelRatio();
    LauncherWindow* launcher = test::openLauncher();
    ASSERT_TRUE(launcher);
    m_input.click(nativeCentreOf(launcher->panels()->areaOption(LauncherViewModel::ScreenSelectionMode::customArea)));
    ASSERT_TRUE(waitFor([] { return WindowManager::shared().window(WindowRegistry::areaSelection) != nullptr; }));
    auto* overlay = qobject_cast<AreaSelectionWindow*>(WindowManager::shared().window(WindowRegistry::areaSelection));
    ASSERT_TRUE(overlay);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(overlay));

    // Draw a rectangle from a fifth to three fifths of the display, in points.
    const QRect display = screen->geometry();
    const QPoint from = display.topLeft() + QPoint(display.width() / 5, display.height() / 5);
    const QPoint to = display.topLeft() + QPoint(display.width() * 3 / 5, display.height() * 3 / 5);
    m_input.drag(toNative(from), toNative(to));
    ASSERT_TRUE(overlay->selection());
    const QRectF drawn = AreaGeometry::toTopLeft(*overlay->selection(), display.height());
    EXPECT_NEAR(drawn.width(), to.x() - from.x(), 1);
    AreaControlBar* bar = overlay->controlBar();
    ASSERT_TRUE(bar);
    // The bar is seen above the selection (which a window manager lifts into its full-screen layer).
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar));
    EXPECT_TRUE(test::standsAbove(*bar, *overlay));
    EXPECT_TRUE(waitFor([&] { return test::shownDifference(*bar, 6) < 8; }, 3000))
        << "the bar is covered: " << test::shownDifference(*bar, 6);
    m_input.click(nativeCentreOf(bar->recordButton()));
    ASSERT_TRUE(waitFor([] { return RecordEngine::shared().isRecording(); }));
    EXPECT_EQ(WindowManager::shared().displayIdOfWindow(WindowRegistry::recordingControlBar), screen->name());
    const QString project = stopFromTheControlBar();
    ASSERT_FALSE(project.isEmpty());

    // "Original": every pixel of the area, and each one the display's own pixel there.
    const QRect pixels((drawn.topLeft() * ratio).toPoint(), (drawn.size() * ratio).toSize());
    auto reader = VideoFrameReader::open(QDir(project).filePath(QStringLiteral("recorded_output.mp4")));
    ASSERT_TRUE(reader) << reader.error().message.toStdString();
    EXPECT_EQ((*reader)->info().width, pixels.width() - pixels.width() % 2);
    EXPECT_EQ((*reader)->info().height, pixels.height() - pixels.height() % 2);
    std::optional<VideoFrame> last;
    while (auto frame = (*reader)->readFrame()) {
        if (!*frame)
            break;
        last = std::move(**frame);
    }
    ASSERT_TRUE(last);
    const auto meanDifference = [&](QPoint shift) {
        double sum = 0;
        for (int y = 0; y < last->height; ++y)
            for (int x = 0; x < last->width; ++x)
                sum += std::abs(last->row(y)[4 * x + 1] -
                                PixelPattern::levelAt(pixels.x() + shift.x() + x, pixels.y() + shift.y() + y));
        return sum / (double(last->width) * last->height);
    };
    EXPECT_LT(meanDifference({0, 0}), 8.0);
    // The pattern tells a picture taken one block off apart.
    EXPECT_GT(meanDifference({4, 0}), 30.0);
}

// Clicks on a full-display recording land on the video where they were made.
TEST_F(RecorderScaleTest, ClicksOnAFullDisplayRecordingLandWhereTheyWereMade) {
    QScreen* screen = QGuiApplication::primaryScreen();
    LauncherWindow* launcher = test::openLauncher();
    ASSERT_TRUE(launcher);
    m_input.click(nativeCentreOf(launcher->mainButton()));
    ASSERT_TRUE(waitFor([] { return RecordEngine::shared().isRecording(); }));
    ASSERT_TRUE(waitFor([] { return RecordingStateManager::shared().startTime().has_value(); }));
    const QRect display = screen->geometry();
    const QList<QPoint> clicks = {toNative(display.topLeft() + QPoint(display.width() / 2, display.height() / 3)),
                                  toNative(display.topLeft() + QPoint(display.width() * 4 / 5, display.height() * 3 / 4))};
    for (const QPoint& click : clicks)
        m_input.click(click);
    const QString project = stopFromTheControlBar();
    ASSERT_FALSE(project.isEmpty());

    auto info = VideoFrameReader::open(QDir(project).filePath(QStringLiteral("recorded_output.mp4")));
    ASSERT_TRUE(info);
    const QSize nativeSize = (QSizeF(display.size()) * screen->devicePixelRatio()).toSize();
    EXPECT_EQ((*info)->info().width, nativeSize.width());
    EXPECT_EQ((*info)->info().height, nativeSize.height());
    const auto events = readMouseEvents(QDir(project).filePath(QStringLiteral("recorded_output_mouse.json")));
    ASSERT_TRUE(events) << events.error().message.toStdString();
    QList<QPointF> downs;
    for (const RecordedMouseEvent& event : *events)
        if (event.eventType == QLatin1String("leftMouseDown"))
            downs.append(event.position);
    ASSERT_GE(downs.size(), clicks.size());
    for (const QPoint& click : clicks) {
        const QPoint place = click - toNative(display.topLeft());
        const bool found = std::any_of(downs.cbegin(), downs.cend(), [&](QPointF down) {
            return std::abs(down.x() - place.x()) <= 1 && std::abs(down.y() - place.y()) <= 1;
        });
        EXPECT_TRUE(found) << "no click at " << place.x() << ", " << place.y();
    }
}

} // namespace
} // namespace qv
