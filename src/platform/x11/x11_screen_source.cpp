#include "platform/x11/x11_screen_source.h"

#include "base/logging.h"
#include "base/monotonic_clock.h"
#include "platform/x11/randr_monitors.h"
#include "platform/x11/x11_shared_memory.h"
#include "platform/x11/x11_window_exclusion.h"
#include "platform/x11/xcb_connection.h"

#include <xcb/damage.h>
#include <xcb/shm.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <pthread.h>

namespace qv {
namespace {

// Ticks a capture behind its schedule makes good by ticking sooner (half a second at 60 frames
// per second); further behind, the machine stalled, and they are lost.
constexpr int maximumCatchUp = 30;

Error captureError(const QString& message, ScreenCaptureError code = ScreenCaptureError::failed) {
    return Error{QString::fromLatin1(screenCaptureErrorDomain), int(code), message};
}

// One buffer of the frame pool. The pool keeps one reference; a frame handed out holds another
// (an aliasing shared_ptr, so handing out allocates nothing). A slot whose only reference is the
// pool's is free.
struct FrameSlot {
    ScreenFrame frame;
    uchar* memory = nullptr;
    size_t size = 0;
    xcb_shm_seg_t segment = XCB_NONE;
    std::unique_ptr<x11::SharedSegment> shared; // or, without MIT-SHM:
    std::unique_ptr<uchar[]> heap;
};

std::shared_ptr<FrameSlot> makeSharedSlot(xcb_connection_t* c, size_t size) {
    std::unique_ptr<x11::SharedSegment> shared = x11::SharedSegment::attach(c, size);
    if (!shared)
        return nullptr;
    auto slot = std::make_shared<FrameSlot>();
    slot->memory = shared->memory();
    slot->size = size;
    slot->segment = shared->id();
    slot->shared = std::move(shared);
    return slot;
}

std::shared_ptr<FrameSlot> makeHeapSlot(size_t size) {
    auto slot = std::make_shared<FrameSlot>();
    slot->heap.reset(new uchar[size]); // uninitialised: the first grab fills it
    slot->memory = slot->heap.get();
    slot->size = size;
    return slot;
}

// The server's pixels must be 32-bit little-endian B, G, R, X, the layout of every depth-24
// and depth-32 TrueColor desktop.
Status checkPixelFormat(const x11::XcbConnection& connection) {
    const xcb_setup_t* setup = xcb_get_setup(connection.get());
    const xcb_screen_t* screen = connection.screen();
    bool thirtyTwoBits = false;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it)) {
        if (it.data->depth == screen->root_depth)
            thirtyTwoBits = it.data->bits_per_pixel == 32;
    }
    bool bgrVisual = false;
    for (auto depth = xcb_screen_allowed_depths_iterator(screen); depth.rem; xcb_depth_next(&depth)) {
        for (auto visual = xcb_depth_visuals_iterator(depth.data); visual.rem; xcb_visualtype_next(&visual)) {
            if (visual.data->visual_id == screen->root_visual)
                bgrVisual = visual.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && visual.data->red_mask == 0xff0000
                    && visual.data->green_mask == 0xff00 && visual.data->blue_mask == 0xff;
        }
    }
    if (!thirtyTwoBits || !bgrVisual || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return captureError(QStringLiteral("The X screen's pixel format (depth %1) cannot be captured; 24-bit colour is needed")
                                .arg(screen->root_depth));
    return {};
}

} // namespace

class X11ScreenSource::Capture {
public:
    Capture(std::unique_ptr<x11::XcbConnection> connection, const ScreenCaptureSettings& settings, QRect rect,
            QRect displayRect, FrameHandler onFrame, ErrorHandler onError)
        : m_connection(std::move(connection)),
          m_rect(rect),
          m_displayRect(displayRect),
          m_excludeDesktopWindows(settings.excludeDesktopWindows),
          m_screenBounds(0, 0, m_connection->screen()->width_in_pixels, m_connection->screen()->height_in_pixels),
          m_interval(1'000'000'000 / settings.frameRate),
          m_onFrame(std::move(onFrame)),
          m_onError(std::move(onError)) {
        allocateSlots(settings.queueDepth);
        warmUpSlots();
        watchScreen();
        setExcludedWindows(settings.excludedWindows);
        applyExcludedWindows();
        QV_LOG_INFO("Screen capture of {} [{},{} {}x{}] at {} fps, queue depth {}, {}{}", m_connection->displayName(),
                    rect.x(), rect.y(), rect.width(), rect.height(), settings.frameRate, settings.queueDepth,
                    m_sharedMemory ? "MIT-SHM" : "plain GetImage", m_damage != XCB_NONE ? ", DAMAGE" : "");
        m_running = true;
        m_thread = std::thread([this] { run(); });
    }

    ~Capture() {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        m_thread.join();
        m_exclusion.reset();
        xcb_connection_t* c = m_connection->get();
        if (m_damage != XCB_NONE)
            xcb_damage_destroy(c, m_damage);
        for (const auto& slot : m_slots) {
            if (slot->segment != XCB_NONE)
                xcb_shm_detach(c, slot->segment);
        }
        for (const auto& slot : m_coldSlots)
            xcb_shm_detach(c, slot->segment);
        xcb_flush(c);
        const ScreenCaptureStatistics totals = statistics();
        QV_LOG_INFO("Screen capture stopped: {} complete, {} idle, {} dropped frames", totals.completeFrames,
                    totals.idleFrames, totals.droppedFrames);
    }

    bool isRunning() const { return m_running; }
    QRect rect() const { return m_rect; }
    bool sharedMemory() const { return m_sharedMemory; }
    bool detectsChanges() const { return m_damage != XCB_NONE; }

    // Taken by the capture thread at its next tick.
    void setExcludedWindows(const QList<quint32>& windows) {
        std::lock_guard lock(m_mutex);
        m_pendingExclusion = std::vector<xcb_window_t>(windows.cbegin(), windows.cend());
    }

    ScreenCaptureStatistics statistics() const {
        return {m_completeFrames.load(), m_idleFrames.load(), m_droppedFrames.load()};
    }

private:
    size_t frameBytes() const { return size_t(m_rect.width()) * size_t(m_rect.height()) * 4; }

    void allocateSlots(int count) {
        xcb_connection_t* c = m_connection->get();
        m_sharedMemory = m_connection->hasSharedMemory();
        for (int index = 0; index < count && m_sharedMemory; ++index) {
            if (auto slot = makeSharedSlot(c, frameBytes()))
                m_slots.push_back(std::move(slot));
            else
                m_sharedMemory = false;
        }
        if (!m_sharedMemory) {
            for (const auto& slot : m_slots)
                xcb_shm_detach(c, slot->segment);
            m_slots.clear();
            QV_LOG_WARNING("MIT-SHM is not usable on {}: capturing with plain GetImage, which copies every frame "
                           "through the X connection",
                           m_connection->displayName());
            for (int index = 0; index < count; ++index)
                m_slots.push_back(makeHeapSlot(frameBytes()));
        }
    }

    // The server maps a shared buffer in on its first use, page by page (45 ms for 8 MB on a
    // loaded virtual machine), which made each of the first ticks of a capture late and lost
    // frames. The first few buffers are mapped in here, before the first tick; the others wait
    // out of the pool and are mapped in between the first ticks (warmColdSlots()), so the
    // capture starts sooner after the request.
    void warmUpSlots() {
        if (!m_sharedMemory)
            return;
        constexpr size_t warmAtStart = 3; // one kept as the last frame, one encoding, one captured
        while (m_slots.size() > warmAtStart) {
            m_coldSlots.push_back(std::move(m_slots.back()));
            m_slots.pop_back();
        }
        for (const auto& slot : m_slots)
            grab(*slot);
    }

    // Maps in bands of the buffers not yet in the pool while the next tick is not due; a buffer
    // joins the pool once all of it is mapped.
    void warmColdSlots(std::chrono::steady_clock::time_point due) {
        constexpr int bandRows = 64;
        const auto margin = std::chrono::milliseconds(4);
        xcb_connection_t* c = m_connection->get();
        while (!m_coldSlots.empty() && std::chrono::steady_clock::now() + margin < due) {
            FrameSlot& slot = *m_coldSlots.back();
            const int rows = std::min(bandRows, m_rect.height() - m_coldRows);
            x11::XcbReply<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(
                c,
                xcb_shm_get_image(c, m_connection->root(), int16_t(m_rect.x()), int16_t(m_rect.y() + m_coldRows),
                                  uint16_t(m_rect.width()), uint16_t(rows), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, slot.segment,
                                  uint32_t(size_t(m_coldRows) * size_t(m_rect.width()) * 4)),
                nullptr));
            if (!reply)
                return; // the next tick reports what went wrong
            m_coldRows += rows;
            if (m_coldRows >= m_rect.height()) {
                m_slots.push_back(std::move(m_coldSlots.back()));
                m_coldSlots.pop_back();
                m_coldRows = 0;
            }
        }
    }

    // Asks for the events that tell what changed: root resizes always, damage when offered.
    void watchScreen() {
        xcb_connection_t* c = m_connection->get();
        const uint32_t rootEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, m_connection->root(), XCB_CW_EVENT_MASK, &rootEvents);
        xcb_flush(c);
        if (!m_connection->hasExtension(&xcb_damage_id)) {
            QV_LOG_INFO("{} has no DAMAGE extension: every tick captures a complete frame", m_connection->displayName());
            return;
        }
        x11::XcbReply<xcb_damage_query_version_reply_t> version(xcb_damage_query_version_reply(
            c, xcb_damage_query_version(c, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION), nullptr));
        if (!version)
            return;
        m_damageNotify = xcb_get_extension_data(c, &xcb_damage_id)->first_event + XCB_DAMAGE_NOTIFY;
        m_damage = xcb_generate_id(c);
        // Bounding-box reports: a few events per tick however busy the screen is.
        xcb_damage_create(c, m_damage, m_connection->root(), XCB_DAMAGE_REPORT_LEVEL_BOUNDING_BOX);
        // The server reports the whole root as damaged on creation. Taken after the first frame's
        // grab, that report would cost a second complete frame of an unchanged screen; the round
        // trip brings it in now, and the first frame is complete anyway.
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        readEvents();
    }

    void run() {
        pthread_setname_np(pthread_self(), "ScreenCapture");
        using Clock = std::chrono::steady_clock; // CLOCK_MONOTONIC, like the frame stamps
        const auto interval = std::chrono::nanoseconds(m_interval);
        auto due = Clock::now();
        auto lastTick = due - interval;
        bool changed = true; // the first frame is always complete
        while (true) {
            // Behind the schedule (woken late on a loaded machine, a slow read), the next ticks
            // come a quarter interval sooner until it is caught up: a late tick delays the
            // frames after it a little instead of losing one, and none come in a burst.
            const auto wake = std::max(due, lastTick + interval * 3 / 4);
            {
                std::unique_lock lock(m_mutex);
                if (m_wake.wait_until(lock, wake, [this] { return m_stopping; }))
                    return;
            }
            lastTick = Clock::now();
            if (std::optional<Error> failure = tick(changed)) {
                m_running = false;
                QV_LOG_ERROR("Screen capture ended: {}", failure->message);
                m_onError(*failure);
                return;
            }
            due += interval;
            warmColdSlots(due);
            // Further behind than a short catching up can make good (the machine stalled): the
            // ticks missed are skipped.
            if (const auto behind = Clock::now() - due; behind > interval * maximumCatchUp)
                due += interval * (behind / interval);
        }
    }

    // Hands a new set of left-out windows to the exclusion, made on first need: a capture that
    // leaves nothing out stays as it was.
    bool applyExcludedWindows() {
        std::optional<std::vector<xcb_window_t>> windows;
        {
            std::lock_guard lock(m_mutex);
            windows.swap(m_pendingExclusion);
        }
        if (!windows)
            return false;
        if (!m_exclusion && (windows->empty() && !m_excludeDesktopWindows))
            return false;
        if (!m_exclusion && !m_exclusionUnavailable) {
            m_exclusion = x11::WindowExclusion::create(*m_connection, m_rect, m_displayRect);
            m_exclusionUnavailable = !m_exclusion;
            if (m_exclusion) {
                const uint32_t rootEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY | x11::WindowExclusion::rootEventMask;
                xcb_change_window_attributes(m_connection->get(), m_connection->root(), XCB_CW_EVENT_MASK, &rootEvents);
            }
        }
        if (!m_exclusion)
            return false;
        m_exclusion->setExcluded(*windows, m_excludeDesktopWindows);
        return true;
    }

    // One tick; the reason when the capture cannot go on. `changed` carries damage seen since
    // the last complete frame.
    std::optional<Error> tick(bool& changed) {
        changed = applyExcludedWindows() || changed;
        changed = readEvents() || changed || m_damage == XCB_NONE;
        if (m_connection->hasError())
            return connectionLost();
        if (!m_screenBounds.contains(m_rect))
            return captureError(QStringLiteral("The captured region [%1,%2 %3x%4] left the screen, now %5x%6")
                                    .arg(m_rect.x())
                                    .arg(m_rect.y())
                                    .arg(m_rect.width())
                                    .arg(m_rect.height())
                                    .arg(m_screenBounds.width())
                                    .arg(m_screenBounds.height()),
                                ScreenCaptureError::regionLeftScreen);
        const std::shared_ptr<FrameSlot> slot = freeSlot();
        if (!slot) {
            if (m_droppedFrames++ == 0)
                QV_LOG_WARNING("Screen frames are not released fast enough: dropping frames (queue depth {})", m_slots.size());
            return std::nullopt;
        }
        ScreenFrame& frame = slot->frame;
        frame.timestamp = monotonicNanoseconds();
        frame.duration = m_interval;
        frame.size = m_rect.size();
        frame.bytesPerLine = m_rect.width() * 4;
        if (changed) {
            // An area that a left-out overlay covers whole is all repainted: the root's pixels
            // would not be used.
            const bool allRepainted = m_exclusion && m_exclusion->repaintedRegion() == QRegion(m_rect);
            if (m_exclusion)
                m_exclusion->beginRepaint(frame.bytesPerLine, slot->segment);
            if (!allRepainted)
                if (std::optional<Error> failure = grab(*slot))
                    return failure;
            if (m_exclusion && !m_exclusion->finishRepaint(slot->memory) && m_connection->hasError())
                return connectionLost();
            changed = false;
            frame.status = ScreenFrameStatus::complete;
            frame.pixels = slot->memory;
            ++m_completeFrames;
        } else {
            frame.status = ScreenFrameStatus::idle;
            frame.pixels = nullptr;
            ++m_idleFrames;
        }
        frame.sequenceNumber = m_sequence++;
        m_onFrame(ScreenFramePtr(slot, &slot->frame));
        return std::nullopt;
    }

    Error connectionLost() const {
        return captureError(QStringLiteral("Lost the connection to the X display %1").arg(m_connection->displayName()),
                            ScreenCaptureError::displayLost);
    }

    // Drains the events; true when damage touches the captured region or the screen changed
    // size. The damage is then cleared before the pixels are read, so drawing after this point
    // shows in the next tick.
    bool readEvents() {
        xcb_connection_t* c = m_connection->get();
        bool touched = false;
        bool damaged = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            const uint8_t type = event->response_type & 0x7f;
            const auto* notify = reinterpret_cast<const xcb_damage_notify_event_t*>(event);
            const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
            if (m_damage != XCB_NONE && type == m_damageNotify && notify->damage == m_damage) {
                const QRect area(notify->area.x, notify->area.y, notify->area.width, notify->area.height);
                if (m_exclusion && m_exclusion->handleRootDamage(area))
                    touched = true;
                // Drawing that only left-out windows cover does not show in a frame.
                touched = touched || (area.intersects(m_rect) && (!m_exclusion || m_exclusion->showsRootDamage(area)));
                damaged = true;
            } else if (type == XCB_CONFIGURE_NOTIFY && configure->window == m_connection->root()) {
                m_screenBounds = QRect(0, 0, configure->width, configure->height);
                touched = true;
            } else if (m_exclusion) {
                touched = m_exclusion->handleEvent(event) || touched;
            }
            std::free(event);
        }
        if (damaged)
            xcb_damage_subtract(c, m_damage, XCB_NONE, XCB_NONE);
        return touched;
    }

    std::shared_ptr<FrameSlot> freeSlot() {
        for (size_t step = 0; step < m_slots.size(); ++step) {
            m_nextSlot = (m_nextSlot + 1) % m_slots.size();
            const std::shared_ptr<FrameSlot>& slot = m_slots[m_nextSlot];
            // Only this thread hands out references, so a count of one cannot grow meanwhile; the
            // fence orders the consumer's last reads before the next overwrite.
            if (slot.use_count() == 1) {
                std::atomic_thread_fence(std::memory_order_acquire);
                return slot;
            }
        }
        return nullptr;
    }

    // Reads the region into the slot; the reason when it cannot be read any more (the server
    // went away, or the region left the screen after a change of the display layout).
    std::optional<Error> grab(FrameSlot& slot) {
        xcb_connection_t* c = m_connection->get();
        xcb_generic_error_t* rawError = nullptr;
        if (m_sharedMemory) {
            x11::XcbReply<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(
                c,
                xcb_shm_get_image(c, m_connection->root(), int16_t(m_rect.x()), int16_t(m_rect.y()), uint16_t(m_rect.width()),
                                  uint16_t(m_rect.height()), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, slot.segment, 0),
                &rawError));
            x11::XcbReply<xcb_generic_error_t> error(rawError);
            if (!reply)
                return grabFailure(error.get());
            return std::nullopt;
        }
        x11::XcbReply<xcb_get_image_reply_t> reply(xcb_get_image_reply(
            c,
            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_connection->root(), int16_t(m_rect.x()), int16_t(m_rect.y()),
                          uint16_t(m_rect.width()), uint16_t(m_rect.height()), ~0u),
            &rawError));
        x11::XcbReply<xcb_generic_error_t> error(rawError);
        if (!reply)
            return grabFailure(error.get());
        const size_t length = size_t(xcb_get_image_data_length(reply.get()));
        std::memcpy(slot.memory, xcb_get_image_data(reply.get()), std::min(length, slot.size));
        return std::nullopt;
    }

    Error grabFailure(const xcb_generic_error_t* error) const {
        if (!error || m_connection->hasError())
            return connectionLost();
        // BadMatch: the region reaches past the root, which shrank before its event came.
        return captureError(QStringLiteral("The captured region [%1,%2 %3x%4] can no longer be read (X error %5); "
                                           "has the display layout changed?")
                                .arg(m_rect.x())
                                .arg(m_rect.y())
                                .arg(m_rect.width())
                                .arg(m_rect.height())
                                .arg(int(error->error_code)),
                            error->error_code == XCB_MATCH ? ScreenCaptureError::regionLeftScreen
                                                           : ScreenCaptureError::failed);
    }

    std::unique_ptr<x11::XcbConnection> m_connection;
    const QRect m_rect;
    const QRect m_displayRect;
    const bool m_excludeDesktopWindows;
    std::unique_ptr<x11::WindowExclusion> m_exclusion; // capture thread only, once running
    bool m_exclusionUnavailable = false;
    std::optional<std::vector<xcb_window_t>> m_pendingExclusion; // under m_mutex
    QRect m_screenBounds;
    const qint64 m_interval;
    const FrameHandler m_onFrame;
    const ErrorHandler m_onError;
    std::vector<std::shared_ptr<FrameSlot>> m_slots;
    std::vector<std::shared_ptr<FrameSlot>> m_coldSlots; // shared buffers not yet mapped in (capture thread only)
    int m_coldRows = 0;                                   // rows of the last cold buffer mapped in so far
    size_t m_nextSlot = 0;
    bool m_sharedMemory = false;
    xcb_damage_damage_t m_damage = XCB_NONE;
    uint8_t m_damageNotify = 0;
    quint64 m_sequence = 0;
    std::atomic<quint64> m_completeFrames{0};
    std::atomic<quint64> m_idleFrames{0};
    std::atomic<quint64> m_droppedFrames{0};
    std::atomic<bool> m_running{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::thread m_thread;
};

X11ScreenSource::X11ScreenSource() = default;

X11ScreenSource::~X11ScreenSource() {
    stop();
}

namespace {

struct CaptureRectangles {
    QRect display;
    QRect captured;
};

// The root-window rectangles of the display and of the region to capture, or why there is none.
Expected<CaptureRectangles> captureRectangle(const x11::XcbConnection& connection, const ScreenCaptureSettings& settings) {
    QRect bounds(0, 0, connection.screen()->width_in_pixels, connection.screen()->height_in_pixels);
    if (!settings.displayId.isEmpty()) {
        const QList<PlatformDisplay> displays = x11::readDisplays(connection);
        const auto display = std::find_if(displays.cbegin(), displays.cend(),
                                          [&](const PlatformDisplay& candidate) { return candidate.id == settings.displayId; });
        if (display == displays.cend())
            return captureError(QStringLiteral("No display named \"%1\" on %2").arg(settings.displayId, connection.displayName()));
        bounds = display->geometry.intersected(bounds);
    }
    if (!settings.area)
        return CaptureRectangles{bounds, bounds};
    const QRect area = settings.area->translated(bounds.topLeft());
    const QRect clipped = area.intersected(bounds);
    if (clipped.isEmpty())
        return captureError(QStringLiteral("The capture area lies outside the display"));
    if (clipped != area)
        QV_LOG_WARNING("Capture area [{},{} {}x{}] clipped to the display", settings.area->x(), settings.area->y(),
                       settings.area->width(), settings.area->height());
    return CaptureRectangles{bounds, clipped};
}

} // namespace

Status X11ScreenSource::start(const ScreenCaptureSettings& settings, FrameHandler onFrame, ErrorHandler onError) {
    if (m_capture && m_capture->isRunning())
        return captureError(QStringLiteral("The screen capture is already running"));
    stop();
    if (settings.frameRate < 1 || settings.frameRate > 240)
        return captureError(QStringLiteral("Unsupported frame rate %1").arg(settings.frameRate));
    if (settings.queueDepth < 1 || settings.queueDepth > 16)
        return captureError(QStringLiteral("Unsupported queue depth %1").arg(settings.queueDepth));
    auto connection = x11::XcbConnection::open(settings.xDisplay);
    if (!connection)
        return connection.error();
    if (Status format = checkPixelFormat(**connection); !format)
        return format;
    const Expected<CaptureRectangles> rect = captureRectangle(**connection, settings);
    if (!rect)
        return rect.error();
    m_capture = std::make_unique<Capture>(std::move(*connection), settings, rect->captured, rect->display, std::move(onFrame),
                                          std::move(onError));
    return {};
}

void X11ScreenSource::stop() {
    m_capture.reset();
}

bool X11ScreenSource::isRunning() const {
    return m_capture && m_capture->isRunning();
}

QSize X11ScreenSource::frameSize() const {
    return captureRect().size();
}

QRect X11ScreenSource::captureRect() const {
    return m_capture ? m_capture->rect() : QRect();
}

ScreenCaptureStatistics X11ScreenSource::statistics() const {
    return m_capture ? m_capture->statistics() : ScreenCaptureStatistics{};
}

void X11ScreenSource::setExcludedWindows(const QList<quint32>& windows) {
    if (m_capture)
        m_capture->setExcludedWindows(windows);
}

bool X11ScreenSource::usesSharedMemory() const {
    return m_capture && m_capture->sharedMemory();
}

bool X11ScreenSource::detectsChanges() const {
    return m_capture && m_capture->detectsChanges();
}

} // namespace qv
