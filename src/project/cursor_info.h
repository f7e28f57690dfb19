#pragma once

#include "base/json_reader.h"
#include "project/cursor_type.h"

#include <QJsonObject>
#include <QPointF>
#include <QSizeF>

namespace qv {

// The identity of a cursor image: its hot spot as reported (unscaled), the byte length of its
// encoded image and a number derived from the image's MD5 digest.
struct CursorIdentifier {
    QPointF hotSpot;
    qint64 dataLength = 0;
    qint64 fullDataHash = 0;

    bool operator==(const CursorIdentifier&) const = default;
    QJsonObject toJson(const QString& path = {}) const;
    static CursorIdentifier fromJson(const JsonObjectReader& reader);
};

inline size_t qHash(const CursorIdentifier& id, size_t seed = 0) {
    return qHashMulti(seed, id.hotSpot.x(), id.hotSpot.y(), id.dataLength, id.fullDataHash);
}

// The drawing geometry of one cursor shape, scaled to recorded-video pixels.
struct CursorInfo {
    CursorType type;
    QPointF hotSpot;
    QSizeF size;
    CursorIdentifier identifier;

    QJsonObject toJson(const QString& path = {}) const;
    static CursorInfo fromJson(const JsonObjectReader& reader);
};

// Reads "[x, y]" (at least two numbers; further ones are ignored).
QPointF readJsonPoint(const JsonValueReader& value);

} // namespace qv
