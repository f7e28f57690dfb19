#include "platform/x11/x11_compositing.h"
#include "platform/x11/x11_screen_source.h"

#include "support/test_support.h"
#include "x11/counter_window.h"
#include "x11/private_x_server.h"

#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <xcb/shape.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

namespace qv {
namespace {

const QSize screenSize(640, 480);
const QColor barColour(255, 0, 255);
const QColor wallpaperLeft(30, 90, 200);
const QColor wallpaperRight(200, 160, 40);
const QColor desktopBody(10, 10, 10);
const QColor iconColour(240, 240, 240);

uint32_t pixelOf(QColor colour) {
    return (uint32_t(colour.red()) << 16) | (uint32_t(colour.green()) << 8) | uint32_t(colour.blue());
}

// A client of the test's X server that makes windows as desktops and applications do.
class Painter {
public:
    explicit Painter(const QString& display) {
        m_connection = xcb_connect(display.toLatin1().constData(), nullptr);
        m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    }
    ~Painter() { xcb_disconnect(m_connection); }

    xcb_connection_t* connection() const { return m_connection; }
    xcb_window_t root() const { return m_screen->root; }

    // A window of the root's depth, filled with one colour; `parent` none means the root.
    xcb_window_t window(const QRect& geometry, QColor colour, xcb_window_t parent = XCB_NONE, bool map = true) {
        const xcb_window_t window = xcb_generate_id(m_connection);
        const uint32_t values[] = {pixelOf(colour), 1};
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, parent == XCB_NONE ? root() : parent,
                          int16_t(geometry.x()), int16_t(geometry.y()), uint16_t(geometry.width()),
                          uint16_t(geometry.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, m_screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        if (map)
            xcb_map_window(m_connection, window);
        sync();
        return window;
    }

    // A 32-bit window whose every pixel is the colour at the given alpha (premultiplied).
    xcb_window_t translucentWindow(const QRect& geometry, QColor colour, int alpha) {
        xcb_visualid_t visual = XCB_NONE;
        for (auto depth = xcb_screen_allowed_depths_iterator(m_screen); depth.rem && !visual; xcb_depth_next(&depth)) {
            if (depth.data->depth == 32 && xcb_depth_visuals_length(depth.data) > 0)
                visual = xcb_depth_visuals(depth.data)[0].visual_id;
        }
        if (visual == XCB_NONE)
            return XCB_NONE;
        const xcb_colormap_t colormap = xcb_generate_id(m_connection);
        xcb_create_colormap(m_connection, XCB_COLORMAP_ALLOC_NONE, colormap, root(), visual);
        const uint32_t pixel = uint32_t(alpha) << 24 | uint32_t(colour.red() * alpha / 255) << 16
            | uint32_t(colour.green() * alpha / 255) << 8 | uint32_t(colour.blue() * alpha / 255);
        const xcb_window_t window = xcb_generate_id(m_connection);
        const uint32_t values[] = {pixel, 0, 1, colormap};
        xcb_create_window(m_connection, 32, window, root(), int16_t(geometry.x()), int16_t(geometry.y()),
                          uint16_t(geometry.width()), uint16_t(geometry.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_COLORMAP, values);
        xcb_map_window(m_connection, window);
        sync();
        return window;
    }

    void fill(xcb_drawable_t drawable, const QRect& rect, QColor colour) {
        const xcb_gcontext_t gc = xcb_generate_id(m_connection);
        const uint32_t foreground = pixelOf(colour);
        xcb_create_gc(m_connection, gc, drawable, XCB_GC_FOREGROUND, &foreground);
        const xcb_rectangle_t rectangle{int16_t(rect.x()), int16_t(rect.y()), uint16_t(rect.width()), uint16_t(rect.height())};
        xcb_poly_fill_rectangle(m_connection, drawable, gc, 1, &rectangle);
        xcb_free_gc(m_connection, gc);
    }

    // Cuts a hole into the window's bounding shape (window coordinates).
    void cutOut(xcb_window_t window, QSize size, const QRect& hole) {
        const xcb_rectangle_t around[] = {
            {0, 0, uint16_t(size.width()), uint16_t(hole.y())},
            {0, int16_t(hole.y()), uint16_t(hole.x()), uint16_t(hole.height())},
            {int16_t(hole.right() + 1), int16_t(hole.y()), uint16_t(size.width() - hole.right() - 1), uint16_t(hole.height())},
            {0, int16_t(hole.bottom() + 1), uint16_t(size.width()), uint16_t(size.height() - hole.bottom() - 1)}};
        xcb_shape_rectangles(m_connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, window, 0, 0, 4,
                             around);
        sync();
    }

    void sync() { std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

    // What the screen shows at a point (of the root's depth, 24 bits).
    QColor shown(QPoint point) {
        xcb_get_image_reply_t* image = xcb_get_image_reply(
            m_connection, xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root(), int16_t(point.x()), int16_t(point.y()), 1, 1, ~0u),
            nullptr);
        QColor colour;
        if (image && xcb_get_image_data_length(image) >= 4) {
            const uint8_t* pixel = xcb_get_image_data(image);
            colour = QColor(pixel[2], pixel[1], pixel[0]);
        }
        std::free(image);
        return colour;
    }

private:
    xcb_connection_t* m_connection = nullptr;
    xcb_screen_t* m_screen = nullptr;
};

// Keeps a copy of every complete frame and counts the idle ones.
class Frames {
public:
    ScreenSource::FrameHandler handler() {
        return [this](ScreenFramePtr frame) {
            std::lock_guard lock(m_mutex);
            if (frame->status == ScreenFrameStatus::idle) {
                ++m_idle;
                return;
            }
            m_images.push_back(
                QImage(frame->pixels, frame->size.width(), frame->size.height(), frame->bytesPerLine, QImage::Format_RGB32).copy());
            m_times.push_back(frame->timestamp);
        };
    }
    std::vector<QImage> images() {
        std::lock_guard lock(m_mutex);
        return m_images;
    }
    // The frames taken `settleNs` or later after the first one: the windows redraw once when
    // the capture redirects them, and until then hold what was on the screen.
    std::vector<QImage> imagesAfter(qint64 settleNs) {
        std::lock_guard lock(m_mutex);
        std::vector<QImage> later;
        for (size_t index = 0; index < m_images.size(); ++index) {
            if (m_times[index] - m_times.front() >= settleNs)
                later.push_back(m_images[index]);
        }
        return later;
    }
    QImage last() {
        std::lock_guard lock(m_mutex);
        return m_images.empty() ? QImage() : m_images.back();
    }
    int idle() {
        std::lock_guard lock(m_mutex);
        return m_idle;
    }
    // Every tick the capture has handled, complete or idle.
    size_t ticks() {
        std::lock_guard lock(m_mutex);
        return m_images.size() + size_t(m_idle);
    }
    void clear() {
        std::lock_guard lock(m_mutex);
        m_images.clear();
        m_times.clear();
        m_idle = 0;
    }

private:
    std::mutex m_mutex;
    std::vector<QImage> m_images;
    std::vector<qint64> m_times;
    int m_idle = 0;
};

int pixelsOfColour(const QImage& image, QColor colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            count += (line[x] & 0xffffff) == (colour.rgb() & 0xffffff);
    }
    return count;
}

// Every case runs with a compositing manager (the windows are redirected already) and without
// one (the capture redirects them itself).
class X11WindowExclusionTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.isRunning());
        if (GetParam()) {
            compositor.start(QStringLiteral("xcompmgr"), {QStringLiteral("-d"), server.displayName()});
            ASSERT_TRUE(compositor.waitForStarted());
            ASSERT_TRUE(test::waitUntil([this] { return isCompositingManagerRunning(server.displayName()); }));
        }
    }
    void TearDown() override {
        source.stop();
        if (compositor.state() != QProcess::NotRunning) {
            compositor.terminate();
            compositor.waitForFinished();
        }
    }

    Status start(const QList<quint32>& excluded, bool desktopWindows = false, std::optional<QRect> area = {}) {
        ScreenCaptureSettings settings;
        settings.area = area;
        settings.frameRate = 30;
        settings.xDisplay = server.displayName();
        settings.excludedWindows = excluded;
        settings.excludeDesktopWindows = desktopWindows;
        return source.start(settings, frames.handler(), [](const Error&) {});
    }

    // Waits until the last frame shows what `check` wants.
    bool waitForFrame(const std::function<bool(const QImage&)>& check) {
        return test::waitUntil([&] {
            const QImage image = frames.last();
            return !image.isNull() && check(image);
        });
    }

    // Waits until the capture has handled `count` more ticks, complete or idle: what it shows
    // then is what it goes on showing, however slowly a busy machine runs it.
    bool waitForTicks(size_t count) {
        const size_t from = frames.ticks();
        return test::waitUntil([&] { return frames.ticks() >= from + count; }, deadline);
    }

    // A counter window draws every 100 ms: on a busy machine fewer of its drawings make it into
    // the frames of a second, so the tests wait for as many as they need.
    static constexpr std::chrono::seconds deadline{20};

    test::PrivateXServer server{screenSize};
    QProcess compositor;
    X11ScreenSource source;
    Frames frames;
};

TEST_P(X11WindowExclusionTest, ShowsWhatChangesBeneathALeftOutWindow) {
    Painter painter(server.displayName());
    server.setWallpaper(wallpaperLeft, wallpaperRight);
    const QRect counterGeometry(100, 100, 320, 160);
    test::CounterWindow counter(server.displayName(), counterGeometry);
    // The left-out window as the application makes it, and as a reparenting window manager
    // frames it (the frame is what is left out).
    struct Case {
        const char* label;
        bool framed;
    };
    for (const Case& c : {Case{"own window", false}, Case{"framed by the window manager", true}}) {
        SCOPED_TRACE(c.label);
        const QRect barGeometry(180, 140, 200, 60);
        xcb_window_t frame = XCB_NONE;
        xcb_window_t bar = XCB_NONE;
        if (c.framed) {
            frame = painter.window(barGeometry.adjusted(-4, -20, 4, 4), barColour);
            bar = painter.window(QRect(4, 20, barGeometry.width(), barGeometry.height()), barColour, frame);
        } else {
            bar = painter.window(barGeometry, barColour);
        }
        frames.clear();
        ASSERT_TRUE(start({bar}));
        // The part of the counter under the bar, in the counter's coordinates.
        const QRect hidden = barGeometry.adjusted(c.framed ? -4 : 0, c.framed ? -20 : 0, c.framed ? 4 : 0, c.framed ? 4 : 0)
                                 .translated(-counterGeometry.topLeft())
                                 .intersected(QRect(QPoint(0, 0), counterGeometry.size()));
        const auto countsUnderBar = [&] {
            std::set<int> counts;
            for (const QImage& image : frames.imagesAfter(300'000'000)) {
                if (const std::optional<int> count = counter.countShown(image, hidden))
                    counts.insert(*count);
            }
            return counts;
        };
        EXPECT_TRUE(test::waitUntil([&] { return countsUnderBar().size() >= 4; }, deadline))
            << "the counter did not show changing under the bar";
        int framesWithBar = 0;
        int framesWithoutCount = 0;
        for (const QImage& image : frames.imagesAfter(300'000'000)) {
            framesWithBar += pixelsOfColour(image, barColour) > 0;
            framesWithoutCount += !counter.countShown(image, hidden).has_value();
        }
        EXPECT_EQ(framesWithBar, 0);
        EXPECT_EQ(framesWithoutCount, 0);

        // Taken back into the picture while the capture runs, and out again.
        source.setExcludedWindows({});
        EXPECT_TRUE(waitForFrame([](const QImage& image) { return pixelsOfColour(image, barColour) > 0; }));
        source.setExcludedWindows({bar});
        EXPECT_TRUE(waitForFrame([&](const QImage& image) {
            return pixelsOfColour(image, barColour) == 0 && counter.countShown(image, hidden).has_value();
        }));
        source.stop();
        xcb_destroy_window(painter.connection(), c.framed ? frame : bar);
        painter.sync();
    }
}

TEST_P(X11WindowExclusionTest, StillAreaUnderALeftOutWindowGivesIdleFrames) {
    Painter painter(server.displayName());
    server.setWallpaper(wallpaperLeft, wallpaperRight);
    const xcb_window_t beneath = painter.window(QRect(50, 50, 200, 200), test::CounterWindow::colours[1]);
    const xcb_window_t bar = painter.window(QRect(100, 100, 200, 60), barColour);
    ASSERT_TRUE(start({bar}));
    ASSERT_TRUE(waitForFrame([](const QImage& image) { return QColor(image.pixel(150, 120)) == test::CounterWindow::colours[1]; }));
    ASSERT_TRUE(waitForTicks(5)); // redirection makes the windows redraw once
    const size_t complete = frames.images().size();
    // The left-out window draws on itself, a tick apart: nothing that shows changes.
    for (int step = 0; step < 5; ++step) {
        painter.fill(bar, QRect(step * 10, 0, 10, 10), test::CounterWindow::colours[step % 4]);
        painter.sync();
        ASSERT_TRUE(waitForTicks(2));
    }
    const int idle = frames.idle();
    ASSERT_TRUE(waitForTicks(10));
    EXPECT_EQ(frames.images().size(), complete);
    EXPECT_GE(frames.idle() - idle, 10);

    // The window beneath draws where only the left-out window covers it: the root does not
    // change, the frames do.
    painter.fill(beneath, QRect(60, 55, 50, 20), test::CounterWindow::colours[3]);
    painter.sync();
    EXPECT_TRUE(waitForFrame([](const QImage& image) { return QColor(image.pixel(130, 115)) == test::CounterWindow::colours[3]; }));
}

// Frames in which only the rest of the screen changes take the repainted pixels from the last
// repaint: they must go on showing what lies beneath, in every piece of a left-out window that
// another window cuts up, and follow a window beneath as soon as it moves or draws.
TEST_P(X11WindowExclusionTest, AreaBeneathStaysRightWhileOnlyTheRestChanges) {
    Painter painter(server.displayName());
    server.setWallpaper(wallpaperLeft, wallpaperRight);
    const QColor beneathColour = test::CounterWindow::colours[1];
    const QColor aboveColour = test::CounterWindow::colours[2];
    const xcb_window_t beneath = painter.window(QRect(100, 100, 100, 60), beneathColour);
    const xcb_window_t bar = painter.window(QRect(100, 100, 200, 60), barColour);
    // Above the bar, in its middle: what is repainted falls into several rectangles.
    painter.window(QRect(180, 120, 40, 20), aboveColour);
    test::CounterWindow counter(server.displayName(), QRect(400, 300, 160, 120));
    ASSERT_TRUE(start({bar}));
    const auto showsBeneath = [&](const QImage& image, int beneathRight) {
        for (int y = 100; y < 160; y += 3) {
            for (int x = 100; x < 300; x += 3) {
                const bool above = QRect(180, 120, 40, 20).contains(x, y);
                const QColor expected = above ? aboveColour : x < beneathRight ? beneathColour : wallpaperLeft;
                if (QColor(image.pixel(x, y)) != expected)
                    return false;
            }
        }
        return true;
    };
    ASSERT_TRUE(waitForFrame([&](const QImage& image) { return showsBeneath(image, 200); }));
    ASSERT_TRUE(waitForTicks(5)); // redirection makes the windows redraw once
    frames.clear();
    ASSERT_TRUE(test::waitUntil([&] { return frames.images().size() >= 4; }, deadline))
        << "the counter elsewhere did not make frames complete";
    for (const QImage& image : frames.images())
        EXPECT_TRUE(showsBeneath(image, 200));

    // Moved further under the bar, then drawn on where only the bar covers it.
    const uint32_t wider[] = {160};
    xcb_configure_window(painter.connection(), beneath, XCB_CONFIG_WINDOW_WIDTH, wider);
    painter.fill(beneath, QRect(0, 0, 160, 60), beneathColour);
    painter.sync();
    EXPECT_TRUE(waitForFrame([&](const QImage& image) { return showsBeneath(image, 260); }));
    painter.fill(beneath, QRect(130, 0, 30, 60), aboveColour);
    painter.sync();
    EXPECT_TRUE(waitForFrame([&](const QImage& image) { return QColor(image.pixel(245, 150)) == aboveColour; }));
    // The counter's next drawings elsewhere keep it.
    const size_t drawn = frames.images().size();
    ASSERT_TRUE(test::waitUntil([&] { return frames.images().size() >= drawn + 3; }, deadline));
    EXPECT_EQ(QColor(frames.last().pixel(245, 150)), aboveColour);
    EXPECT_EQ(QColor(frames.last().pixel(120, 150)), beneathColour);

    // A window at the bottom that had nothing under the bar moves there, then draws there.
    const xcb_window_t visitor = painter.window(QRect(20, 300, 30, 30), beneathColour);
    const uint32_t bottom[] = {XCB_STACK_MODE_BELOW};
    xcb_configure_window(painter.connection(), visitor, XCB_CONFIG_WINDOW_STACK_MODE, bottom);
    painter.sync();
    ASSERT_TRUE(waitForTicks(3));
    const uint32_t underBar[] = {265, 125};
    xcb_configure_window(painter.connection(), visitor, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, underBar);
    painter.sync();
    EXPECT_TRUE(waitForFrame([&](const QImage& image) { return QColor(image.pixel(280, 140)) == beneathColour; }));
    ASSERT_TRUE(waitForTicks(3));
    painter.fill(visitor, QRect(0, 0, 30, 30), aboveColour);
    painter.sync();
    EXPECT_TRUE(waitForFrame([&](const QImage& image) { return QColor(image.pixel(280, 140)) == aboveColour; }));
}

TEST_P(X11WindowExclusionTest, DesktopIconsAreLeftOutOnRequest) {
    Painter painter(server.displayName());
    server.setWallpaper(wallpaperLeft, wallpaperRight);
    const xcb_window_t desktopWindow = painter.window(QRect(QPoint(0, 0), screenSize), desktopBody, XCB_NONE, false);
    server.setWindowType(desktopWindow, "_NET_WM_WINDOW_TYPE_DESKTOP");
    xcb_map_window(painter.connection(), desktopWindow);
    painter.fill(desktopWindow, QRect(40, 40, 48, 48), iconColour);
    painter.fill(desktopWindow, QRect(400, 40, 48, 48), iconColour);
    painter.sync();
    for (const bool ignoreDesktop : {true, false}) {
        SCOPED_TRACE(ignoreDesktop ? "desktop icons ignored" : "desktop icons kept");
        frames.clear();
        ASSERT_TRUE(start({}, ignoreDesktop));
        ASSERT_TRUE(waitForFrame([](const QImage&) { return true; }));
        ASSERT_TRUE(waitForTicks(5));
        // Drawn again after the redirection, as a file manager redraws on exposure.
        painter.fill(desktopWindow, QRect(40, 40, 48, 48), iconColour);
        painter.fill(desktopWindow, QRect(400, 40, 48, 48), iconColour);
        painter.sync();
        if (!ignoreDesktop)
            EXPECT_TRUE(waitForFrame([](const QImage& image) { return QColor(image.pixel(60, 60)) == iconColour; }));
        ASSERT_TRUE(waitForTicks(5));
        const QImage image = frames.last();
        source.stop();
        if (ignoreDesktop) {
            EXPECT_EQ(QColor(image.pixel(60, 60)), wallpaperLeft);
            EXPECT_EQ(QColor(image.pixel(420, 60)), wallpaperRight);
            EXPECT_EQ(QColor(image.pixel(200, 300)), wallpaperLeft);
            EXPECT_EQ(pixelsOfColour(image, iconColour), 0);
        } else {
            EXPECT_EQ(QColor(image.pixel(60, 60)), iconColour);
            EXPECT_EQ(QColor(image.pixel(200, 300)), desktopBody);
        }
    }
}

TEST_P(X11WindowExclusionTest, TranslucentWindowBeneathIsBlended) {
    Painter painter(server.displayName());
    server.setWallpaper(wallpaperLeft, wallpaperRight);
    const xcb_window_t glass = painter.translucentWindow(QRect(60, 60, 200, 200), QColor(255, 0, 0), 128);
    ASSERT_NE(glass, XCB_NONE);
    const xcb_window_t bar = painter.window(QRect(100, 100, 100, 60), barColour);
    ASSERT_TRUE(start({bar}));
    ASSERT_TRUE(waitForFrame([](const QImage& image) { return pixelsOfColour(image, barColour) == 0; }));
    ASSERT_TRUE(waitForTicks(5));
    const QColor blended = QColor(frames.last().pixel(150, 130));
    // Half red over the wallpaper, not opaque red nor the wallpaper alone.
    const QColor expected(128 + wallpaperLeft.red() * 127 / 255, wallpaperLeft.green() * 127 / 255,
                          wallpaperLeft.blue() * 127 / 255);
    EXPECT_NEAR(blended.red(), expected.red(), 3);
    EXPECT_NEAR(blended.green(), expected.green(), 3);
    EXPECT_NEAR(blended.blue(), expected.blue(), 3);
}

TEST_P(X11WindowExclusionTest, AreaUnderACutOutOverlayShowsTheWallpaperFromTheFirstFrame) {
    Painter painter(server.displayName());
    server.setWallpaper(wallpaperLeft, wallpaperRight);
    const QRect area(200, 150, 240, 180);
    struct Case {
        const char* label;
        bool windowBeneath;
    };
    for (const Case& c : {Case{"bare root background", false}, Case{"window beneath that redraws", true}}) {
        SCOPED_TRACE(c.label);
        std::unique_ptr<test::CounterWindow> counter;
        if (c.windowBeneath)
            counter = std::make_unique<test::CounterWindow>(server.displayName(), area.adjusted(-40, -40, 40, 40));
        // The area overlay: a black window over the whole screen with the selection outlined.
        const xcb_window_t overlay = painter.window(QRect(QPoint(0, 0), screenSize), Qt::black);
        painter.fill(overlay, area.adjusted(-2, -2, 2, 2), Qt::white);
        painter.fill(overlay, area, Qt::black);
        painter.sync();
        frames.clear();
        ASSERT_TRUE(start({overlay}, false, area));
        ASSERT_TRUE(waitForFrame([](const QImage&) { return true; }));
        // The recording has started: the overlay cuts the area out, which the server fills with
        // the root background without reporting damage.
        painter.cutOut(overlay, screenSize, area);
        // The counter reaches 40 px past the area on every side.
        const QRect counted(QPoint(40, 40), area.size());
        const auto counts = [&] {
            std::set<int> shown;
            for (const QImage& image : frames.imagesAfter(300'000'000)) {
                if (const std::optional<int> count = counter->countShown(image, counted, area.topLeft()))
                    shown.insert(*count);
            }
            return shown;
        };
        if (c.windowBeneath)
            EXPECT_TRUE(test::waitUntil([&] { return counts().size() >= 5; }, deadline));
        ASSERT_TRUE(waitForTicks(10));
        const std::vector<QImage> images = frames.images();
        ASSERT_FALSE(images.empty());
        const QImage& first = images.front();
        const QImage last = frames.last();
        source.stop();
        if (!c.windowBeneath) {
            for (const QImage* image : {&first, &last}) {
                EXPECT_EQ(QColor(image->pixel(10, 10)), wallpaperLeft);
                EXPECT_EQ(QColor(image->pixel(230, 170)), wallpaperRight);
                EXPECT_EQ(pixelsOfColour(*image, Qt::black), 0);
                EXPECT_EQ(pixelsOfColour(*image, Qt::white), 0);
            }
        } else {
            int framesWithoutCount = 0;
            for (const QImage& image : frames.imagesAfter(300'000'000))
                framesWithoutCount += !counter->countShown(image, counted, area.topLeft()).has_value();
            EXPECT_EQ(framesWithoutCount, 0);
        }
        xcb_destroy_window(painter.connection(), overlay);
        painter.sync();
    }
}

// A root of one colour, with no wallpaper published: what a bare window manager leaves. The
// capture shows the root's own background there, and leaves the screen as it was.
TEST_P(X11WindowExclusionTest, BareRootBackgroundShowsBeneathALeftOutWindow) {
    if (GetParam())
        GTEST_SKIP() << "a compositing manager paints a backdrop of its own, which cannot be read";
    const QColor rootColour(90, 40, 120);
    server.fillRoot(rootColour);
    Painter painter(server.displayName());
    const xcb_window_t bar = painter.window(QRect(100, 100, 200, 60), barColour);
    ASSERT_TRUE(start({bar}));
    EXPECT_TRUE(waitForFrame([&](const QImage& image) {
        return QColor(image.pixel(150, 130)) == rootColour && QColor(image.pixel(400, 400)) == rootColour;
    }));
    // A window lowered to the bottom of the stack stays in sight.
    const xcb_window_t lowered = painter.window(QRect(320, 200, 100, 100), test::CounterWindow::colours[1]);
    const uint32_t bottom = XCB_STACK_MODE_BELOW;
    xcb_configure_window(painter.connection(), lowered, XCB_CONFIG_WINDOW_STACK_MODE, &bottom);
    painter.fill(lowered, QRect(0, 0, 100, 100), test::CounterWindow::colours[1]);
    painter.sync();
    EXPECT_TRUE(waitForFrame([](const QImage& image) { return QColor(image.pixel(370, 250)) == test::CounterWindow::colours[1]; }));
}

// The root's background changed during the capture as `xsetroot -solid` changes it: a colour of
// the root itself, no wallpaper published, no event. The screen shows every later colour as it
// does without a capture, and so do the frames, beside the left-out window and beneath it, also
// where it moves to and where it was.
TEST_P(X11WindowExclusionTest, ARootColourChangedDuringTheCaptureShowsOnScreenAndInTheFrames) {
    if (GetParam())
        GTEST_SKIP() << "a compositing manager paints a backdrop of its own";
    const auto setRootColour = [&](QColor colour) {
        return QProcess::execute(QStringLiteral("xsetroot"),
                                 {QStringLiteral("-display"), server.displayName(), QStringLiteral("-solid"), colour.name()}) == 0;
    };
    const QColor first(90, 40, 120);
    ASSERT_TRUE(setRootColour(first));
    Painter painter(server.displayName());
    const QRect barAt(100, 100, 200, 60);
    const xcb_window_t bar = painter.window(barAt, barColour);
    ASSERT_TRUE(start({bar}));
    const QPoint beneath(150, 130);
    const QPoint beside(400, 400);
    const auto framesShow = [&](QColor colour, std::initializer_list<QPoint> points) {
        return waitForFrame([&](const QImage& image) {
            return std::all_of(points.begin(), points.end(), [&](QPoint point) { return QColor(image.pixel(point)) == colour; });
        });
    };
    ASSERT_TRUE(framesShow(first, {beneath, beside}));
    for (const QColor& colour : {QColor(20, 160, 90), QColor(200, 120, 30)}) {
        SCOPED_TRACE(colour.name().toStdString());
        ASSERT_TRUE(setRootColour(colour));
        EXPECT_EQ(painter.shown(beside), colour) << "the screen shows " << painter.shown(beside).name().toStdString();
        EXPECT_EQ(painter.shown(beneath), barColour);
        EXPECT_TRUE(framesShow(colour, {beneath, beside}))
            << "the frames show " << QColor(frames.last().pixel(beneath)).name().toStdString() << " beneath and "
            << QColor(frames.last().pixel(beside)).name().toStdString() << " beside";
    }
    // Moved, the window uncovers the root's colour and is left out where it goes.
    const QColor last(200, 120, 30);
    const QPoint movedTo(300, 320);
    const uint32_t position[] = {uint32_t(movedTo.x()), uint32_t(movedTo.y())};
    xcb_configure_window(painter.connection(), bar, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, position);
    painter.sync();
    EXPECT_TRUE(framesShow(last, {beneath, movedTo + QPoint(50, 30)}));
    EXPECT_EQ(painter.shown(beneath), last);
    source.stop();
    EXPECT_EQ(painter.shown(beside), last);
}

INSTANTIATE_TEST_SUITE_P(Compositing, X11WindowExclusionTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("WithCompositingManager") : std::string("WithoutCompositingManager");
                         });

} // namespace
} // namespace qv
