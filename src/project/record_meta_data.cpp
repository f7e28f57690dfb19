#include "project/record_meta_data.h"

#include "base/json_writer.h"

namespace qv {

QJsonObject RecordMetaData::toJson(const QString& path) const {
    return JsonObjectWriter(path)
        .number(QStringLiteral("screenSizeWidth"), screenSize.width())
        .number(QStringLiteral("screenSizeHeight"), screenSize.height())
        .integer(QStringLiteral("scaleFactor"), scaleFactor)
        .integer(QStringLiteral("streamType"), qint64(streamType))
        .object();
}

RecordMetaData RecordMetaData::fromJson(const JsonObjectReader& reader) {
    RecordMetaData data;
    const double width = reader.requiredDouble(QStringLiteral("screenSizeWidth"));
    const double height = reader.requiredDouble(QStringLiteral("screenSizeHeight"));
    data.screenSize = QSizeF(width, height);
    data.scaleFactor = reader.requiredInt64(QStringLiteral("scaleFactor"));
    const JsonValueReader type = reader.required(QStringLiteral("streamType"));
    const auto streamType = streamTypeFromRaw(type.toInt64());
    if (!streamType)
        type.fail(QStringLiteral("stream type must be 0 to 3"));
    data.streamType = *streamType;
    return data;
}

} // namespace qv
