#pragma once

#include "base/expected.h"
#include "base/memory_allocator.h"
#include "export/black_frame_check.h"
#include "export/bounded_queue.h"
#include "export/export_frame_plan.h"
#include "export/export_video_writer.h"
#include "export/performance_monitor.h"
#include "export/render_lane.h"
#include "export/video_frame_processor.h"

#include <QMetaType>
#include <QObject>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <vector>

namespace qv {

class Scene3D;
class SerialQueue;

// How an export ended.
struct ExportResult {
    quint64 exportId = 0;
    QString outputPath;
    std::optional<Error> error;   // none: the file at outputPath is complete
    qint64 framesWritten = 0;
    double duration = 0;          // seconds of video in the file
    double elapsedSeconds = 0;    // from start to the end of writing

    bool succeeded() const { return !error.has_value(); }
    bool wasCancelled() const;
};

// The pipeline timings of one export (seconds), for the performance report and benchmarks.
struct ExportPipelineStatistics {
    double decodeTime = 0;          // decoding and converting recorded frames (decode queue)
    double frameWaitTime = 0;       // the render loop waiting for decoded frames
    double renderTime = 0;          // scene update, draw and read-back, summed over the lanes
    double readbackWaitTime = 0;    // part of renderTime spent waiting for the GPU
    double writeTime = 0;           // handing frames to the writer (waiting for the encoder included)
    int renderLanes = 0;
    ExportWriterStatistics writer;  // encoder busy time and the writer's own figures
};

// The offline frame loop of an export: renders the export scene frame by frame over the
// recorded screen and camera videos and feeds the frames to an ExportVideoWriter.
//
// Pipeline: a decode queue ("quorvex.export.decode") reads both videos forward and picks the
// frame of every output step; the writer's processing queue hands the steps in turn to one or
// more render lanes, each with its own copy of the export scene and its own GL context, which
// update, draw and read back (a few frames in flight) and write the frames in file order; the
// encoder and the audio mix run on the writer's own queues. Each stage waits for the next when
// it is ahead, so memory stays bounded and the slowest stage sets the pace. A frame whose
// picture follows from the same inputs as the frame before (source and camera pictures, every
// plane of the scene) is neither drawn nor converted: the encoder takes the previous picture again.
//
// Progress and completion belong to this export: started(), progressChanged() and finished()
// come on the main thread; the notifications "VideoProcessingProgress" (every 15th step, with
// "progress" and "exportId") and "VideoProcessingComplete" (with "exportId", "succeeded",
// "outputURL" and, on failure, "error") are posted as well. A running export keeps itself
// alive until finished() has been emitted; the caller may drop its reference at any time.
class Renderer : public QObject, public ExportFrameSource, public std::enable_shared_from_this<Renderer> {
    Q_OBJECT
public:
    // `size`: the wanted output size. A width or height of 0 takes the recording's own size;
    // otherwise the height is kept and the width follows the recording's aspect ratio. The
    // frames are rendered and encoded at that size made whole and even (4:2:0). Fails for a
    // scene without recording size, a size or rate that is not finite and positive, and when
    // offscreen rendering is not available.
    static Expected<std::shared_ptr<Renderer>> create(std::shared_ptr<Scene3D> scene, QSizeF size,
                                                      double targetFrameRate, double videoQuality);
    // One render lane per scene; every scene must be an export scene of the same settings
    // (Scene3D::forExport), the first one leads (plan, audio, warm-up).
    static Expected<std::shared_ptr<Renderer>> create(std::vector<std::shared_ptr<Scene3D>> scenes, QSizeF size,
                                                      double targetFrameRate, double videoQuality);
    ~Renderer() override;

    // Lanes worth running on this machine: two on more than four cores, which a second GL
    // context keeps busy while a software rasteriser waits between frames; else one (on four
    // cores two lanes were no faster and held 80 MB more).
    static int recommendedLaneCount();

    quint64 exportId() const { return m_exportId; }
    QSizeF size() const { return m_size; }          // as asked (may be fractional)
    QSize frameSize() const { return m_frameSize; }  // as rendered and encoded
    double targetFrameRate() const { return m_targetFrameRate; }
    double videoQuality() const { return m_videoQuality; }
    const ExportFramePlan& framePlan() const { return *m_plan; }

    // Main thread, once. Returns at once; the export goes on in the background. `callback` runs
    // on the main thread just after writing has started (not when the export fails first).
    // Every start ends with finished(), failures included.
    void startProcessing(const QString& outputPath, std::function<void()> callback = {});

    // Main thread. Stops the export: the output path is left as it was; finished() reports the
    // cancellation.
    void cancel();

    bool isRunning() const { return m_state == State::preparing || m_state == State::writing; }

    // The warm-up's black-picture check (tests shorten it).
    void setBlackFrameWarmUp(const BlackFrameWarmUp& warmUp) { m_warmUp = warmUp; }

    // Final once finished() has been emitted.
    ExportPipelineStatistics pipelineStatistics() const;

    // ExportFrameSource: one output frame, on the writer's processing queue.
    bool renderNextFrame() override;

signals:
    void started();
    void progressChanged(double progress);
    void finished(const qv::ExportResult& result);

private:
    enum class State { built, preparing, writing, finished };

    struct DecodedFrame {
        ExportFrameStep step;
        VideoFrameProcessor::Frame screen;
        VideoFrameProcessor::Frame camera;
        bool repeatsPrevious = false;  // the step past the end: this frame, the one before it, again
    };

    Renderer(std::shared_ptr<Scene3D> scene, QSizeF size, QSize frameSize, double targetFrameRate, double videoQuality,
             std::vector<std::unique_ptr<RenderLane>> lanes);

    bool isRecordedFile(const QString& path) const;
    Status setupVideoProcessing();
    void warmUp(std::function<void()> callback);
    void startWriting(std::function<void()> callback);
    void decodeFrames();
    bool nextFrame();
    bool dispatch(const DecodedFrame& frame);
    void stopLanes();
    void postProgress(const ExportFrameStep& step);
    void failExport(const Error& error);
    void finishLater(const Error& error);
    void finishProcessing(const Status& result);
    void logClosingStatistics();

    quint64 m_exportId;
    std::shared_ptr<Scene3D> m_scene;
    QSizeF m_size;
    QSize m_frameSize;
    double m_targetFrameRate;
    double m_videoQuality;
    QString m_projectDirectory;
    QString m_videoPath;
    QString m_cameraVideoPath;
    QString m_outputPath;
    std::vector<std::unique_ptr<RenderLane>> m_lanes;
    FrameOrder m_order;
    std::optional<ExportFramePlan> m_plan;
    std::unique_ptr<ExportVideoWriter> m_writer;
    std::unique_ptr<VideoFrameProcessor> m_frameProcessor;
    std::unique_ptr<VideoFrameProcessor> m_cameraFrameProcessor;
    PerformanceMonitor m_performanceMonitor;
    BlackFrameWarmUp m_warmUp;
    std::future<void> m_snapshotSaved;  // the warm-up's last snapshot, saved beside the export

    State m_state = State::built;
    LargeWorkingSet m_workingSet;
    std::shared_ptr<Renderer> m_keepAlive;
    std::atomic<bool> m_cancelled = false;

    // Frame loop state (processing queue).
    BoundedQueue<DecodedFrame> m_decoded;
    qint64 m_framesDispatched = 0;
    double m_readbackWaitAtStart = 0;

    // Statistics: decodeTime filled by the decode queue, the rest once the stages have stopped.
    ExportPipelineStatistics m_statistics;

    std::unique_ptr<SerialQueue> m_decodeQueue;
};

} // namespace qv

Q_DECLARE_METATYPE(qv::ExportResult)
