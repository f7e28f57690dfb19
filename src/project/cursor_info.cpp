#include "project/cursor_info.h"

#include "base/json_writer.h"

namespace qv {

QPointF readJsonPoint(const JsonValueReader& value) {
    const QList<double> numbers = value.toList<double>([](const JsonValueReader& n) { return n.toDouble(); });
    if (numbers.size() < 2)
        value.fail(QStringLiteral("expected two numbers"));
    return {numbers[0], numbers[1]};
}

QJsonObject CursorIdentifier::toJson(const QString& path) const {
    JsonObjectWriter writer(path);
    return writer.value(QStringLiteral("hotSpot"), jsonPoint(hotSpot.x(), hotSpot.y(), writer.childPath("hotSpot")))
        .integer(QStringLiteral("dataLength"), dataLength)
        .integer(QStringLiteral("fullDataHash"), fullDataHash)
        .object();
}

CursorIdentifier CursorIdentifier::fromJson(const JsonObjectReader& reader) {
    CursorIdentifier id;
    id.hotSpot = readJsonPoint(reader.required(QStringLiteral("hotSpot")));
    id.dataLength = reader.requiredInt64(QStringLiteral("dataLength"));
    id.fullDataHash = reader.requiredInt64(QStringLiteral("fullDataHash"));
    return id;
}

QJsonObject CursorInfo::toJson(const QString& path) const {
    JsonObjectWriter writer(path);
    return writer.string(QStringLiteral("type"), type.rawValue())
        .value(QStringLiteral("hotSpot"), jsonPoint(hotSpot.x(), hotSpot.y(), writer.childPath("hotSpot")))
        .value(QStringLiteral("size"), jsonPoint(size.width(), size.height(), writer.childPath("size")))
        .value(QStringLiteral("identifier"), identifier.toJson(writer.childPath("identifier")))
        .object();
}

CursorInfo CursorInfo::fromJson(const JsonObjectReader& reader) {
    CursorInfo info;
    info.type = CursorType::fromRawValue(reader.requiredString(QStringLiteral("type")));
    info.hotSpot = readJsonPoint(reader.required(QStringLiteral("hotSpot")));
    const QPointF size = readJsonPoint(reader.required(QStringLiteral("size")));
    info.size = QSizeF(size.x(), size.y());
    info.identifier = CursorIdentifier::fromJson(reader.requiredObject(QStringLiteral("identifier")));
    return info;
}

} // namespace qv
