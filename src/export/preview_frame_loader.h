#pragma once

#include "platform/media/media_types.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>

namespace qv {

class SerialQueue;
class VideoFrameReader;

// The editor preview's source of one recorded video (screen or camera): asked for the frame on
// screen at a recording time, it decodes it on its own queue (seeking to the key frame before
// it and decoding forward, or only decoding forward for a small step ahead, as playback makes)
// and hands it to the main thread. Only the newest request counts: requests that arrive while
// one is decoded are merged. During playback (small steps forward) it decodes the next frame
// ahead after each answer, so playback mostly finds its frame already decoded.
//
// A missing or unreadable file gives no frames (logged once). Created, asked and read on the
// main thread.
class PreviewFrameLoader : public QObject {
    Q_OBJECT
public:
    // Frames are chosen as an export at `exportFrameRate` chooses them (ForwardFrameCursor), so
    // the preview and the exported file show the same recorded frame for the same time.
    PreviewFrameLoader(QString path, double exportFrameRate, QObject* parent = nullptr);
    ~PreviewFrameLoader() override;

    // The frame rate the export options are set to: what the editor's preview loaders follow.
    static double storedExportFrameRate();

    const QString& path() const { return m_path; }

    // Asks for the frame on screen at `seconds`: the last frame whose time is not after it, or
    // the next one when that is nearer and at most half an export frame away.
    void request(double seconds);

    // The frame delivered last; null until the first one. Its `frameId` changes with it.
    const std::shared_ptr<const VideoFrame>& frame() const { return m_frame; }
    quint64 frameId() const { return m_frameId; }
    // The recording time asked for last, and whether the delivered frame answers it.
    std::optional<double> requestedTime() const { return m_requested; }
    bool isCurrent() const { return m_requested && m_deliveredFor == m_requested; }

signals:
    // A new frame (or the answer to the newest request) is there.
    void frameReady();

private:
    struct Decoder;
    void decodePending();
    void deliver(std::shared_ptr<const VideoFrame> frame, double forTime);

    QString m_path;
    std::shared_ptr<const VideoFrame> m_frame;
    quint64 m_frameId = 0;
    std::optional<double> m_requested;
    std::optional<double> m_deliveredFor;

    std::atomic<double> m_wanted{0};
    std::atomic<bool> m_scheduled{false};
    std::unique_ptr<Decoder> m_decoder;  // used on the queue only
    std::unique_ptr<SerialQueue> m_queue; // last: stops before the decoder goes
};

} // namespace qv
