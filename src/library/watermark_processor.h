#pragma once

#include "base/expected.h"

#include <QImage>
#include <QSizeF>
#include <QString>

namespace qv {

// Failures of the image checks and thumbnails; each message is the user-facing description.
namespace WatermarkProcessorError {
inline const QString domain = QStringLiteral("WatermarkProcessorError");
enum Code {
    InvalidFileFormat = 1,
    FileTooLarge,
    FileSizeCheckFailed,
    ResolutionTooHigh,
    InvalidImageData,
    ThumbnailGenerationFailed,
};
Error make(Code code, const QString& message);
} // namespace WatermarkProcessorError

// Why the library turned an image away.
enum class ImageRefusal {
    NotAnImage,     // not one of the formats, or nothing decodes it
    TooManyPixels,  // wider or taller than 4096
    TooLarge,       // more than 10 MB
};

// The refusal an import's failure stands for; nothing for a failure of the disk or the library.
std::optional<ImageRefusal> imageRefusal(const Error& error);

// A decoded image with its nominal size: the file's pixel size scaled by 72 / the resolution it
// states, 72 dpi when it states none. The image itself is at most WatermarkProcessor::maxDecodedSize.
struct LibraryImage {
    QImage image;
    QSizeF nominalSize;
};

// The one gate through which an image enters the background or watermark library: format,
// file size and nominal size checks, and the library thumbnails. Stateless; any thread.
class WatermarkProcessor {
public:
    static inline const QSizeF thumbnailSize{256, 256};
    static constexpr qint64 maxFileSize = 10 * 1024 * 1024;
    static inline const QSizeF maxResolution{4096, 4096};
    // A picture larger than this is decoded scaled down to fit it, keeping its aspect: no output
    // frame is larger (4K), and the decoders' memory stays bounded.
    static inline const QSize maxDecodedSize{4096, 4096};

    static const QStringList& allowedExtensions(); // lower case: png jpg jpeg heic tiff bmp gif webp

    // The file's format (by its extension), its size in bytes and its nominal size. A missing
    // or unreadable file fails with the file system's reason (domain "File").
    static Status validateImage(const QString& path);

    // Writes the PNG (or, for any other extension, JPEG) thumbnail of `source` to `destination`
    // and returns its nominal size, never larger than the source's. The bitmap is scaled so its
    // longer side is 256 pixels, enlarging small images. Written aside and renamed into place.
    static Expected<QSizeF> makeThumbnail(const QString& source, const QString& destination);

    // Decodes a file (HEIC through libheif, the rest through Qt's image plugins), scaled down to
    // maxDecodedSize when it is larger.
    static std::optional<LibraryImage> readImage(const QString& path);

    // Thumbnail sizes for a source of nominal size `nominal` and pixel size `pixels`:
    // {nominal thumbnail size, bitmap size}.
    static std::pair<QSizeF, QSize> thumbnailSizes(const QSizeF& nominal, const QSize& pixels);
};

} // namespace qv
