#pragma once

#include "base/expected.h"
#include "platform/gl/gl_fence.h"
#include "render/frame_input.h"
#include "render/layer_cache.h"
#include "render/scene_renderer.h"
#include "scene/scene_node.h"

#include <QImage>
#include <QSizeF>
#include <QVector4D>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace qv {

class EglContext;
class GlFramebuffer;
class GlReadbackQueue;
class YuvConverter;

// Renders node trees headless, for export, snapshots and tests: its own EGL context (no display
// needed), sRGB offscreen targets of the frame size and, on a GPU, a ring of read-back buffers,
// so the GPU renders the next frames while the caller encodes an earlier one. Frames are read
// back as 8-bit RGB, or, for an encoder, converted on the GPU and read back as YUV 4:2:0. A
// software rasteriser's frames stay in their targets until taken (one target more than the
// frames in flight) and are read from there a band at a time: its buffers are ordinary memory,
// and a read-back buffer would only cost another copy of every frame.
//
// Any thread may call it, one at a time: every call makes the context current on the calling
// thread and releases it before returning.
class OffscreenRenderer {
public:
    // A read-back frame, 8 bits per channel, top row first: its pixels, or, from a software
    // rasteriser, a row source that reads them band by band (forEachBand() takes either); valid
    // only during the call.
    using FrameConsumer = std::function<void(const PixelView& frame)>;
    // A read-back frame in YUV 4:2:0 (BT.709, limited range); valid only during the call.
    using YuvFrameConsumer = std::function<void(const YuvFrameView& frame)>;
    // yuv420OnHardware: YUV 4:2:0 where a GPU renders; a software rasteriser reads RGB back,
    // as converting it on the CPU (convertRgbToYuv420()) costs it less than another pass over
    // every pixel.
    enum class ReadbackFormat { bgra, yuv420, yuv420OnHardware };

    // The size's fractions are dropped (1920.7 × 1080.2 renders 1920 × 1080). `framesInFlight`
    // is the number of frames whose read-back may be pending at once; `format`, how
    // renderFrame() reads them back (renderImage() always gives BGRA).
    static Expected<std::unique_ptr<OffscreenRenderer>> create(QSizeF frameSize, int framesInFlight = 3,
                                                               ReadbackFormat format = ReadbackFormat::bgra);
    ~OffscreenRenderer();
    OffscreenRenderer(const OffscreenRenderer&) = delete;
    OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

    QSize frameSize() const;
    ReadbackFormat readbackFormat() const;  // bgra or yuv420, as chosen at creation
    bool isSoftwareRasterizer() const;
    const QString& deviceName() const;

    // Renders a frame and starts reading it back; returns without waiting for the GPU.
    // Fails when `framesInFlight` frames are pending: take one first.
    Status renderFrame(const NodeTree& tree, const FrameInputs& frames, const QVector4D& clearColor = {});
    // renderFrame() in two halves, for a caller with work to do between them: drawFrame()
    // hands the frame to the GPU (a software rasteriser's threads start on it) and returns;
    // readBack() starts reading that frame back, and fails when `framesInFlight` frames are
    // pending. A frame is read back before the next is drawn.
    Status drawFrame(const NodeTree& tree, const FrameInputs& frames, const QVector4D& clearColor = {});
    Status readBack();
    int pendingFrames() const;
    int framesInFlight() const;  // as asked at creation
    bool isFull() const;
    // Hands the oldest pending frame to the consumer, waiting for the GPU if it is not done.
    // False when no frame is pending or its pixels cannot be had. takeFrame() reads frames of
    // the RGB format, takeYuvFrame() of YUV 4:2:0; each is false for the other's.
    bool takeFrame(const FrameConsumer& consume);
    bool takeYuvFrame(const YuvFrameConsumer& consume);
    // Seconds spent in takeFrame() waiting for frames to be drawn and read back, since creation.
    double secondsWaitingForReadback() const;

    // What renderFrame() would draw for these inputs: equal keys, equal pictures (none when a
    // frame cannot be told from another). Images count by their pixels, so the keys of renderers
    // whose scenes made the same images each on their own compare equal.
    using PictureKey = LayerCache::Key;
    std::optional<PictureKey> pictureKey(const NodeTree& tree, const FrameInputs& frames,
                                         const QVector4D& clearColor = {}) const;

    // Renders one frame and reads it back at once (snapshots, black-frame checks, tests); the
    // pending frames are not disturbed. Format_ARGB32 (BGRA bytes), sRGB; null when every target
    // holds a frame not taken yet.
    QImage renderImage(const NodeTree& tree, const FrameInputs& frames, const QVector4D& clearColor = {});

private:
    class CurrentScope;
    OffscreenRenderer() = default;
    bool readsTargets() const { return !m_readback; }
    std::optional<size_t> freeTarget() const;

    std::unique_ptr<EglContext> m_context;
    std::unique_ptr<SceneRenderer> m_renderer;
    // Frames are drawn into the targets in turn. A software rasteriser makes a copy into a
    // texture wait until the draws still pending on it are done: with a target more than the
    // frames in flight, a frame is not held up by the previous one's drawing or reading. Null
    // until first drawn into, but the first.
    std::vector<std::unique_ptr<GlFramebuffer>> m_targets;
    // What each target shows: a frame is drawn only where it differs from the target's picture.
    std::vector<SceneRenderer::TargetPicture> m_pictures;
    size_t m_nextTarget = 0;
    std::unique_ptr<YuvConverter> m_yuv;  // with the YUV read-back format
    std::unique_ptr<GlReadbackQueue> m_readback;  // none where frames are read from their targets
    // Frames read from their targets: the targets drawn and not taken yet, oldest first, each
    // with the fence of its drawing; the rows of one band as read.
    struct Unread {
        size_t target = 0;
        GlFence drawn;
    };
    std::deque<Unread> m_unread;
    int m_framesInFlight = 0;
    std::vector<uchar> m_band;
    double m_secondsWaited = 0;
    // Drawings made into each target, and whose picture each read-back buffer holds: a buffer
    // that holds its target's last picture reads again only the rows that changed since.
    struct BufferPicture {
        size_t target = SIZE_MAX;
        quint64 drawing = 0;
    };
    std::vector<quint64> m_targetDrawings;
    std::vector<BufferPicture> m_bufferPictures;
    // The frame drawFrame() drew and readBack() has not read yet.
    struct Drawn {
        size_t target = 0;
        quint64 drawing = 0;
        std::optional<QRegion> changed;  // where the target's pixels changed; none: anywhere
    };
    std::optional<Drawn> m_drawn;
    mutable std::unordered_map<qint64, qint64> m_imageHashes;  // by the images' cache keys
};

} // namespace qv
