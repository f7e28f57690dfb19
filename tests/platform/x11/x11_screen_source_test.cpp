#include "platform/x11/x11_screen_source.h"

#include "base/monotonic_clock.h"
#include "support/test_support.h"
#include "x11/private_x_server.h"

#include <QImage>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace qv {
namespace {

const QColor desktop(20, 40, 160);
const QColor red(220, 30, 30);
const QColor green(30, 200, 60);

// Collects what a capture delivers. Complete frames are copied out, so the pool is released at
// once unless `hold` keeps every frame.
class FrameLog {
public:
    void add(ScreenFramePtr frame) {
        std::lock_guard lock(m_mutex);
        ScreenFrame copy = *frame;
        copy.pixels = nullptr; // not valid once the frame is released
        if ((frame->status == ScreenFrameStatus::complete) != (frame->pixels != nullptr))
            ++m_malformed;
        m_frames.push_back(copy);
        if (frame->status == ScreenFrameStatus::complete) {
            m_lastImage = QImage(frame->pixels, frame->size.width(), frame->size.height(), frame->bytesPerLine,
                                 QImage::Format_RGB32)
                              .copy();
        }
        if (m_hold)
            m_held.push_back(std::move(frame));
    }
    ScreenSource::FrameHandler handler() {
        return [this](ScreenFramePtr frame) { add(std::move(frame)); };
    }
    std::vector<ScreenFrame> frames() {
        std::lock_guard lock(m_mutex);
        return m_frames;
    }
    // Frames whose pixels do not match their status: complete frames need pixels, idle ones have none.
    int malformed() {
        std::lock_guard lock(m_mutex);
        return m_malformed;
    }
    size_t count() {
        std::lock_guard lock(m_mutex);
        return m_frames.size();
    }
    QImage lastImage() {
        std::lock_guard lock(m_mutex);
        return m_lastImage;
    }
    void hold(bool on) {
        std::lock_guard lock(m_mutex);
        m_hold = on;
        if (!on)
            m_held.clear();
    }

private:
    std::mutex m_mutex;
    std::vector<ScreenFrame> m_frames;
    std::vector<ScreenFramePtr> m_held;
    QImage m_lastImage;
    bool m_hold = false;
    int m_malformed = 0;
};

QColor colourAt(const QImage& image, QPoint point) {
    return QColor(image.pixel(point));
}

class X11ScreenSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.isRunning());
        server.addMonitor(QStringLiteral("quorvex-right"), QRect(640, 0, 640, 800));
        server.fillRoot(desktop);
        server.showWindow(QRect(100, 100, 300, 200), red);
        server.showWindow(QRect(900, 500, 100, 100), green);
    }

    ScreenCaptureSettings settings(const QString& displayId = QStringLiteral("screen"), std::optional<QRect> area = {}) {
        ScreenCaptureSettings result;
        result.displayId = displayId;
        result.area = area;
        result.frameRate = 30;
        result.xDisplay = server.displayName();
        return result;
    }

    Status start(const ScreenCaptureSettings& captureSettings) {
        return source.start(captureSettings, log.handler(), [this](const Error&) { ++errors; });
    }

    test::PrivateXServer server{QSize(1280, 800)};
    X11ScreenSource source;
    FrameLog log;
    std::atomic<int> errors{0};
};

TEST_F(X11ScreenSourceTest, CapturesWhatIsOnTheDisplayOrArea) {
    struct Case {
        const char* label;
        QString displayId;
        std::optional<QRect> area;
        QSize size;
        QList<QPair<QPoint, QColor>> pixels; // frame coordinates
    };
    const Case cases[] = {
        {"whole display", QStringLiteral("screen"), {}, QSize(1280, 800),
         {{QPoint(150, 150), red}, {QPoint(10, 10), desktop}, {QPoint(950, 550), green}, {QPoint(1279, 799), desktop}}},
        {"whole X screen", QString(), {}, QSize(1280, 800), {{QPoint(399, 299), red}, {QPoint(400, 300), desktop}}},
        {"area", QStringLiteral("screen"), QRect(380, 280, 40, 30), QSize(40, 30),
         {{QPoint(0, 0), red}, {QPoint(19, 19), red}, {QPoint(20, 20), desktop}, {QPoint(39, 29), desktop}}},
        {"second display", QStringLiteral("quorvex-right"), {}, QSize(640, 800),
         {{QPoint(260, 500), green}, {QPoint(0, 0), desktop}}},
        {"area of the second display", QStringLiteral("quorvex-right"), QRect(250, 490, 20, 20), QSize(20, 20),
         {{QPoint(9, 9), desktop}, {QPoint(10, 10), green}}},
        {"area clipped to the display", QStringLiteral("quorvex-right"), QRect(600, 780, 100, 100), QSize(40, 20), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        FrameLog caseLog;
        ScreenCaptureSettings captureSettings = settings(c.displayId, c.area);
        ASSERT_TRUE(source.start(captureSettings, caseLog.handler(), [](const Error&) {}));
        EXPECT_EQ(source.frameSize(), c.size);
        ASSERT_TRUE(test::waitUntil([&] { return !caseLog.lastImage().isNull(); }));
        source.stop();
        const QImage image = caseLog.lastImage();
        EXPECT_EQ(image.size(), c.size);
        for (const auto& [point, colour] : c.pixels)
            EXPECT_EQ(colourAt(image, point), colour) << point.x() << "," << point.y();
    }
}

TEST_F(X11ScreenSourceTest, TicksAtTheFrameRateWithMonotonicStamps) {
    const qint64 before = monotonicNanoseconds();
    ASSERT_TRUE(start(settings()));
    EXPECT_TRUE(source.usesSharedMemory());
    EXPECT_TRUE(source.detectsChanges());
    // A loaded machine may skip or delay ticks: the test waits for as many as it needs.
    EXPECT_TRUE(test::waitUntil([&] { return log.count() >= 10; }, std::chrono::seconds(20)));
    source.stop();
    const qint64 after = monotonicNanoseconds();

    const std::vector<ScreenFrame> frames = log.frames();
    // Never more ticks than the rate gives in the time the capture ran.
    EXPECT_LE(double(frames.size()), double(after - before) * 30 / 1e9 + 1);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.front().status, ScreenFrameStatus::complete);
    for (size_t index = 0; index < frames.size(); ++index) {
        const ScreenFrame& frame = frames[index];
        EXPECT_EQ(frame.sequenceNumber, index);
        EXPECT_EQ(frame.duration, 1'000'000'000 / 30);
        EXPECT_GE(frame.timestamp, before);
        EXPECT_LE(frame.timestamp, after);
        if (index > 0) {
            EXPECT_GT(frame.timestamp, frames[index - 1].timestamp);
        }
    }
    // A late tick may sit close to the next one, but on average ticks never come faster than the rate.
    if (frames.size() > 1) {
        const qint64 span = frames.back().timestamp - frames.front().timestamp;
        EXPECT_GE(double(span) / double(frames.size() - 1), 1e9 / 30 * 0.9);
    }
    EXPECT_EQ(errors, 0);
}

// A consumer that holds the capture thread up for four intervals once (an encoder catching up)
// costs no tick: the ticks after it come sooner until the capture is back on its schedule.
TEST_F(X11ScreenSourceTest, MakesALateTickGoodInsteadOfLosingTheNext) {
    constexpr qint64 interval = 1'000'000'000 / 30;
    std::atomic<int> delivered{0};
    const Status started = source.start(
        settings(),
        [&](ScreenFramePtr frame) {
            log.add(std::move(frame));
            if (delivered.fetch_add(1) == 2)
                std::this_thread::sleep_for(std::chrono::nanoseconds(4 * interval));
        },
        [this](const Error&) { ++errors; });
    ASSERT_TRUE(started);
    ASSERT_TRUE(test::waitUntil([&] { return log.count() >= 12; }));
    source.stop();
    const std::vector<ScreenFrame> frames = log.frames();
    // After the stall the capture is four intervals behind; the next ticks close the gap.
    int sooner = 0;
    for (size_t index = 3; index < 9; ++index)
        sooner += frames[index + 1].timestamp - frames[index].timestamp < interval * 85 / 100;
    // How long the twelve frames took is left unchecked: on a loaded machine the scheduler's own
    // delays add to it.
    EXPECT_GE(sooner, 4) << "ticks after a stall come at the plain rate: the ticks it took are lost";
    EXPECT_EQ(source.statistics().droppedFrames, 0u);
}

TEST_F(X11ScreenSourceTest, UnchangedTicksAreIdleUntilTheAreaChanges) {
    ASSERT_TRUE(start(settings(QStringLiteral("screen"), QRect(100, 100, 300, 200))));
    ASSERT_TRUE(test::waitUntil([&] { return log.count() >= 5; }));
    // Drawing outside the area leaves it idle.
    server.showWindow(QRect(600, 600, 50, 50), green);
    const size_t seen = log.count();
    ASSERT_TRUE(test::waitUntil([&] { return log.count() >= seen + 5; }));
    std::vector<ScreenFrame> frames = log.frames();
    EXPECT_EQ(std::count_if(frames.begin(), frames.end(), [](const ScreenFrame& f) { return f.status == ScreenFrameStatus::complete; }), 1);
    EXPECT_EQ(colourAt(log.lastImage(), QPoint(150, 100)), red);

    server.showWindow(QRect(200, 150, 100, 100), green);
    ASSERT_TRUE(test::waitUntil([&] { return colourAt(log.lastImage(), QPoint(150, 100)) == green; }));
    source.stop();
    frames = log.frames();
    EXPECT_EQ(std::count_if(frames.begin(), frames.end(), [](const ScreenFrame& f) { return f.status == ScreenFrameStatus::complete; }), 2);
    EXPECT_EQ(log.malformed(), 0);
}

TEST_F(X11ScreenSourceTest, SlowConsumerLosesFramesNotMemory) {
    log.hold(true);
    ScreenCaptureSettings captureSettings = settings();
    captureSettings.queueDepth = 3;
    ASSERT_TRUE(start(captureSettings));
    ASSERT_TRUE(test::waitUntil([&] { return source.statistics().droppedFrames >= 3; }));
    EXPECT_EQ(log.count(), 3u);
    log.hold(false);
    ASSERT_TRUE(test::waitUntil([&] { return log.count() >= 6; }));
    source.stop();
    // Dropped ticks leave no gap in the sequence of delivered frames.
    const std::vector<ScreenFrame> frames = log.frames();
    for (size_t index = 0; index < frames.size(); ++index)
        EXPECT_EQ(frames[index].sequenceNumber, index);
}

TEST_F(X11ScreenSourceTest, FramesOutliveTheCapture) {
    log.hold(true);
    ASSERT_TRUE(start(settings(QStringLiteral("screen"), QRect(100, 100, 10, 10))));
    ASSERT_TRUE(test::waitUntil([&] { return log.count() >= 1; }));
    source.stop();
    EXPECT_FALSE(source.isRunning());
    EXPECT_EQ(colourAt(log.lastImage(), QPoint(5, 5)), red);
    log.hold(false); // releases the last frames after their capture is gone
}

TEST_F(X11ScreenSourceTest, RejectsUnusableSettings) {
    struct Case {
        const char* label;
        ScreenCaptureSettings settings;
    };
    ScreenCaptureSettings unknownDisplay = settings(QStringLiteral("HDMI-9"));
    ScreenCaptureSettings outsideArea = settings(QStringLiteral("quorvex-right"), QRect(700, 0, 10, 10));
    ScreenCaptureSettings emptyArea = settings(QStringLiteral("screen"), QRect(10, 10, 0, 0));
    ScreenCaptureSettings noFrameRate = settings();
    noFrameRate.frameRate = 0;
    ScreenCaptureSettings noQueue = settings();
    noQueue.queueDepth = 0;
    ScreenCaptureSettings noServer = settings();
    noServer.xDisplay = QStringLiteral(":65000");
    const Case cases[] = {{"unknown display", unknownDisplay}, {"area outside", outsideArea}, {"empty area", emptyArea},
                          {"frame rate 0", noFrameRate}, {"queue depth 0", noQueue}, {"no X server", noServer}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Status status = start(c.settings);
        EXPECT_FALSE(status);
        EXPECT_FALSE(status ? false : status.error().message.isEmpty());
        EXPECT_FALSE(source.isRunning());
    }
    ASSERT_TRUE(start(settings()));
    EXPECT_FALSE(start(settings())) << "a second start while running";
}

TEST_F(X11ScreenSourceTest, ReportsARegionThatLeftTheScreen) {
    std::atomic<int> errorCount{0};
    QString message;
    int code = 0;
    ASSERT_TRUE(source.start(settings(QStringLiteral("screen"), QRect(1200, 700, 50, 50)), log.handler(),
                             [&](const Error& error) {
                                 message = error.message;
                                 code = error.domain == QLatin1String(screenCaptureErrorDomain) ? error.code : 0;
                                 ++errorCount;
                             }));
    ASSERT_TRUE(test::waitUntil([&] { return log.count() >= 1; }));
    server.resizeScreen(QSize(640, 480));
    ASSERT_TRUE(test::waitUntil([&] { return errorCount == 1; }));
    EXPECT_TRUE(message.contains(QStringLiteral("left the screen"))) << message.toStdString();
    EXPECT_EQ(code, int(ScreenCaptureError::regionLeftScreen));
    EXPECT_FALSE(source.isRunning());
    source.stop();
}

TEST(X11ScreenSourceFallbackTest, CapturesWithoutSharedMemoryOrDamage) {
    test::PrivateXServer server(QSize(640, 480), {QStringLiteral("-extension"), QStringLiteral("MIT-SHM"),
                                                  QStringLiteral("-extension"), QStringLiteral("DAMAGE")});
    ASSERT_TRUE(server.isRunning());
    server.fillRoot(desktop);
    server.showWindow(QRect(10, 20, 30, 40), red);
    X11ScreenSource source;
    FrameLog log;
    ScreenCaptureSettings settings;
    settings.xDisplay = server.displayName();
    settings.frameRate = 30;
    ASSERT_TRUE(source.start(settings, log.handler(), [](const Error&) {}));
    EXPECT_FALSE(source.usesSharedMemory());
    EXPECT_FALSE(source.detectsChanges());
    ASSERT_TRUE(test::waitUntil([&] { return log.count() >= 3; }));
    source.stop();
    // Without damage reports every tick reads the screen.
    for (const ScreenFrame& frame : log.frames())
        EXPECT_EQ(frame.status, ScreenFrameStatus::complete);
    EXPECT_EQ(log.lastImage().size(), QSize(640, 480));
    EXPECT_EQ(colourAt(log.lastImage(), QPoint(39, 59)), red);
    EXPECT_EQ(colourAt(log.lastImage(), QPoint(40, 60)), desktop);
}

TEST(X11ScreenSourceLossTest, ReportsTheLossOfTheServer) {
    auto server = std::make_unique<test::PrivateXServer>(QSize(320, 240));
    ASSERT_TRUE(server->isRunning());
    X11ScreenSource source;
    FrameLog log;
    std::atomic<int> errors{0};
    std::atomic<int> code{0};
    ScreenCaptureSettings settings;
    settings.xDisplay = server->displayName();
    ASSERT_TRUE(source.start(settings, log.handler(), [&](const Error& error) {
        code = error.code;
        ++errors;
    }));
    ASSERT_TRUE(test::waitUntil([&] { return log.count() >= 1; }));
    server.reset();
    ASSERT_TRUE(test::waitUntil([&] { return errors == 1; }));
    EXPECT_EQ(code, int(ScreenCaptureError::displayLost));
    EXPECT_FALSE(source.isRunning());
    const size_t delivered = log.count();
    source.stop();
    EXPECT_EQ(log.count(), delivered);
    EXPECT_EQ(errors, 1);
}

} // namespace
} // namespace qv
