// Where a picture differs from the one before, and over several pictures.

#include "render/frame_changes.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace qv {
namespace {

const QSize pictureSize(200, 150);  // three bands: 64, 64 and 22 rows

QImage picture() {
    QImage image(pictureSize, QImage::Format_RGB32);
    image.fill(Qt::gray);
    return image;
}

FrameChange changeOf(const QImage& before, const QImage& after) {
    return FrameChange::between(before.constBits(), before.bytesPerLine(), after.constBits(), after.bytesPerLine(),
                                before.size());
}

QImage painted(QImage image, const std::vector<QRect>& rects) {
    QPainter painter(&image);
    for (const QRect& rect : rects)
        painter.fillRect(rect, Qt::red);
    return image;
}

TEST(FrameChange, SpansTheChangedColumnsOfEachBand) {
    struct Case {
        const char* name;
        std::vector<QRect> painted;
        QRegion region;
    };
    const Case cases[] = {
        {"nothing", {}, QRegion()},
        {"one pixel", {QRect(10, 70, 1, 1)}, QRegion(10, 64, 1, 64)},
        {"two places in a band", {QRect(5, 2, 3, 3), QRect(150, 60, 4, 1)}, QRegion(5, 0, 149, 64)},
        {"across bands", {QRect(20, 60, 10, 10)}, QRegion(20, 0, 10, 128)},
        {"last column and row", {QRect(199, 149, 1, 1)}, QRegion(199, 128, 1, 22)},
        {"everything", {QRect(QPoint(0, 0), pictureSize)}, QRegion(QRect(QPoint(0, 0), pictureSize))},
    };
    const QImage before = picture();
    for (const Case& c : cases) {
        const FrameChange change = changeOf(before, painted(before, c.painted));
        EXPECT_EQ(change.isEmpty(), c.region.isEmpty()) << c.name;
        EXPECT_EQ(change.region(), c.region) << c.name;
    }
}

TEST(FrameChange, IgnoresRowPadding) {
    // Same pixels, different bytes past each row.
    std::vector<uchar> a(size_t(12 * 2), 0), b(size_t(12 * 2), 0);
    b[8] = 1;
    b[20] = 1;
    EXPECT_TRUE(FrameChange::between(a.data(), 12, b.data(), 12, QSize(2, 2)).isEmpty());
}

// A decoded 4:2:0 picture: a pixel changed where its Y did, or the U or V sample it shares
// with three others. Rows are padded past the picture, with bytes of their own.
TEST(FrameChange, OfPlanarPicturesSpansTheLumaAndChromaChanges) {
    struct Sample {
        int plane;  // 0 Y, 1 U, 2 V
        int x;
        int y;
    };
    struct Case {
        const char* name;
        std::vector<Sample> changed;
        QRegion region;
    };
    const Case cases[] = {
        {"nothing", {}, QRegion()},
        {"one luma pixel", {{0, 10, 70}}, QRegion(10, 64, 1, 64)},
        {"one chroma sample: four pixels", {{1, 5, 35}}, QRegion(10, 64, 2, 64)},
        {"the last V sample", {{2, 99, 74}}, QRegion(198, 128, 2, 22)},
        {"a chroma sample half left of an earlier luma change", {{0, 11, 0}, {1, 5, 1}}, QRegion(10, 0, 2, 64)},
        {"a chroma sample half right of an earlier luma change", {{0, 10, 0}, {2, 5, 1}}, QRegion(10, 0, 2, 64)},
        {"luma and chroma apart in a band", {{0, 3, 0}, {1, 80, 20}}, QRegion(3, 0, 159, 64)},
    };
    const QSize size = pictureSize;
    const QSize chroma((size.width() + 1) / 2, (size.height() + 1) / 2);
    const std::array<qsizetype, 3> strides{size.width() + 24, chroma.width() + 12, chroma.width() + 12};
    const auto planes = [&](uchar padding) {
        std::array<std::vector<uchar>, 3> bytes;
        for (int plane = 0; plane < 3; ++plane) {
            const int rows = plane == 0 ? size.height() : chroma.height();
            const int width = plane == 0 ? size.width() : chroma.width();
            bytes[size_t(plane)].assign(size_t(strides[size_t(plane)] * rows), padding);
            for (int y = 0; y < rows; ++y)
                std::fill_n(bytes[size_t(plane)].begin() + y * strides[size_t(plane)], width, uchar(plane == 0 ? 90 : 128));
        }
        return bytes;
    };
    const auto view = [&](const std::array<std::vector<uchar>, 3>& bytes) {
        return FrameChange::Planes{{bytes[0].data(), bytes[1].data(), bytes[2].data()}, strides};
    };
    const auto before = planes(0);
    for (const Case& c : cases) {
        auto after = planes(7);
        for (const Sample& sample : c.changed)
            after[size_t(sample.plane)][size_t(sample.y * strides[size_t(sample.plane)] + sample.x)] += 20;
        const FrameChange change = FrameChange::between420(view(before), view(after), size);
        EXPECT_EQ(change.isEmpty(), c.region.isEmpty()) << c.name;
        EXPECT_EQ(change.region(), c.region) << c.name;
    }
}

TEST(FrameChangeHistory, UnitesTheChangesBetweenTwoPicturesAndKnowsWhatItCannotTell) {
    const QImage p1 = picture();
    const QImage p2 = painted(p1, {QRect(10, 10, 5, 5)});
    const QImage p3 = painted(p2, {QRect(100, 20, 5, 5), QRect(0, 140, 1, 1)});
    FrameChangeHistory history;
    history.record(2, changeOf(p1, p2));
    history.record(3, changeOf(p2, p3));

    EXPECT_EQ(history.changedBetween(3, 3), QRegion());
    EXPECT_EQ(history.changedBetween(2, 3), QRegion(100, 0, 5, 64) + QRegion(0, 128, 1, 22));
    EXPECT_EQ(history.changedBetween(1, 3), QRegion(10, 0, 95, 64) + QRegion(0, 128, 1, 22));
    EXPECT_FALSE(history.changedBetween(0, 3)) << "picture 1's change is not known";
    EXPECT_FALSE(history.changedBetween(3, 2)) << "backwards";
    EXPECT_FALSE(history.changedBetween(1, 4)) << "a picture not yet recorded";

    // A gap starts the history again: nothing before it can be told.
    history.record(6, changeOf(p1, p2));
    EXPECT_FALSE(history.changedBetween(2, 6));
    EXPECT_EQ(history.changedBetween(5, 6), QRegion(10, 0, 5, 64));

    // A change of size in between cannot be told either.
    const QImage small(QSize(100, 100), QImage::Format_RGB32);
    history.record(7, FrameChange::between(small.constBits(), small.bytesPerLine(), small.constBits(),
                                           small.bytesPerLine(), small.size()));
    EXPECT_FALSE(history.changedBetween(5, 7));
}

} // namespace
} // namespace qv
