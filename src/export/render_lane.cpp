#include "export/render_lane.h"

#include "base/logging.h"
#include "base/monotonic_clock.h"
#include "base/serial_queue.h"
#include "export/export_error.h"
#include "export/export_video_writer.h"
#include "render/offscreen_renderer.h"
#include "render/scene_renderer.h"
#include "scene/scene3d.h"

namespace qv {
namespace {

// Jobs waiting for a lane.
constexpr size_t laneQueueDepth = 1;
// Names the export in console notes.
constexpr char consoleName[] = "renderer";

} // namespace

FrameImage imageOf(const VideoFrameProcessor::Frame& frame, YuvRowConverter& converter, PixelView::RowSource& rows) {
    if (!frame.picture)
        return std::monostate{};
    const VideoFrame& picture = *frame.picture;
    PixelView view{nullptr, 0, QSize(picture.width, picture.height), frame.id,
                   picture.format == VideoPixelFormat::bgra ? PixelView::Order::bgra : PixelView::Order::rgba,
                   frame.changes.get()};
    if (picture.format == VideoPixelFormat::i420) {
        rows = [&converter, &picture](int top, int count) {
            const YuvRowConverter::Rows made = converter.rows(picture, top, count);
            return PixelView::Rows{made.data, made.stride};
        };
        view.rows = &rows;
    } else {
        view.data = picture.pixels.data();
        view.stride = picture.stride;
    }
    return view;
}

bool FrameOrder::waitForTurn(qint64 index) {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_aborted || m_next == index; });
    return !m_aborted;
}

void FrameOrder::done(qint64 index) {
    {
        std::lock_guard lock(m_mutex);
        m_next = index + 1;
    }
    m_changed.notify_all();
}

void FrameOrder::abort() {
    {
        std::lock_guard lock(m_mutex);
        m_aborted = true;
    }
    m_changed.notify_all();
}

bool FrameOrder::isAborted() const {
    std::lock_guard lock(m_mutex);
    return m_aborted;
}

bool FrameOrder::showsPreviousPicture(qint64 index, PictureKey key) {
    std::unique_lock lock(m_mutex);
    // The next frame's lane may take the stored key away while this one waits.
    m_keys.insert_or_assign(index, key);
    m_changed.notify_all();
    if (index == 0)
        return false;
    m_changed.wait(lock, [&] { return m_aborted || m_keys.contains(index - 1); });
    if (m_aborted)
        return false;
    const auto previous = m_keys.find(index - 1);
    const bool same = key && previous->second && *key == *previous->second;
    m_keys.erase(previous);
    return same;
}

RenderLane::RenderLane(std::shared_ptr<Scene3D> scene, std::unique_ptr<OffscreenRenderer> offscreen)
    : m_scene(std::move(scene)), m_offscreen(std::move(offscreen)), m_jobs(laneQueueDepth) {}

RenderLane::~RenderLane() {
    m_jobs.discard();
    m_queue.reset();
}

QImage RenderLane::snapshot(const Job& job) {
    m_scene->update(job.timelineTime);
    PixelView::RowSource screenRows;
    PixelView::RowSource cameraRows;
    const FrameInputs frames{imageOf(job.screen, m_rowConverter, screenRows),
                             imageOf(job.camera, m_rowConverter, cameraRows)};
    noteMissingScreenPicture(frames, consoleName);
    return m_offscreen->renderImage(m_scene->nodeTree(), frames, sceneClearColor);
}

void RenderLane::start(ExportVideoWriter& writer, FrameOrder& order) {
    m_writer = &writer;
    m_order = &order;
    m_queue = std::make_unique<SerialQueue>("quorvex.export.render");
    m_queue->async([this] { run(); });
}

bool RenderLane::submit(Job job) {
    return m_jobs.push(std::move(job));
}

void RenderLane::close() {
    m_jobs.close();
}

void RenderLane::wait() {
    if (m_queue)
        m_queue->sync([] {});
}

void RenderLane::abort() {
    m_jobs.discard();
}

void RenderLane::run() {
    while (std::optional<Job> job = m_jobs.pop()) {
        if (m_order->isAborted() || !render(*job)) {
            m_order->abort();
            m_jobs.discard();
        }
    }
    while (!m_inFlight.empty() && !m_order->isAborted())
        if (!writeOldest())
            m_order->abort();
}

bool RenderLane::render(const Job& job) {
    const double start = monotonicSeconds();
    const double writeBefore = m_writeTime;
    m_scene->update(job.timelineTime);
    PixelView::RowSource screenRows;
    PixelView::RowSource cameraRows;
    const FrameInputs frames{imageOf(job.screen, m_rowConverter, screenRows),
                             imageOf(job.camera, m_rowConverter, cameraRows)};
    noteMissingScreenPicture(frames, consoleName);
    // Asked before this lane waits to write anything: the next frame's lane waits for the answer.
    const bool repeat =
        m_order->showsPreviousPicture(job.index, m_offscreen->pictureKey(m_scene->nodeTree(), frames, sceneClearColor));
    const auto failed = [this](const Status& status) {
        QV_LOG_ERROR("Failed to get required resources for rendering: {}", status.error().description());
        m_writer->fail(exportError(ExportErrorCode::renderingUnavailable, status.error().description()));
        return false;
    };
    // Drawn before the oldest frame is handed over: a software rasteriser's threads draw this
    // frame while the lane converts that one.
    if (!repeat)
        if (Status drawn = m_offscreen->drawFrame(m_scene->nodeTree(), frames, sceneClearColor); !drawn)
            return failed(drawn);
    while (m_inFlight.size() >= size_t(m_offscreen->framesInFlight()))
        if (!writeOldest())
            return false;
    if (!repeat)
        if (Status read = m_offscreen->readBack(); !read)
            return failed(read);
    m_inFlight.push_back({job.index, repeat});
    m_renderTime += monotonicSeconds() - start - (m_writeTime - writeBefore);
    return true;
}

// Writes the oldest frame in flight once every frame before it has been written.
bool RenderLane::writeOldest() {
    const InFlight oldest = m_inFlight.front();
    m_inFlight.pop_front();
    if (!m_order->waitForTurn(oldest.index))
        return false;
    // The writer times each hand-over; while it is this lane's turn no other lane writes.
    const double writtenBefore = m_writer->statistics().totalRecordingTime;
    bool written = false;
    bool taken = true;
    if (oldest.repeat)
        written = m_writer->writeRepeatedFrame();
    else if (m_offscreen->readbackFormat() == OffscreenRenderer::ReadbackFormat::yuv420)
        taken = m_offscreen->takeYuvFrame([&](const YuvFrameView& frame) { written = m_writer->writeFrame(frame); });
    else
        taken = m_offscreen->takeFrame([&](const PixelView& pixels) { written = m_writer->writeFrame(pixels); });
    m_writeTime += m_writer->statistics().totalRecordingTime - writtenBefore;
    if (!taken) {
        m_writer->fail(exportError(ExportErrorCode::renderingUnavailable, QStringLiteral("A rendered frame could not be read back")));
        return false;
    }
    if (!written) {
        QV_LOG_ERROR("Failed to write frame");
        return false;
    }
    m_order->done(oldest.index);
    return true;
}

} // namespace qv
