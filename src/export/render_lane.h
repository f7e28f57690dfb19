#pragma once

#include "export/bounded_queue.h"
#include "export/video_frame_processor.h"
#include "platform/media/yuv_row_converter.h"
#include "render/frame_input.h"
#include "render/layer_cache.h"

#include <QImage>
#include <QtGlobal>

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace qv {

class ExportVideoWriter;
class OffscreenRenderer;
class Scene3D;
class SerialQueue;

// A decoded frame as the renderer takes it. A 4:2:0 picture goes up in RGBA bands made by
// `converter` through `rows`, which the view refers to: it is never held whole in RGBA.
FrameImage imageOf(const VideoFrameProcessor::Frame& frame, YuvRowConverter& converter, PixelView::RowSource& rows);

// Hands frames rendered by several lanes to the writer in file order: a lane waits for its
// frame's turn before writing it. It also tells a lane whether its frame shows the picture of
// the frame before, which another lane may have: such a frame is neither drawn nor converted.
class FrameOrder {
public:
    // What a frame's picture follows from; none when it cannot be told.
    using PictureKey = std::optional<LayerCache::Key>;

    // False once the export has been aborted.
    bool waitForTurn(qint64 index);
    void done(qint64 index);
    void abort();
    bool isAborted() const;

    // Keeps frame `index`'s key for the next frame's lane, then waits for the previous frame's
    // key (given by its lane as soon as it takes that frame, before any wait for a turn) and
    // says whether both are known and equal. False for the first frame and once aborted.
    bool showsPreviousPicture(qint64 index, PictureKey key);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    qint64 m_next = 0;
    bool m_aborted = false;
    std::map<qint64, PictureKey> m_keys;  // given and not yet compared
};

// One render pipeline of an export: an export scene of its own and an offscreen renderer with
// its own GL context, driven by its own thread ("quorvex.export.render"). Lanes take frames in
// turn, so the CPU-side work of one frame (scene update, upload, read-back) overlaps the
// drawing of the next; with a software rasteriser, drawing is most of an export's work.
class RenderLane {
public:
    struct Job {
        qint64 index = 0;          // place in the file
        double timelineTime = 0;
        VideoFrameProcessor::Frame screen;
        VideoFrameProcessor::Frame camera;
    };

    RenderLane(std::shared_ptr<Scene3D> scene, std::unique_ptr<OffscreenRenderer> offscreen);
    ~RenderLane();

    const std::shared_ptr<Scene3D>& sceneHandle() const { return m_scene; }
    OffscreenRenderer& offscreen() { return *m_offscreen; }

    // The job's picture, drawn and read back at once (before the lane has started).
    QImage snapshot(const Job& job);

    // Renders the jobs it is given and writes them in turn until it is closed or aborted.
    void start(ExportVideoWriter& writer, FrameOrder& order);
    // Waits while a job is queued; false once the lane has stopped.
    bool submit(Job job);
    // No more jobs: the lane writes what is in flight, in turn with the other lanes, and stops.
    void close();
    // Waits until the lane has stopped (close it, and every lane it takes turns with, first).
    void wait();
    // Drops the queued jobs (the frame order is aborted separately).
    void abort();

    // Seconds spent updating, drawing and reading back (handing frames to the writer left
    // out); read once the lane has stopped.
    double renderTime() const { return m_renderTime; }

private:
    void run();
    bool render(const Job& job);
    bool writeOldest();

    std::shared_ptr<Scene3D> m_scene;
    std::unique_ptr<OffscreenRenderer> m_offscreen;
    ExportVideoWriter* m_writer = nullptr;
    FrameOrder* m_order = nullptr;
    BoundedQueue<Job> m_jobs;
    struct InFlight {
        qint64 index = 0;  // place in the file
        bool repeat = false;  // the previous frame's picture again: nothing drawn
    };
    std::deque<InFlight> m_inFlight;  // frames taken and not yet written
    YuvRowConverter m_rowConverter;  // the screen's 4:2:0 pictures into RGBA bands
    double m_renderTime = 0;
    double m_writeTime = 0;  // the writer's time for this lane's frames
    std::unique_ptr<SerialQueue> m_queue;
};

} // namespace qv
