#include "project/cursor_shape_identifier.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <utility>

using namespace qv;

namespace {

CursorImage cursorImage(const QByteArray& data, QPointF hotSpot = {4, 4}, QSizeF size = {16, 16}) {
    QImage image(int(size.width()), int(size.height()), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    return {data, image, hotSpot, size};
}

qint64 digestByteSum(const QByteArray& data) {
    qint64 sum = 0;
    for (const char byte : QCryptographicHash::hash(data, QCryptographicHash::Md5))
        sum += static_cast<unsigned char>(byte);
    return sum;
}

// The first two decimal numbers from `from` on whose digests have equal byte sums.
std::pair<QByteArray, QByteArray> equalDigestSums(int from) {
    QHash<qint64, QByteArray> seen;
    for (int i = from;; ++i) {
        const QByteArray data = QByteArray::number(i);
        const qint64 sum = digestByteSum(data);
        if (seen.contains(sum))
            return {seen.value(sum), data};
        seen.insert(sum, data);
    }
}

CursorShapeIdentifier identifier(double multiplier = 1) {
    return CursorShapeIdentifier({{CursorType::Kind::Arrow, cursorImage("arrow-image")},
                                  {CursorType::Kind::IBeam, cursorImage("ibeam-image", {8, 8})},
                                  {CursorType::Kind::Crosshair, std::nullopt}},
                                 2.0, 2.0, [multiplier] { return multiplier; });
}

} // namespace

TEST(CursorIdentity, LengthDigestSumAndHotSpot) {
    const CursorIdentifier id = cursorIdentity("abc", QPointF(1.5, 2));
    EXPECT_EQ(id.dataLength, 3);
    EXPECT_EQ(id.fullDataHash, digestByteSum("abc"));
    EXPECT_LE(id.fullDataHash, 4080);
    EXPECT_EQ(id.hotSpot, QPointF(1.5, 2));
    EXPECT_NE(cursorIdentity("abc", QPointF(1.5, 2.5)), id);
}

TEST(CursorIdentity, StandardShapesAreRecognisedAndOthersBecomeCustom) {
    CursorShapeIdentifier shapes = identifier();
    EXPECT_EQ(shapes.currentCursorType(cursorImage("arrow-image")), CursorType(CursorType::Kind::Arrow));
    EXPECT_EQ(shapes.currentCursorType(cursorImage("ibeam-image", {8, 8})), CursorType(CursorType::Kind::IBeam));
    // Same bytes with another hot spot are another cursor.
    const CursorType moved = shapes.currentCursorType(cursorImage("ibeam-image", {1, 1}));
    EXPECT_TRUE(moved.isCustom());
    EXPECT_EQ(moved.rawValue(), customCursorName("ibeam-image"));
    EXPECT_TRUE(moved.isSafeFileName());
    // Nothing shown, or no image data: the arrow.
    EXPECT_EQ(shapes.currentCursorType(std::nullopt), CursorType(CursorType::Kind::Arrow));
    EXPECT_EQ(shapes.currentCursorType(cursorImage(QByteArray())), CursorType(CursorType::Kind::Arrow));

    // The custom shape's image and geometry are kept; a standard one without image is not.
    EXPECT_TRUE(shapes.allCursorImages().contains(moved));
    EXPECT_TRUE(shapes.allCursorImages().contains(CursorType::Kind::Arrow));
    EXPECT_FALSE(shapes.allCursorImages().contains(CursorType::Kind::Crosshair));
    EXPECT_TRUE(shapes.cursorInfoCache().contains(moved));
    EXPECT_FALSE(shapes.cursorInfoCache().contains(CursorType::Kind::Crosshair));
    EXPECT_EQ(shapes.currentCursorType(cursorImage("ibeam-image", {1, 1})), moved);
}

TEST(CursorIdentity, GeometryScalesByMultiplierAndScale) {
    CursorShapeIdentifier shapes = identifier(2.0);
    const CursorInfo arrow = shapes.cursorInfoCache().value(CursorType::Kind::Arrow);
    EXPECT_EQ(arrow.size, QSizeF(64, 64));
    EXPECT_EQ(arrow.hotSpot, QPointF(16, 16));
    EXPECT_EQ(arrow.identifier.hotSpot, QPointF(4, 4));
    EXPECT_EQ(arrow.identifier.dataLength, QByteArray("arrow-image").size());
}

TEST(CursorIdentity, EqualDigestSumsKeepTheirOwnNamesAndImages) {
    // Two different byte strings whose digest byte sums agree: named by the digest's first eight
    // bytes, each keeps its own name, image and geometry.
    const auto [first, second] = equalDigestSums(0);
    CursorShapeIdentifier shapes = identifier();
    const CursorType a = shapes.currentCursorType(cursorImage(first, {1, 1}, {16, 16}));
    const CursorType b = shapes.currentCursorType(cursorImage(second, {2, 2}, {24, 24}));
    EXPECT_NE(a, b);
    EXPECT_EQ(shapes.cursorInfoCache().value(a).size, QSizeF(32, 32));
    EXPECT_EQ(shapes.cursorInfoCache().value(b).size, QSizeF(48, 48));
    EXPECT_TRUE(shapes.allCursorImages().contains(a));
    EXPECT_TRUE(shapes.allCursorImages().contains(b));
    EXPECT_EQ(shapes.currentCursorType(cursorImage(first, {1, 1}, {16, 16})), a);
}

TEST(CursorIdentity, CursorsWithEqualStoredIdentitiesStayApart) {
    // Same length, same hot spot and equal digest byte sums: the stored identities are equal,
    // the images are not.
    const auto [first, second] = equalDigestSums(1000); // four digits each
    ASSERT_EQ(cursorIdentity(first, {3, 3}), cursorIdentity(second, {3, 3}));
    CursorShapeIdentifier shapes = identifier();
    const CursorType a = shapes.currentCursorType(cursorImage(first, {3, 3}, {16, 16}));
    const CursorType b = shapes.currentCursorType(cursorImage(second, {3, 3}, {24, 24}));
    EXPECT_NE(a, b);
    EXPECT_EQ(b.rawValue(), customCursorName(second));
    EXPECT_EQ(shapes.cursorInfoCache().value(b).size, QSizeF(48, 48));
    EXPECT_EQ(shapes.allCursorImages().value(b).size(), QSize(24, 24));
    EXPECT_EQ(shapes.currentCursorType(cursorImage(first, {3, 3}, {16, 16})), a);
}

TEST(CursorIdentity, CustomNamesAreTheDigestsFirstEightBytesInDecimal) {
    // MD5("abc") = 900150983cd24fb0 d6963f7d28e17f72
    EXPECT_EQ(customCursorName("abc"), QStringLiteral("c_%1").arg(0x900150983cd24fb0ull));
    EXPECT_TRUE(CursorType::fromRawValue(customCursorName("abc")).isSafeFileName());
}
