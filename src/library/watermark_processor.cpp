#include "library/watermark_processor.h"

#include "base/atomic_file.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>

#include <libheif/heif.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <sys/stat.h>

namespace qv {

Error WatermarkProcessorError::make(Code code, const QString& message) {
    return Error{domain, int(code), message};
}

namespace {

using namespace WatermarkProcessorError;

QString lowerExtension(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

// What a QImage reports when the file states no resolution.
int defaultDotsPerMeter() {
    static const int value = QImage(1, 1, QImage::Format_ARGB32).dotsPerMeterX();
    return value;
}

// `slack`: how far a resolution scaled back to the file's may be off the default by rounding.
double nominalExtent(int pixels, double dotsPerMeter, double slack = 0) {
    if (dotsPerMeter <= 0 || std::abs(dotsPerMeter - defaultDotsPerMeter()) <= slack)
        return pixels;
    const double dpi = dotsPerMeter * 0.0254;
    return pixels * 72.0 / dpi;
}

std::optional<QImage> readHeic(const QString& path) {
    std::unique_ptr<heif_context, decltype(&heif_context_free)> context(heif_context_alloc(), heif_context_free);
    if (!context)
        return std::nullopt;
    if (heif_context_read_from_file(context.get(), QFile::encodeName(path).constData(), nullptr).code != heif_error_Ok)
        return std::nullopt;
    heif_image_handle* rawHandle = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok)
        return std::nullopt;
    std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)> handle(rawHandle,
                                                                                     heif_image_handle_release);
    heif_image* rawImage = nullptr;
    if (heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code !=
        heif_error_Ok)
        return std::nullopt;
    std::unique_ptr<heif_image, decltype(&heif_image_release)> image(rawImage, heif_image_release);
    int stride = 0;
    const uint8_t* data = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
    if (!data || width <= 0 || height <= 0)
        return std::nullopt;
    // Deep copy: the plane belongs to the heif image.
    return QImage(data, width, height, stride, QImage::Format_RGBA8888).copy();
}

Status fileSystemError(const QString& path) {
    const int error = errno;
    return Error{QStringLiteral("File"), error, path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error))};
}

bool exceeds(QSize size, QSize limit) {
    return size.width() > limit.width() || size.height() > limit.height();
}

} // namespace

std::optional<ImageRefusal> imageRefusal(const Error& error) {
    if (error.domain != WatermarkProcessorError::domain)
        return std::nullopt;
    switch (error.code) {
    case WatermarkProcessorError::InvalidFileFormat:
    case WatermarkProcessorError::InvalidImageData: return ImageRefusal::NotAnImage;
    case WatermarkProcessorError::ResolutionTooHigh: return ImageRefusal::TooManyPixels;
    case WatermarkProcessorError::FileTooLarge: return ImageRefusal::TooLarge;
    default: return std::nullopt;
    }
}

const QStringList& WatermarkProcessor::allowedExtensions() {
    static const QStringList extensions{QStringLiteral("png"),  QStringLiteral("jpg"),  QStringLiteral("jpeg"),
                                        QStringLiteral("heic"), QStringLiteral("tiff"), QStringLiteral("bmp"),
                                        QStringLiteral("gif"),  QStringLiteral("webp")};
    return extensions;
}

std::optional<LibraryImage> WatermarkProcessor::readImage(const QString& path) {
    if (lowerExtension(path) == QLatin1String("heic")) {
        std::optional<QImage> image = readHeic(path);
        if (!image)
            return std::nullopt;
        const QSizeF size = image->size();
        if (exceeds(image->size(), maxDecodedSize))
            *image = image->scaled(maxDecodedSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return LibraryImage{std::move(*image), size};
    }
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // A larger picture is scaled while it is decoded: whole, it could pass the decoders' memory
    // limit (a 6000-pixel square at 300 dpi is within the library's rule).
    const QSize stored = reader.size();
    const bool reduced = stored.isValid() && exceeds(stored, maxDecodedSize);
    if (reduced)
        reader.setScaledSize(stored.scaled(maxDecodedSize, Qt::KeepAspectRatio));
    // Qt's PNG reader scales the stated resolution with the picture it scales; the others keep
    // the file's. (Asked once the picture is read, the reader no longer tells its format.)
    const bool resolutionScaled = reader.format() == "png";
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    if (!reduced)
        return LibraryImage{image, QSizeF(nominalExtent(image.width(), image.dotsPerMeterX()),
                                          nominalExtent(image.height(), image.dotsPerMeterY()))};
    // The nominal size is the whole picture's, upright as it is shown.
    QSize whole = stored;
    if (reader.transformation() & QImageIOHandler::TransformationRotate90)
        whole.transpose();
    const double factorX = resolutionScaled ? double(whole.width()) / image.width() : 1;
    const double factorY = resolutionScaled ? double(whole.height()) / image.height() : 1;
    const double slackX = resolutionScaled ? factorX : 0;
    const double slackY = resolutionScaled ? factorY : 0;
    const QSizeF nominal(nominalExtent(whole.width(), image.dotsPerMeterX() * factorX, slackX),
                         nominalExtent(whole.height(), image.dotsPerMeterY() * factorY, slackY));
    return LibraryImage{std::move(image), nominal};
}

Status WatermarkProcessor::validateImage(const QString& path) {
    const QString extension = lowerExtension(path);
    if (!allowedExtensions().contains(extension))
        return make(InvalidFileFormat, QStringLiteral("Unsupported image format: .") + extension);
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return fileSystemError(path);
    if (!S_ISREG(status.st_mode))
        return make(FileSizeCheckFailed, QStringLiteral("Unable to determine file size"));
    const qint64 size = status.st_size;
    if (size > maxFileSize)
        return make(FileTooLarge, QStringLiteral("File size (%1MB) exceeds 10MB limit")
                                      .arg(double(size) / (1024.0 * 1024.0), 0, 'f', 1));
    const auto tooLarge = [](QSizeF size) {
        return make(ResolutionTooHigh, QStringLiteral("Image resolution (%1x%2) exceeds 4K limit")
                                           .arg(qint64(std::trunc(size.width())))
                                           .arg(qint64(std::trunc(size.height()))));
    };
    const std::optional<LibraryImage> image = readImage(path);
    if (!image) {
        // An image too large for the decoders' memory limit still tells its size in its header.
        const QSize header = QImageReader(path).size();
        if (header.width() > maxResolution.width() || header.height() > maxResolution.height())
            return tooLarge(header);
        return make(InvalidImageData, QStringLiteral("Cannot load image data"));
    }
    const QSizeF nominal = image->nominalSize;
    if (nominal.width() <= maxResolution.width() && nominal.height() <= maxResolution.height())
        return {};
    return tooLarge(nominal);
}

std::pair<QSizeF, QSize> WatermarkProcessor::thumbnailSizes(const QSizeF& nominal, const QSize& pixels) {
    const double aspect = nominal.width() / nominal.height();
    QSizeF thumbnail;
    if (aspect > 1) {
        const double width = std::min(nominal.width(), thumbnailSize.width());
        thumbnail = QSizeF(width, width / aspect);
    } else {
        const double height = std::min(nominal.height(), thumbnailSize.height());
        thumbnail = QSizeF(aspect * height, height);
    }
    const double scale = std::min(thumbnailSize.width() / pixels.width(), thumbnailSize.height() / pixels.height());
    const QSize bitmap(std::max(1, int(std::lround(pixels.width() * scale))),
                       std::max(1, int(std::lround(pixels.height() * scale))));
    return {thumbnail, bitmap};
}

Expected<QSizeF> WatermarkProcessor::makeThumbnail(const QString& source, const QString& destination) {
    const std::optional<LibraryImage> image = readImage(source);
    if (!image || image->nominalSize.isEmpty())
        return make(InvalidImageData, QStringLiteral("Cannot load source image"));
    const auto [nominal, bitmapSize] = thumbnailSizes(image->nominalSize, image->image.size());
    const QImage scaled = image->image.scaled(bitmapSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (scaled.isNull())
        return make(ThumbnailGenerationFailed, QStringLiteral("Failed to scale image"));
    const bool png = lowerExtension(destination) == QLatin1String("png");
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!scaled.save(&buffer, png ? "PNG" : "JPEG", png ? -1 : 80))
        return make(ThumbnailGenerationFailed,
                    png ? QStringLiteral("Cannot create PNG data") : QStringLiteral("Cannot create JPEG data"));
    if (const Status written = writeFileAtomically(destination, bytes); !written)
        return written.error();
    return nominal;
}

} // namespace qv
