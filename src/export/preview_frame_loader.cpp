#include "export/preview_frame_loader.h"

#include "base/logging.h"
#include "base/serial_queue.h"
#include "platform/media/video_frame_reader.h"

#include <QFileInfo>

namespace qv {

namespace {
// Times within a microsecond count as equal.
constexpr double timeEpsilon = 1e-6;
// A step ahead shorter than this decodes forward instead of seeking.
constexpr double forwardDecodeLimit = 1.0;
} // namespace

// The queue's decoding state: the frame on screen, the one after it (read ahead), the reader.
struct PreviewFrameLoader::Decoder {
    QString path;
    std::unique_ptr<VideoFrameReader> reader;
    bool failed = false;
    std::shared_ptr<const VideoFrame> current;
    std::shared_ptr<const VideoFrame> next;
    bool ended = false;  // nothing after `current`

    bool open() {
        if (reader)
            return true;
        if (failed)
            return false;
        auto opened = VideoFrameReader::open(path, VideoPixelFormat::bgra);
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
        auto frame = reader->readFrame();
        if (!frame) {
            QV_LOG_ERROR("Preview decoding failed in {}: {}", path, frame.error().description());
            return nullptr;
        }
        if (!*frame)
            return nullptr;
        return std::make_shared<const VideoFrame>(std::move(**frame));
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
        if (current && seconds + timeEpsilon >= current->timeSeconds() &&
            seconds - current->timeSeconds() < forwardDecodeLimit) {
            for (;;) {
                readAhead();
                if (!next || next->timeSeconds() > seconds + timeEpsilon)
                    return current;
                current = std::move(next);
                next = nullptr;
            }
        }
        if (const Status sought = reader->seek(seconds); !sought) {
            QV_LOG_ERROR("Preview cannot seek in {}: {}", path, sought.error().description());
            return current;
        }
        next = nullptr;
        ended = false;
        if (auto frame = read())
            current = std::move(frame);
        return current;
    }
};

PreviewFrameLoader::PreviewFrameLoader(QString path, QObject* parent)
    : QObject(parent), m_path(std::move(path)), m_decoder(std::make_unique<Decoder>()),
      m_queue(std::make_unique<SerialQueue>("quorvex.preview.frames")) {
    m_decoder->path = m_path;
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
    QMetaObject::invokeMethod(
        this, [this, frame = std::move(frame), seconds] { deliver(frame, seconds); }, Qt::QueuedConnection);
    // Only when no newer request waits: decoding ahead must not delay it.
    if (!m_scheduled.load())
        m_decoder->readAhead();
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
