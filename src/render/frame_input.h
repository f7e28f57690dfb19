#pragma once

#include <QSize>
#include <QtGlobal>

#include <array>
#include <functional>
#include <variant>

namespace qv {

class FrameChangeHistory;

// The pictures that change every frame reach the renderer as one of these, never through the
// node tree: planes whose material says TextureSource::ScreenFrame or ::CameraFrame show them.

// A CPU frame: 8 bits per channel in `order` (alpha ignored: video frames are opaque), first
// row at the top, `stride` bytes from row to row (a multiple of 4). Read only during the
// render call.
struct PixelView {
    // RGBA is the texture's own order: it uploads as a plain copy, BGRA is swizzled on the way.
    enum class Order { bgra, rgba };

    const uchar* data = nullptr;
    qsizetype stride = 0;
    QSize size;
    // Same non-zero id as the previous call: the frame is already on the GPU and is not uploaded again.
    quint64 frameId = 0;
    Order order = Order::bgra;
    // Where this frame differs from earlier frames of its stream, by their ids; none: anywhere.
    const FrameChangeHistory* changes = nullptr;

    // Rows made on demand, in place of `data` (a decoded 4:2:0 picture turned into `order` a
    // band at a time, never held whole): rows [top, top + count), `stride` bytes apart, valid
    // until the next call; null data when they cannot be made. Asked for in bands of
    // FrameChange::bandHeight rows from the top.
    struct Rows {
        const uchar* data = nullptr;
        qsizetype stride = 0;
    };
    using RowSource = std::function<Rows(int top, int count)>;
    const RowSource* rows = nullptr;
};

// Hands the rows [first, end) of a view to `band`: its pixels in one piece, or what its row
// source makes, band by band from the band that holds `first` (so a band may begin above it).
// `top` is the band's first row, `data` that row. False as soon as a band cannot be made or
// `band` returns false.
using PixelBandConsumer = std::function<bool(const uchar* data, qsizetype stride, int top, int count)>;
bool forEachBand(const PixelView& view, int first, int end, const PixelBandConsumer& band);

// A frame already on the GPU: a GL_SRGB8_ALPHA8 texture of the renderer's context (or one
// shared with it), first row at texture row 0. Its alpha is ignored.
struct TextureView {
    unsigned textureId = 0;
    QSize size;
};

// No frame: the plane shows its material's colour instead (black for the screen card,
// transparent for the camera overlay, as the scene sets them).
using FrameImage = std::variant<std::monostate, PixelView, TextureView>;

struct FrameInputs {
    FrameImage screen;
    FrameImage camera;
};

// A frame drawn without the screen's picture says so on standard output, naming who draws it
// ("metalView" for the editor's preview, "renderer" for export): "<owner> videoTexture is nil".
void noteMissingScreenPicture(const FrameInputs& frames, const char* owner);

// A rendered frame read back as BT.709 limited-range YUV 4:2:0: planes Y, Cb and Cr, first row
// at the top, rows of `strides` bytes; the chroma planes are half the picture's size, rounded
// up. Valid only during the call that hands it over.
struct YuvFrameView {
    std::array<const uchar*, 3> planes{};
    std::array<qsizetype, 3> strides{};
    QSize size;  // the picture's, and the Y plane's
};

// The size of a 4:2:0 chroma plane: half the picture's, rounded up.
inline QSize chromaSize420(QSize size) {
    return {(size.width() + 1) / 2, (size.height() + 1) / 2};
}

} // namespace qv
