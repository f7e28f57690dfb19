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
#include "extra_monitor.h"
#include "recorder_windows.h"
#include "support/screenshots.h"
#include "support/test_support.h"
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
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace qv {
namespace {

template <class Condition>
bool waitFor(Condition condition, int milliseconds = test::milliseconds(test::busyMachineTimeout)) {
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
        test::keepInRecordings(*this);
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

// The last picture of a recorded video and its size; none when it has no picture.
std::optional<VideoFrame> lastFrameOf(const QString& video) {
    auto reader = VideoFrameReader::open(video);
    if (!reader)
        return std::nullopt;
    std::optional<VideoFrame> last;
    while (auto frame = (*reader)->readFrame()) {
        if (!*frame)
            break;
        last = std::move(**frame);
    }
    return last;
}

// How far a recorded picture is from the pattern's pixels from `origin` on: the mean difference of
// a channel, small only for the pattern's pixels there.
double differenceFromPattern(const VideoFrame& frame, QPoint origin) {
    double sum = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x)
            sum += std::abs(frame.row(y)[4 * x + 1] - PixelPattern::levelAt(origin.x() + x, origin.y() + y));
    return sum / (double(frame.width) * frame.height);
}

// Where the recording's left button went down, in the video's pixels.
QList<QPointF> recordedPresses(const QString& project) {
    const auto events = readMouseEvents(QDir(project).filePath(QStringLiteral("recorded_output_mouse.json")));
    EXPECT_TRUE(events) << events.error().message.toStdString();
    QList<QPointF> downs;
    if (events)
        for (const RecordedMouseEvent& event : *events)
            if (event.eventType == QLatin1String("leftMouseDown"))
                downs.append(event.position);
    return downs;
}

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

    // The launcher's custom area; the selection once it is on screen, none if it does not come.
    AreaSelectionWindow* openAreaSelection() {
        LauncherWindow* launcher = test::openLauncher();
        if (!launcher)
            return nullptr;
        m_input.click(nativeCentreOf(launcher->panels()->areaOption(LauncherViewModel::ScreenSelectionMode::customArea)));
        waitFor([] { return WindowManager::shared().window(WindowRegistry::areaSelection) != nullptr; });
        auto* overlay = qobject_cast<AreaSelectionWindow*>(WindowManager::shared().window(WindowRegistry::areaSelection));
        return overlay && QTest::qWaitForWindowExposed(overlay) ? overlay : nullptr;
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
    AreaSelectionWindow* overlay = openAreaSelection();
    ASSERT_TRUE(overlay);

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
    EXPECT_TRUE(waitFor([&] { return test::shownDifference(*bar, 6) < 8; }))
        << "the bar is covered: " << test::shownDifference(*bar, 6);
    m_input.click(nativeCentreOf(bar->recordButton()));
    ASSERT_TRUE(waitFor([] { return RecordEngine::shared().isRecording(); }));
    EXPECT_EQ(WindowManager::shared().displayIdOfWindow(WindowRegistry::recordingControlBar), screen->name());
    const QString project = stopFromTheControlBar();
    ASSERT_FALSE(project.isEmpty());

    // "Original": every pixel of the area, and each one the display's own pixel there.
    const QRect pixels((drawn.topLeft() * ratio).toPoint(), (drawn.size() * ratio).toSize());
    const std::optional<VideoFrame> last = lastFrameOf(QDir(project).filePath(QStringLiteral("recorded_output.mp4")));
    ASSERT_TRUE(last);
    EXPECT_EQ(last->width, pixels.width() - pixels.width() % 2);
    EXPECT_EQ(last->height, pixels.height() - pixels.height() % 2);
    EXPECT_LT(differenceFromPattern(*last, pixels.topLeft()), 8.0);
    // The pattern tells a picture taken one block off apart.
    EXPECT_GT(differenceFromPattern(*last, pixels.topLeft() + QPoint(4, 0)), 30.0);
}

// Two displays side by side, of sizes of their own. The recording is of one display: a handle
// dragged onto the other stops at its own display's edge, and the bar's numbers, the frame, the
// recorded picture and the clicks recorded by that edge all tell the same area. So does a
// rectangle remembered from when the display was wider.
TEST_F(RecorderScaleTest, AnAreaDraggedOntoTheNextDisplayStopsAtTheEdgeOfItsOwn) {
    QScreen* whole = QGuiApplication::primaryScreen();
    const double ratio = whole->devicePixelRatio();
    const QSize screenPixels = (QSizeF(whole->geometry().size()) * ratio).toSize();
    const int leftPixels = screenPixels.width() * 5 / 8;
    test::ExtraMonitor leftMonitor("quorvex-left", 0, 0, leftPixels, screenPixels.height(), true);
    test::ExtraMonitor rightMonitor("quorvex-right", leftPixels, 0, screenPixels.width() - leftPixels,
                                    screenPixels.height() * 9 / 10);
    ASSERT_TRUE(waitFor([] { return QGuiApplication::screens().size() == 2; }));
    ASSERT_TRUE(waitFor([] { return QGuiApplication::primaryScreen()->name() == "quorvex-left"; }));
    QScreen* screen = QGuiApplication::primaryScreen();
    QScreen* next = QGuiApplication::screens().value(screen == QGuiApplication::screens().value(0) ? 1 : 0);
    ASSERT_TRUE(waitFor([&] { return screen->geometry().width() * ratio == leftPixels; }));
    const QRect display = screen->geometry();
    const int w = display.width(), h = display.height();
    // Remembered when the display was wider: half of it lay beyond today's right edge.
    AreaSelectionWindow::saveArea(screen->name(), QRectF(w / 2, 0, w, h / 8));

    AreaSelectionWindow* overlay = openAreaSelection();
    ASSERT_TRUE(overlay);
    ASSERT_EQ(overlay->displayScreen(), screen);
    AreaControlBar* bar = overlay->controlBar();
    ASSERT_TRUE(bar);
    // The bar's numbers and the frame, the overlay's rectangle within the overlay (which covers
    // exactly its display), in points.
    const auto expectShown = [&](const QRectF& expected) {
        ASSERT_TRUE(overlay->selection());
        const QRectF& shown = *overlay->selection();
        EXPECT_EQ(shown, expected) << "the selection is " << shown.x() << "," << shown.y() << " " << shown.width()
                                   << " x " << shown.height();
        EXPECT_EQ(bar->widthField()->text().toStdString(), std::to_string(int(expected.width())));
        EXPECT_EQ(bar->heightField()->text().toStdString(), std::to_string(int(expected.height())));
        EXPECT_TRUE(QRectF(overlay->rect()).contains(AreaGeometry::toTopLeft(shown, h)));
    };
    EXPECT_TRUE(waitFor([&] { return overlay->geometry() == display; }));
    expectShown(QRectF(0, 0, w, h / 8));

    // Draw a rectangle over the middle of the display, then take its right handle (on the right
    // edge, half-way down) onto the next display, back on it, onto this one and out again.
    m_input.drag(toNative(display.topLeft() + QPoint(w / 4, h / 4)), toNative(display.topLeft() + QPoint(w * 3 / 4, h * 3 / 4)));
    expectShown(QRectF(w / 4, h / 4, w / 2, h / 2));
    const QPoint handle = display.topLeft() + QPoint(w * 3 / 4, h / 2);
    const QRect beyond = next->geometry();
    m_input.moveTo(toNative(handle));
    m_input.press();
    for (const QPoint step : {QPoint(w * 5 / 8, h / 2), QPoint(w * 7 / 8, h / 2 + 10)})
        m_input.moveTo(toNative(display.topLeft() + step));
    m_input.moveTo(toNative(beyond.topLeft() + QPoint(beyond.width() * 3 / 4, h / 2)));
    expectShown(QRectF(w / 4, h / 4, w - w / 4, h / 2));
    // Back on the next display the edge stays; back on its own display it follows the pointer.
    m_input.moveTo(toNative(beyond.topLeft() + QPoint(beyond.width() / 4, h / 2)));
    expectShown(QRectF(w / 4, h / 4, w - w / 4, h / 2));
    m_input.moveTo(toNative(display.topLeft() + QPoint(w - 40, h / 2)));
    expectShown(QRectF(w / 4, h / 4, w - 40 - w / 4, h / 2));
    m_input.moveTo(toNative(beyond.center()));
    m_input.release();
    const QRectF area(w / 4, h / 4, w - w / 4, h / 2);
    expectShown(area);
    EXPECT_EQ(AreaSelectionWindow::savedArea(screen->name()), area);
    // What the user sees: the frame and its right handles at the display's edge.
    if (ratio == 1) {
        QTest::qWait(300);
        test::saveScreenshot(screen->grabWindow(0).toImage(), "area_at_the_displays_edge");
    }

    ASSERT_TRUE(waitFor([&] { return bar->isVisible(); }));
    m_input.click(nativeCentreOf(bar->recordButton()));
    ASSERT_TRUE(waitFor([] { return RecordEngine::shared().isRecording(); }));
    EXPECT_EQ(WindowManager::shared().displayIdOfWindow(WindowRegistry::recordingControlBar), screen->name());
    ASSERT_TRUE(waitFor([] { return RecordingStateManager::shared().startTime().has_value(); }));
    // A click inside the area by the display's edge, and one on the next display beyond it.
    const QPoint byTheEdge = toNative(display.topLeft() + QPoint(w - 3, h / 2 + 20));
    m_input.click(byTheEdge);
    m_input.click(toNative(beyond.center()));
    const QString project = stopFromTheControlBar();
    ASSERT_FALSE(project.isEmpty());

    // Every pixel the bar said, from this display where the frame stood.
    const QRect pixels((QPointF(w / 4, h / 4) * ratio).toPoint(), (area.size() * ratio).toSize());
    const std::optional<VideoFrame> last = lastFrameOf(QDir(project).filePath(QStringLiteral("recorded_output.mp4")));
    ASSERT_TRUE(last);
    EXPECT_EQ(last->width, pixels.width() - pixels.width() % 2);
    EXPECT_EQ(last->height, pixels.height() - pixels.height() % 2);
    EXPECT_LT(differenceFromPattern(*last, pixels.topLeft()), 8.0);
    // The click by the edge is in the video where it was made; the one beyond is not in it.
    const QList<QPointF> presses = recordedPresses(project);
    const QPoint place = byTheEdge - pixels.topLeft();
    EXPECT_TRUE(std::any_of(presses.cbegin(), presses.cend(), [&](QPointF down) {
        return std::abs(down.x() - place.x()) <= 1 && std::abs(down.y() - place.y()) <= 1;
    })) << "no click at " << place.x() << ", " << place.y();
    for (const QPointF& down : presses)
        EXPECT_TRUE(QRectF(0, 0, last->width, last->height).contains(down)) << down.x() << ", " << down.y();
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
    const QList<QPointF> downs = recordedPresses(project);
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
