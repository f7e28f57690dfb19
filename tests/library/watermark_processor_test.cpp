#include "library/library_fixture.h"
#include "library/watermark_processor.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <cmath>

#include <libheif/heif.h>

#include <gtest/gtest.h>

using namespace qv;

namespace {

// A valid picture grown to exactly `bytes` with trailing bytes the decoders ignore.
QString imageOfSize(const QString& path, qint64 bytes) {
    test::writeTestImage(path, QSize(8, 8));
    QFile file(path);
    file.open(QIODevice::Append);
    file.write(QByteArray(bytes - file.size(), '\0'));
    return path;
}

} // namespace

TEST(WatermarkProcessor, ValidationMessagesTable) {
    const QDir dir(test::freshFolder(QStringLiteral("validate")));
    QFile truncated(dir.filePath(QStringLiteral("truncated.png")));
    {
        const QString full = test::writeTestImage(dir.filePath(QStringLiteral("full.png")), QSize(64, 64));
        QFile source(full);
        source.open(QIODevice::ReadOnly);
        truncated.open(QIODevice::WriteOnly);
        truncated.write(source.read(40));
        truncated.close();
    }
    // Beyond what the decoders take into memory whole. A JPEG is decoded scaled; a WebP cannot
    // be, and its header alone tells its size.
    const QString huge = dir.filePath(QStringLiteral("huge.jpg"));
    const QString hugeWebp = dir.filePath(QStringLiteral("huge.webp"));
    {
        QImage picture(8000, 8000, QImage::Format_Grayscale8);
        picture.fill(128);
        ASSERT_TRUE(picture.save(huge, "JPEG"));
        ASSERT_TRUE(picture.save(hugeWebp, "WEBP", 100));
    }
    struct Case {
        QString path;
        int code; // 0: accepted
        QString message;
    };
    const QList<Case> cases{
        {test::writeTestImage(dir.filePath(QStringLiteral("upper.PNG")), QSize(10, 10)), 0, {}},
        {test::writeTestImage(dir.filePath(QStringLiteral("photo.jpeg")), QSize(10, 10)), 0, {}},
        {test::writeTestImage(dir.filePath(QStringLiteral("pic.webp")), QSize(10, 10)), 0, {}},
        {test::writeTestImage(dir.filePath(QStringLiteral("scan.tif")), QSize(10, 10)), WatermarkProcessorError::InvalidFileFormat,
         QStringLiteral("Unsupported image format: .tif")},
        {dir.filePath(QStringLiteral("noextension")), WatermarkProcessorError::InvalidFileFormat,
         QStringLiteral("Unsupported image format: .")},
        {imageOfSize(dir.filePath(QStringLiteral("limit.png")), 10485760), 0, {}},
        {imageOfSize(dir.filePath(QStringLiteral("over.png")), 10485761), WatermarkProcessorError::FileTooLarge,
         QStringLiteral("File size (10.0MB) exceeds 10MB limit")},
        {imageOfSize(dir.filePath(QStringLiteral("twenty.png")), 20971520), WatermarkProcessorError::FileTooLarge,
         QStringLiteral("File size (20.0MB) exceeds 10MB limit")},
        {truncated.fileName(), WatermarkProcessorError::InvalidImageData, QStringLiteral("Cannot load image data")},
        {test::writeTestImage(dir.filePath(QStringLiteral("square.png")), QSize(4096, 4096)), 0, {}},
        {test::writeTestImage(dir.filePath(QStringLiteral("wide.png")), QSize(4097, 10)),
         WatermarkProcessorError::ResolutionTooHigh, QStringLiteral("Image resolution (4097x10) exceeds 4K limit")},
        {huge, WatermarkProcessorError::ResolutionTooHigh, QStringLiteral("Image resolution (8000x8000) exceeds 4K limit")},
        {hugeWebp, WatermarkProcessorError::ResolutionTooHigh, QStringLiteral("Image resolution (8000x8000) exceeds 4K limit")},
        // Scaled while decoded, a picture that states no resolution is still taken at 72 dpi.
        {test::writeTestImage(dir.filePath(QStringLiteral("banner.png")), QSize(6000, 10)),
         WatermarkProcessorError::ResolutionTooHigh, QStringLiteral("Image resolution (6000x10) exceeds 4K limit")},
        // 6000 pixels stated at 300 dpi are 1440 points wide.
        {test::writeTestImage(dir.filePath(QStringLiteral("print.png")), QSize(6000, 10), Qt::red, 300), 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const Status status = WatermarkProcessor::validateImage(c.path);
        if (c.code == 0) {
            EXPECT_TRUE(status.ok()) << status.error().message.toStdString();
            continue;
        }
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(status.error().domain, WatermarkProcessorError::domain);
        EXPECT_EQ(status.error().code, c.code);
        EXPECT_EQ(status.error().message, c.message);
    }
}

// A 6000-pixel square stated at 300 dpi is 1440 points: within the rule. Whole it would pass the
// decoders' memory limit; it is taken, decoded scaled down to at most 4096 pixels, with the
// nominal size of the whole picture, and thumbnailed.
TEST(WatermarkProcessor, APrintResolutionPictureBeyondTheDecodersLimitIsUsed) {
    const QDir dir(test::freshFolder(QStringLiteral("print")));
    QStringList paths{dir.filePath(QStringLiteral("print.png")), dir.filePath(QStringLiteral("print.jpg"))};
    {
        QImage picture(6000, 6000, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        const int dotsPerMeter = int(std::lround(300 / 0.0254));
        picture.setDotsPerMeterX(dotsPerMeter);
        picture.setDotsPerMeterY(dotsPerMeter);
        for (const QString& path : paths)
            ASSERT_TRUE(picture.save(path));
    }
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        const Status valid = WatermarkProcessor::validateImage(path);
        EXPECT_TRUE(valid.ok()) << valid.error().message.toStdString();
        const std::optional<LibraryImage> image = WatermarkProcessor::readImage(path);
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(image->image.size(), QSize(4096, 4096));
        EXPECT_NEAR(image->nominalSize.width(), 1440, 1);
        EXPECT_NEAR(image->nominalSize.height(), 1440, 1);
        const Expected<QSizeF> thumbnail = WatermarkProcessor::makeThumbnail(path, dir.filePath(QStringLiteral("thumb.png")));
        ASSERT_TRUE(thumbnail.hasValue()) << thumbnail.error().message.toStdString();
        EXPECT_NEAR(thumbnail->width(), 256, 1e-9);
    }
}

TEST(WatermarkProcessor, MissingFileFailsWithTheFileSystemsError) {
    const Status status = WatermarkProcessor::validateImage(QDir(test::freshFolder(QStringLiteral("missing"))).filePath(QStringLiteral("gone.png")));
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().domain, QStringLiteral("File"));
}

TEST(WatermarkProcessor, ThumbnailSizesTable) {
    struct Case {
        QSize source;
        QSizeF nominal;
        QSize bitmap;
    };
    const QList<Case> cases{
        {{4000, 3000}, {256, 192}, {256, 192}},
        {{100, 50}, {100, 50}, {256, 128}}, // small images are enlarged
        {{300, 1200}, {64, 256}, {64, 256}},
        {{100, 100}, {100, 100}, {256, 256}},
        {{500, 500}, {256, 256}, {256, 256}},
    };
    const QDir dir(test::freshFolder(QStringLiteral("thumbs")));
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(c.source.width()).arg(c.source.height()).toStdString());
        const QString source = test::writeTestImage(dir.filePath(QStringLiteral("source.png")), c.source);
        const QString thumbnail = dir.filePath(QStringLiteral("thumb.png"));
        const Expected<QSizeF> nominal = WatermarkProcessor::makeThumbnail(source, thumbnail);
        ASSERT_TRUE(nominal.hasValue()) << nominal.error().message.toStdString();
        EXPECT_NEAR(nominal->width(), c.nominal.width(), 1e-9);
        EXPECT_NEAR(nominal->height(), c.nominal.height(), 1e-9);
        EXPECT_EQ(QImage(thumbnail).size(), c.bitmap);
    }
}

TEST(WatermarkProcessor, ThumbnailOfAnUnreadableSourceFails) {
    const QDir dir(test::freshFolder(QStringLiteral("badthumb")));
    QFile bad(dir.filePath(QStringLiteral("bad.png")));
    bad.open(QIODevice::WriteOnly);
    bad.write("not an image");
    bad.close();
    const Expected<QSizeF> result = WatermarkProcessor::makeThumbnail(bad.fileName(), dir.filePath(QStringLiteral("t.png")));
    ASSERT_FALSE(result.hasValue());
    EXPECT_EQ(result.error().message, QStringLiteral("Cannot load source image"));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("t.png"))));
}

namespace {

// A HEIC picture written with libheif's own encoder; false when this system has none.
bool writeHeic(const QString& path, QSize size) {
    if (!heif_have_encoder_for_format(heif_compression_HEVC))
        return false;
    heif_image* image = nullptr;
    heif_image_create(size.width(), size.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image);
    heif_image_add_plane(image, heif_channel_interleaved, size.width(), size.height(), 8);
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            uint8_t* pixel = plane + y * stride + x * 3;
            pixel[0] = uint8_t(x * 255 / size.width());
            pixel[1] = 120;
            pixel[2] = uint8_t(y * 255 / size.height());
        }
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder);
    const bool encoded = heif_context_encode_image(context, image, encoder, nullptr, nullptr).code == heif_error_Ok;
    const bool written =
        encoded && heif_context_write_to_file(context, QFile::encodeName(path).constData()).code == heif_error_Ok;
    heif_encoder_release(encoder);
    heif_context_free(context);
    heif_image_release(image);
    return written;
}

} // namespace

TEST(WatermarkProcessor, HeicPicturesAreCheckedAndThumbnailed) {
    const QDir dir(test::freshFolder(QStringLiteral("heic")));
    const QString path = dir.filePath(QStringLiteral("photo.HEIC"));
    if (!writeHeic(path, QSize(400, 200)))
        GTEST_SKIP() << "no HEVC encoder to make the fixture";
    EXPECT_TRUE(WatermarkProcessor::validateImage(path).ok());
    const std::optional<LibraryImage> image = WatermarkProcessor::readImage(path);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->nominalSize, QSizeF(400, 200));
    const Expected<QSizeF> thumbnail = WatermarkProcessor::makeThumbnail(path, dir.filePath(QStringLiteral("t.png")));
    ASSERT_TRUE(thumbnail.hasValue());
    EXPECT_EQ(*thumbnail, QSizeF(256, 128));
    EXPECT_EQ(QImage(dir.filePath(QStringLiteral("t.png"))).size(), QSize(256, 128));
}
