#include "project/cursor_shape_identifier.h"

#include "base/logging.h"

#include <QCryptographicHash>
#include <QtEndian>

namespace qv {

CursorIdentifier cursorIdentity(const QByteArray& encodedData, QPointF hotSpot) {
    const QByteArray digest = QCryptographicHash::hash(encodedData, QCryptographicHash::Md5);
    qint64 byteSum = 0;
    for (const char byte : digest)
        byteSum += static_cast<unsigned char>(byte);
    return {hotSpot, encodedData.size(), byteSum};
}

QString customCursorName(const QByteArray& encodedData) {
    const QByteArray digest = QCryptographicHash::hash(encodedData, QCryptographicHash::Md5);
    return QStringLiteral("c_%1").arg(qFromBigEndian<quint64>(digest.constData()));
}

CursorInfo makeCursorInfo(const CursorType& type, const CursorImage& cursor, double sizeMultiplier, double scale) {
    const double factor = sizeMultiplier * scale;
    return {type, cursor.hotSpot * factor, cursor.size * factor, cursorIdentity(cursor.encodedData, cursor.hotSpot)};
}

CursorShapeIdentifier::ShapeKey CursorShapeIdentifier::shapeKey(const CursorImage& cursor) {
    return {QCryptographicHash::hash(cursor.encodedData, QCryptographicHash::Md5), cursor.hotSpot};
}

CursorShapeIdentifier::CursorShapeIdentifier(std::vector<StandardCursor> standardCursors, double standardScale,
                                             double customScale, std::function<double()> sizeMultiplier)
    : m_standardCursors(std::move(standardCursors)), m_customScale(customScale),
      m_sizeMultiplier(std::move(sizeMultiplier)) {
    for (const StandardCursor& standard : m_standardCursors) {
        if (!standard.cursor || standard.cursor->encodedData.isEmpty()) {
            QV_LOG_ERROR("Failed to get image data for cursor type: {}", standard.type.rawValue());
            continue;
        }
        // A later shape with an equal identity replaces the earlier one.
        m_cursorIdentifiers.insert(shapeKey(*standard.cursor), standard.type);
        m_cursorInfoCache.insert(standard.type,
                                 makeCursorInfo(standard.type, *standard.cursor, m_sizeMultiplier(), standardScale));
    }
    QV_LOG_VERBOSE("Generated cursor characteristics table with {} entries", m_cursorIdentifiers.size());
}

CursorType CursorShapeIdentifier::currentCursorType(const std::optional<CursorImage>& current) {
    if (!current || current->encodedData.isEmpty())
        return CursorType::Kind::Arrow;
    const ShapeKey key = shapeKey(*current);
    if (const auto found = m_cursorIdentifiers.constFind(key); found != m_cursorIdentifiers.constEnd())
        return *found;
    return registerCustomCursor(*current, key);
}

CursorType CursorShapeIdentifier::registerCustomCursor(const CursorImage& cursor, const ShapeKey& key) {
    const CursorType type = CursorType::custom(customCursorName(cursor.encodedData));
    m_cursorIdentifiers.insert(key, type);
    if (cursor.image.isNull())
        m_customCursorImages.remove(type);
    else
        m_customCursorImages.insert(type, cursor.image);
    m_cursorInfoCache.insert(type, makeCursorInfo(type, cursor, m_sizeMultiplier(), m_customScale));
    return type;
}

QHash<CursorType, QImage> CursorShapeIdentifier::allCursorImages() const {
    QHash<CursorType, QImage> images = m_customCursorImages;
    for (const StandardCursor& standard : m_standardCursors)
        if (standard.cursor && !standard.cursor->image.isNull())
            images.insert(standard.type, standard.cursor->image);
    return images;
}

} // namespace qv
