#include "library/library_fixture.h"
#include "library/watermark_processor.h"

#include <QDir>
#include <QFile>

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
