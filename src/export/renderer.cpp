#include "export/renderer.h"

#include "base/decimal_text.h"
#include "base/logging.h"
#include "base/main_thread.h"
#include "base/memory_allocator.h"
#include "base/monotonic_clock.h"
#include "base/notification_center.h"
#include "base/serial_queue.h"
#include "export/audio_mix_plan.h"
#include "export/export_error.h"
#include "export/export_options.h"
#include "render/offscreen_renderer.h"
#include "scene/scene3d.h"

#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <future>
#include <utility>

namespace qv {
namespace {

// Frames each lane holds drawn and not yet handed over: one, as a lane hands it over while the
// next is drawn. Each frame more costs a target (a read-back buffer with a GPU) and drew no faster.
constexpr int framesInFlight = 1;
// Decoded frames waiting for the render loop: one, as the lanes' queues hold more already;
// decoding is several times faster than drawing, so one keeps it ahead.
constexpr size_t decodedFrameDepth = 1;
// Decoding threads of the screen and camera videos: a recording decodes many times faster than
// the export draws, and each thread more holds a copy of the decoder and pictures of its own.
constexpr int screenDecoderThreads = 1;
constexpr int cameraDecoderThreads = 1;
// Progress is announced every this many output steps.
constexpr quint64 progressInterval = 15;
constexpr int maximumSide = 16384;

std::atomic<quint64> lastExportId{0};

} // namespace

bool ExportResult::wasCancelled() const {
    return error && isExportError(*error, ExportErrorCode::cancelled);
}

Expected<std::shared_ptr<Renderer>> Renderer::create(std::shared_ptr<Scene3D> scene, QSizeF size,
                                                      double targetFrameRate, double videoQuality) {
    return create(std::vector<std::shared_ptr<Scene3D>>{std::move(scene)}, size, targetFrameRate, videoQuality);
}

Expected<std::shared_ptr<Renderer>> Renderer::create(std::vector<std::shared_ptr<Scene3D>> scenes, QSizeF size,
                                                      double targetFrameRate, double videoQuality) {
    if (scenes.empty() || std::any_of(scenes.begin(), scenes.end(),
                                      [](const auto& scene) { return !scene || !scene->videoConfig(); }))
        return exportError(ExportErrorCode::invalidSettings, QStringLiteral("An export needs a scene"));
    const VideoConfig& config = *scenes.front()->videoConfig();
    const QSizeF source(config.inputWidth, config.inputHeight);
    const QSizeF output = renderedSize(size, source);
    const auto usable = [](double side) { return std::isfinite(side) && side >= 2 && side <= maximumSide; };
    if (!usable(output.width()) || !usable(output.height()))
        return exportError(ExportErrorCode::invalidSettings,
                           QStringLiteral("Cannot export frames of %1 × %2 pixels").arg(output.width()).arg(output.height()));
    if (!(targetFrameRate > 0) || !std::isfinite(targetFrameRate))
        return exportError(ExportErrorCode::invalidSettings,
                           QStringLiteral("Cannot export at %1 frames per second").arg(targetFrameRate));

    // 4:2:0 video needs even sides: the frame is rendered at that size, not cropped afterwards.
    const QSize whole(int(output.width()), int(output.height()));
    const QSize frameSize = writtenFrameSize(size, source);
    if (frameSize != whole)
        QV_LOG_VERBOSE("Export size {} × {} rounded down to {} × {} (H.264 4:2:0 needs even sides)", whole.width(),
                       whole.height(), frameSize.width(), frameSize.height());

    // The lanes' renderers are made side by side: a software rasteriser fills each new target
    // and buffer page by page, a good part of an export's start.
    std::vector<std::future<Expected<std::unique_ptr<OffscreenRenderer>>>> renderers;
    for (size_t lane = 0; lane < scenes.size(); ++lane)
        renderers.push_back(std::async(std::launch::async, [frameSize] {
            // The encoder's YUV comes from the GPU where there is one (1.5 bytes a pixel to read
            // back), else from the lane's own thread; the encoder's thread only encodes.
            return OffscreenRenderer::create(QSizeF(frameSize), framesInFlight,
                                             OffscreenRenderer::ReadbackFormat::yuv420OnHardware);
        }));
    std::vector<std::unique_ptr<RenderLane>> lanes;
    for (size_t lane = 0; lane < scenes.size(); ++lane) {
        auto offscreen = renderers[lane].get();
        if (!offscreen)
            return exportError(ExportErrorCode::renderingUnavailable,
                               QStringLiteral("Offscreen rendering is not available: %1").arg(offscreen.error().description()));
        lanes.push_back(std::make_unique<RenderLane>(std::move(scenes[lane]), std::move(*offscreen)));
    }
    // The lead scene keeps the project's log open for the export.
    std::shared_ptr<Scene3D> lead = lanes.front()->sceneHandle();
    return std::shared_ptr<Renderer>(
        new Renderer(std::move(lead), output, frameSize, targetFrameRate, videoQuality, std::move(lanes)));
}

int Renderer::recommendedLaneCount() {
    return QThread::idealThreadCount() > 4 ? 2 : 1;
}

Renderer::Renderer(std::shared_ptr<Scene3D> scene, QSizeF size, QSize frameSize, double targetFrameRate,
                   double videoQuality, std::vector<std::unique_ptr<RenderLane>> lanes)
    : m_exportId(++lastExportId), m_scene(std::move(scene)), m_size(size), m_frameSize(frameSize),
      m_targetFrameRate(targetFrameRate), m_videoQuality(videoQuality),
      m_projectDirectory(m_scene->projectDirectory()),
      m_videoPath(m_scene->videoConfig()->filePaths.videoPath()),
      m_cameraVideoPath(m_scene->videoConfig()->filePaths.cameraVideoPath()), m_lanes(std::move(lanes)),
      m_decoded(decodedFrameDepth) {
    qRegisterMetaType<qv::ExportResult>();
    m_plan.emplace(ExportFramePlan::forScene(*m_scene, m_targetFrameRate));
}

Renderer::~Renderer() {
    m_cancelled = true;
    m_order.abort();
    m_decoded.discard();
    m_decodeQueue.reset();
    m_lanes.clear();
    m_writer.reset();
    // An export's scenes, lanes and frames in flight (hundreds of megabytes) leave free holes in
    // the allocator's arenas that it would keep for good.
    releaseFreeMemoryAfterThisTurn();
}

void Renderer::startProcessing(const QString& outputPath, std::function<void()> callback) {
    if (m_state != State::built) {
        QV_LOG_ERROR("Export {} has already been started", m_exportId);
        return;
    }
    m_state = State::preparing;
    m_keepAlive = shared_from_this();
    m_outputPath = outputPath;
    QV_LOG_VERBOSE("Starting video processing...");
    QV_LOG_VERBOSE("Input Video URL: {}", m_videoPath);
    QV_LOG_VERBOSE("Output Video URL: {}", outputPath);
    QV_LOG_VERBOSE("Target Frame Rate: {}", decimalText(m_targetFrameRate));
    QV_LOG_VERBOSE("Video Quality: {}", decimalText(m_videoQuality));

    if (!QFileInfo::exists(m_videoPath)) {
        QV_LOG_ERROR("Error: Input video file does not exist at path: {}", m_videoPath);
        finishLater(exportError(ExportErrorCode::missingInput,
                                QStringLiteral("The recorded screen video %1 does not exist").arg(m_videoPath)));
        return;
    }
    if (m_plan->contentFrameCount() == 0) {
        finishLater(exportError(ExportErrorCode::nothingToExport, QStringLiteral("Every segment of the timeline is skipped")));
        return;
    }
    if (isRecordedFile(outputPath)) {
        QV_LOG_ERROR("Refusing to export over the recording {}", outputPath);
        finishLater(exportError(ExportErrorCode::outputIsRecording,
                                QStringLiteral("%1 is a file of the recording; choose another name").arg(outputPath)));
        return;
    }

    QV_LOG_VERBOSE("Video will be saved to: {}", outputPath);
    ExportWriterSettings settings;
    settings.outputPath = outputPath;
    settings.size = m_frameSize;
    settings.frameRate = m_targetFrameRate;
    settings.quality = m_videoQuality;
    settings.audio = AudioMixPlan::forScene(*m_scene, SkippedSegmentPlacement::closeGaps, &*m_plan);
    settings.timelineSegmentCount = m_scene->timeline().size();
    auto writer = ExportVideoWriter::create(settings);
    if (!writer) {
        finishLater(writer.error());
        return;
    }
    // The writer works in a hidden file until it finishes: an export that fails from here on
    // leaves any earlier file at the output as it was.
    m_writer = std::move(*writer);
    m_performanceMonitor.startMonitoring();
    if (Status opened = setupVideoProcessing(); !opened) {
        finishLater(opened.error());
        return;
    }
    m_decodeQueue = std::make_unique<SerialQueue>("quorvex.export.decode");
    m_decodeQueue->async([this, callback = std::move(callback)]() mutable { warmUp(std::move(callback)); });
}

// The export's file would replace one of the files it is made from.
bool Renderer::isRecordedFile(const QString& path) const {
    const VideoConfig::FilePaths& paths = m_scene->videoConfig()->filePaths;
    const QString target = QFileInfo(path).absoluteFilePath();
    for (const QString& recorded : {paths.videoPath(), paths.cameraVideoPath(), paths.microphoneAudioPath(),
                                    paths.systemAudioPath()}) {
        const QFileInfo info(recorded);
        if (info.absoluteFilePath() == target || (info.exists() && info.canonicalFilePath() == QFileInfo(path).canonicalFilePath()))
            return true;
    }
    return false;
}

Status Renderer::setupVideoProcessing() {
    // Kept in 4:2:0 as decoded (1.5 bytes a pixel against RGBA's 4: a full-HD frame is 3 MB,
    // not 8, and several wait in the queues); each lane turns it into RGBA band by band as it
    // uploads it. Other layouts come as RGBA, the order of the renderer's textures.
    auto reader = VideoFrameReader::open(m_videoPath, VideoPixelFormat::i420, screenDecoderThreads);
    if (!reader) {
        if (mediaErrorCode(reader.error()) == MediaErrorCode::noVideoTrack)
            QV_LOG_ERROR("Error: No video track found");
        else
            QV_LOG_ERROR("Failed to setup video processing: {}", reader.error().description());
        return reader.error();
    }
    const double duration = m_plan->timelineDuration();
    m_frameProcessor = std::make_unique<VideoFrameProcessor>(std::move(*reader), duration, m_targetFrameRate);

    // A missing or unreadable camera video is no error: the export goes on without the overlay.
    if (!m_scene->cameraVideoPlaneNode() || !QFileInfo::exists(m_cameraVideoPath))
        return {};
    auto camera = VideoFrameReader::open(m_cameraVideoPath, VideoPixelFormat::rgba, cameraDecoderThreads);
    if (!camera) {
        if (mediaErrorCode(camera.error()) != MediaErrorCode::noVideoTrack)
            QV_LOG_ERROR("Failed to setup video processing: {}", camera.error().description());
        return {};
    }
    m_cameraFrameProcessor = std::make_unique<VideoFrameProcessor>(std::move(*camera), duration, m_targetFrameRate);
    return {};
}

// Decode queue: the frames of time 0 give the scene its first pictures, then the picture at
// time 0 is checked for black. The cursors keep their frames, so the export's first step shows
// the same frame and a one-frame recording still has it.
void Renderer::warmUp(std::function<void()> callback) {
    DecodedFrame first{{}, m_frameProcessor->frame(0, 0), {}};
    if (m_cameraFrameProcessor)
        first.camera = m_cameraFrameProcessor->frame(0, 0);
    if (!first.screen.picture) {
        QV_LOG_ERROR("Failed to get frame at source time 0.0");
        finishLater(exportError(ExportErrorCode::frameUnavailable,
                                QStringLiteral("The recorded screen video %1 has no frame").arg(m_videoPath)));
        return;
    }
    RenderLane& lane = *m_lanes.front();
    // The PNG is written beside the export (a tenth of a second at full HD) and waited for
    // before the export reports its end. The picture is let go of once written: the task's
    // state, and whatever it holds, lasts until the export ends.
    const auto save = [this](const QImage& image) {
        m_snapshotSaved = std::async(std::launch::async, [picture = image, directory = m_projectDirectory]() mutable {
            saveDiagnosticSnapshot(std::exchange(picture, QImage()), directory);
        });
    };
    // Meanwhile the other lanes draw the same picture and drop it: a software rasteriser builds
    // its shader code, textures and kept layers on a context's first draw, which would else
    // hold up the file's second frame.
    std::vector<std::future<void>> warming;
    for (size_t other = 1; other < m_lanes.size(); ++other)
        warming.push_back(std::async(std::launch::async, [&first, other = m_lanes[other].get()] {
            other->snapshot({0, 0, first.screen, first.camera});
        }));
    m_warmUp.run([&] { return lane.snapshot({0, 0, first.screen, first.camera}); }, save, m_cancelled);
    for (std::future<void>& warmed : warming)
        warmed.wait();
    runOnMainThread([this, callback = std::move(callback)]() mutable { startWriting(std::move(callback)); });
}

void Renderer::startWriting(std::function<void()> callback) {
    if (m_cancelled) {
        finishProcessing(exportError(ExportErrorCode::cancelled, QStringLiteral("The export was cancelled")));
        return;
    }
    m_state = State::writing;
    // Building the scenes and the lanes left large freed blocks (decoded wallpapers, their
    // scaled copies) between live ones; the frame loop would keep them resident to its end.
    releaseFreeMemory();
    for (const auto& lane : m_lanes) {
        m_readbackWaitAtStart += lane->offscreen().secondsWaitingForReadback();
        lane->start(*m_writer, m_order);
    }
    m_decodeQueue->async([this] { decodeFrames(); });
    m_writer->startRecording(*this, [this](const Status& result) {
        if (m_snapshotSaved.valid())
            m_snapshotSaved.wait();
        runOnMainThread([this, result] { finishProcessing(result); });
    });
    if (callback)
        callback();
    emit started();
}

// Decode queue: the frame of every output step, in order, until the step past the end or a
// step whose frame cannot be had (its frame is empty). The step past the end gets the frame
// before it once more, marked as the repeat; keeping that frame here costs no memory, as it is
// the one queued last.
void Renderer::decodeFrames() {
    std::optional<DecodedFrame> previous;
    for (const ExportFrameStep& step : m_plan->frames()) {
        if (m_cancelled)
            break;
        DecodedFrame frame;
        if (m_plan->isEnd(step)) {
            frame = previous ? *previous : DecodedFrame{step, {}, {}};
            frame.repeatsPrevious = previous.has_value();
        } else {
            const double start = monotonicSeconds();
            frame = {step, m_frameProcessor->frame(step.sourceTime, step.timelineTime), {}};
            if (m_cameraFrameProcessor)
                frame.camera = m_cameraFrameProcessor->frame(step.sourceTime, step.timelineTime);
            m_statistics.decodeTime += monotonicSeconds() - start;
        }
        const bool last = !frame.screen.picture || frame.repeatsPrevious;
        previous = frame;
        if (!m_decoded.push(std::move(frame)) || last)
            break;
    }
    m_decoded.close();
}

bool Renderer::renderNextFrame() {
    const bool more = nextFrame();
    if (!more)
        stopLanes();
    return more;
}

bool Renderer::nextFrame() {
    const double waitStart = monotonicSeconds();
    std::optional<DecodedFrame> frame = m_decoded.pop();
    m_performanceMonitor.addFrameExtractTime(monotonicSeconds() - waitStart);
    if (!frame) {
        failExport(exportError(ExportErrorCode::cancelled, QStringLiteral("The export was cancelled")));
        return false;
    }
    if (frame->repeatsPrevious) {
        // The step past the end: the last picture once more, then the end of the loop.
        dispatch(*frame);
        return false;
    }
    if (!frame->screen.picture) {
        if (m_plan->isEnd(frame->step)) {
            failExport(exportError(ExportErrorCode::nothingToExport, QStringLiteral("No frame was rendered")));
            return false;
        }
        QV_LOG_ERROR("Failed to get frame at source time {}", decimalText(frame->step.sourceTime));
        QV_LOG_ERROR("Failed to get metalTexture at source time {}", decimalText(frame->step.sourceTime));
        failExport(exportError(ExportErrorCode::frameUnavailable,
                               QStringLiteral("No frame of the recording at %1 s").arg(frame->step.sourceTime)));
        return false;
    }
    if (!dispatch(*frame))
        return false;
    postProgress(frame->step);
    return true;
}

// Hands the frame to the next lane in turn (waiting while that lane is busy).
bool Renderer::dispatch(const DecodedFrame& frame) {
    RenderLane& lane = *m_lanes[size_t(m_framesDispatched) % m_lanes.size()];
    if (!lane.submit({m_framesDispatched, frame.step.timelineTime, frame.screen, frame.camera}) || m_order.isAborted())
        return false;
    ++m_framesDispatched;
    m_performanceMonitor.addProcessedJob();
    return true;
}

// Writes what the lanes still hold (nothing after a failure) and waits until they have stopped.
void Renderer::stopLanes() {
    for (const auto& lane : m_lanes)
        lane->close();
    for (const auto& lane : m_lanes)
        lane->wait();
}

void Renderer::postProgress(const ExportFrameStep& step) {
    if ((step.step + 1) % progressInterval != 0)
        return;
    const double duration = m_plan->timelineDuration();
    const double progress = duration > 0 ? std::min(step.timelineTime / duration, 1.0) : 1.0;
    NotificationCenter::defaultCenter().post(NotificationName::videoProcessingProgress, {},
                                             {{QStringLiteral("progress"), progress},
                                              {QStringLiteral("exportId"), m_exportId}});
    runOnMainThread([this, progress] { emit progressChanged(progress); });
}

void Renderer::failExport(const Error& error) {
    m_writer->fail(error);
    m_order.abort();
}

void Renderer::cancel() {
    if (!isRunning())
        return;
    QV_LOG_VERBOSE("Export {} cancelled", m_exportId);
    m_cancelled = true;
    m_decoded.discard();
    m_order.abort();
    for (const auto& lane : m_lanes)
        lane->abort();
    if (m_writer)
        m_writer->fail(exportError(ExportErrorCode::cancelled, QStringLiteral("The export was cancelled")));
}

void Renderer::finishLater(const Error& error) {
    runOnMainThread([this, error] { finishProcessing(error); });
}

void Renderer::finishProcessing(const Status& result) {
    if (m_state == State::finished)
        return;
    const std::shared_ptr<Renderer> keepAlive = std::move(m_keepAlive);
    const bool wroteFrames = m_state == State::writing;
    m_state = State::finished;
    stopLanes();
    if (m_writer)
        m_statistics.writer = m_writer->statistics();
    double readbackWait = -m_readbackWaitAtStart;
    for (const auto& lane : m_lanes) {
        m_performanceMonitor.addRenderTime(lane->renderTime());
        readbackWait += lane->offscreen().secondsWaitingForReadback();
    }
    m_performanceMonitor.addVideoWriteTime(m_statistics.writer.totalRecordingTime);
    if (m_performanceMonitor.isStarted())
        m_performanceMonitor.generateFinalReport();

    // Close the sources: the decode stage has ended (or is told to now).
    m_decoded.discard();
    m_decodeQueue.reset();
    m_frameProcessor.reset();
    m_cameraFrameProcessor.reset();

    m_statistics.frameWaitTime = m_performanceMonitor.totalFrameExtractTime();
    m_statistics.renderTime = m_performanceMonitor.totalRenderTime();
    m_statistics.writeTime = m_performanceMonitor.totalVideoWriteTime();
    m_statistics.readbackWaitTime = readbackWait;
    m_statistics.renderLanes = int(m_lanes.size());
    // A writer that never wrote goes now, and its work file with it.
    if (!wroteFrames)
        m_writer.reset();
    // An export refused before it started (its recording missing, nothing to export) never ran:
    // it has nothing to close.
    if (m_performanceMonitor.isStarted())
        logClosingStatistics();

    ExportResult outcome;
    outcome.exportId = m_exportId;
    outcome.outputPath = m_outputPath;
    outcome.error = result ? std::nullopt : std::optional<Error>(result.error());
    outcome.framesWritten = m_statistics.writer.framesEncoded;
    outcome.duration = double(outcome.framesWritten) / m_targetFrameRate;
    outcome.elapsedSeconds = m_performanceMonitor.totalTime();
    if (outcome.succeeded())
        QV_LOG_VERBOSE("Export {} written to {} ({} frames)", m_exportId, m_outputPath, outcome.framesWritten);
    else if (!outcome.wasCancelled())
        QV_LOG_ERROR("Export {} to {} failed: {}", m_exportId, m_outputPath, outcome.error->description());

    QVariantMap info{{QStringLiteral("exportId"), m_exportId},
                     {QStringLiteral("succeeded"), outcome.succeeded()},
                     {QStringLiteral("outputURL"), m_outputPath}};
    if (outcome.error)
        info.insert(QStringLiteral("error"), outcome.error->description());
    NotificationCenter::defaultCenter().post(NotificationName::videoProcessingComplete, {}, info);
    emit finished(outcome);
}

void Renderer::logClosingStatistics() {
    const double start = monotonicSeconds();
    QV_LOG_VERBOSE("Starting video finalization...");
    QV_LOG_VERBOSE("\nFinal Statistics:");
    QV_LOG_VERBOSE("------------------------");
    QV_LOG_VERBOSE("Video recording completed");
    QV_LOG_VERBOSE("Total time (including finalization): {:.2f}s", start - m_performanceMonitor.startTime());
    QV_LOG_VERBOSE("Video finalization time: {:.2f}s", monotonicSeconds() - start);
    QV_LOG_VERBOSE("Decode {:.2f}s, waiting for frames {:.2f}s, render {:.2f}s (read-back wait {:.2f}s), "
                   "hand-over {:.2f}s, encoder busy {:.2f}s",
                   m_statistics.decodeTime, m_statistics.frameWaitTime, m_statistics.renderTime,
                   m_statistics.readbackWaitTime, m_statistics.writeTime, m_statistics.writer.encoderBusyTime);
    QV_LOG_VERBOSE("------------------------");
}

ExportPipelineStatistics Renderer::pipelineStatistics() const {
    return m_statistics;
}

} // namespace qv
