#include "export/preview_frame_loader.h"

#include "base/logging.h"
#include "base/serial_queue.h"
#include "export/export_options.h"
#include "platform/media/forward_frame_cursor.h"
#include "platform/media/pixel_buffer_pool.h"
#include "platform/media/video_frame_reader.h"

#include <QFileInfo>

namespace qv {

namespace {
// A step ahead shorter than this (a few frames, as playback makes) decodes forward; a longer
// one seeks, which decodes from the key frame without converting the pictures it passes.
constexpr double forwardDecodeLimit = 0.1;

} // namespace

// The queue's decoding state: the frame on screen, the one after it (read ahead), the reader.
struct PreviewFrameLoader::Decoder {
    // Playback keeps a few frames alive at once (on screen, read ahead, drawn), released on the
    // window's or the render thread.
    std::shared_ptr<PixelBufferPool> pool = std::make_shared<PixelBufferPool>(4);
    bool poolPrepared = false;
    QString path;
    double lead = 0;
    std::unique_ptr<VideoFrameReader> reader;
    bool failed = false;
    std::shared_ptr<const VideoFrame> current;
    std::optional<double> beforeCurrent;  // the time of the frame before `current`, when it was read
    std::shared_ptr<const VideoFrame> next;
    bool ended = false;  // nothing after `current`
    // The time of the last frame that decodes, once a request found the file cut off before it.
    std::optional<double> decodableUntil;
    bool stepping = false;  // the last request moved forward a little, as playback does

    bool open() {
        if (reader)
            return true;
        if (failed)
            return false;
        // RGBA is the GPU texture's own order: it uploads without conversion.
        auto opened = VideoFrameReader::open(path, VideoPixelFormat::rgba);
        if (!opened) {
            failed = true;
            if (QFileInfo::exists(path))
                QV_LOG_ERROR("Preview cannot read {}: {}", path, opened.error().description());
            return false;
        }
        reader = std::move(*opened);
        return true;
    }

    std::shared_ptr<const VideoFrame> read() {
        auto frame = reader->readFrame(pool->take());
        if (!frame) {
            QV_LOG_ERROR("Preview decoding failed in {}: {}", path, frame.error().description());
            return nullptr;
        }
        if (!*frame)
            return nullptr;
        return PixelBufferPool::share(pool, std::move(**frame));
    }

    void readAhead() {
        if (reader && current && !next && !ended) {
            next = read();
            ended = !next;
        }
    }

    std::shared_ptr<const VideoFrame> frameAt(double seconds) {
        if (!open())
            return nullptr;
        // A step that stays within the time the frame on screen is shown for, before its own
        // time when it was shown as the nearer one, moves forward too: seeking back for it would
        // decode from the key frame again.
        stepping = current && ForwardFrameCursor::isShownAt(current->timeSeconds(), beforeCurrent, seconds, lead) &&
                   seconds - current->timeSeconds() < forwardDecodeLimit;
        if (stepping) {
            for (;;) {
                readAhead();
                if (!next || !ForwardFrameCursor::isShownAt(next->timeSeconds(), current->timeSeconds(), seconds, lead))
                    return current;
                beforeCurrent = current->timeSeconds();
                current = std::move(next);
                next = nullptr;
            }
        }
        if (decodableUntil && seconds >= *decodableUntil)
            return lastDecodable();
        if (const Status sought = reader->seek(seconds); !sought) {
            QV_LOG_ERROR("Preview cannot seek in {}: {}", path, sought.error().description());
            return current;
        }
        next = nullptr;
        ended = false;
        auto frame = read();
        if (!frame)
            return lastDecodableBefore(seconds);
        // The seek lands on the last frame at or before the time; the one after it is shown
        // instead when the export would show it, being nearer.
        current = std::move(frame);
        beforeCurrent.reset();
        readAhead();
        if (next && ForwardFrameCursor::isShownAt(next->timeSeconds(), current->timeSeconds(), seconds, lead)) {
            beforeCurrent = current->timeSeconds();
            current = std::move(next);
            next = nullptr;
        }
        return current;
    }

    // Nothing decodes from the key frame before `seconds`: the file was cut off before it, and
    // its last frame that decodes stays on screen from there on, as the export holds it.
    std::shared_ptr<const VideoFrame> lastDecodableBefore(double seconds) {
        if (reader->seek(0)) {
            const auto first = reader->nextFrameTime();
            if (first && *first) {
                decodableUntil = reader->lastDecodableFrameTime(**first, seconds);
                QV_LOG_WARNING("Preview: {} decodes up to {} s only", path, *decodableUntil);
                return lastDecodable();
            }
        }
        return current;
    }

    std::shared_ptr<const VideoFrame> lastDecodable() {
        if (current && current->timeSeconds() == *decodableUntil)
            return current;
        next = nullptr;
        ended = false;
        if (!reader->seek(*decodableUntil))
            return current;
        if (auto frame = read()) {
            current = std::move(frame);
            beforeCurrent.reset();
            ended = true;
        }
        return current;
    }
};

PreviewFrameLoader::PreviewFrameLoader(QString path, double exportFrameRate, QObject* parent)
    : QObject(parent), m_path(std::move(path)), m_decoder(std::make_unique<Decoder>()),
      m_queue(std::make_unique<SerialQueue>("quorvex.preview.frames")) {
    m_decoder->path = m_path;
    m_decoder->lead = exportFrameRate > 0 ? 0.5 / exportFrameRate : 0;
}

double PreviewFrameLoader::storedExportFrameRate() {
    return double(int(ExportOptions::stored().frameRate));
}

PreviewFrameLoader::~PreviewFrameLoader() {
    m_queue.reset();
}

void PreviewFrameLoader::request(double seconds) {
    m_requested = seconds;
    m_wanted.store(seconds);
    if (!m_scheduled.exchange(true))
        m_queue->async([this] { decodePending(); });
}

void PreviewFrameLoader::decodePending() {
    m_scheduled.store(false);
    const double seconds = m_wanted.load();
    auto frame = m_decoder->frameAt(seconds);
    const size_t frameBytes = frame ? frame->pixels.size() : 0;
    QMetaObject::invokeMethod(
        this, [this, frame = std::move(frame), seconds] { deliver(frame, seconds); }, Qt::QueuedConnection);
    // During playback only, and only when no newer request waits: decoding ahead must not
    // delay a request, nor take the processor from the frame being drawn after a jump.
    if (m_decoder->stepping && !m_scheduled.load())
        m_decoder->readAhead();
    // Once, after the first frame is out: the memory of the frames a play decodes, which would
    // otherwise be faulted in page by page while the first frames of the play are due.
    if (frameBytes > 0 && !m_decoder->poolPrepared && !m_scheduled.load()) {
        m_decoder->pool->prepare(frameBytes);
        m_decoder->poolPrepared = true;
    }
}

void PreviewFrameLoader::deliver(std::shared_ptr<const VideoFrame> frame, double forTime) {
    m_deliveredFor = forTime;
    if (frame && frame != m_frame) {
        m_frame = std::move(frame);
        ++m_frameId;
    }
    emit frameReady();
}

} // namespace qv
