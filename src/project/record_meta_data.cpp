#include "project/record_meta_data.h"

#include "base/json_writer.h"

#include <QJsonArray>

namespace qv {
namespace {

const QString recordedTracksKey = QStringLiteral("recordedTracks");
const QString microphoneName = QStringLiteral("microphone");
const QString systemAudioName = QStringLiteral("systemAudio");
const QString cameraName = QStringLiteral("camera");

} // namespace

QJsonObject RecordMetaData::toJson(const QString& path) const {
    JsonObjectWriter writer(path);
    writer.number(QStringLiteral("screenSizeWidth"), screenSize.width())
        .number(QStringLiteral("screenSizeHeight"), screenSize.height())
        .integer(QStringLiteral("scaleFactor"), scaleFactor)
        .integer(QStringLiteral("streamType"), qint64(streamType));
    if (recordedTracks) {
        QJsonArray names;
        for (const auto& [recorded, name] : {std::pair{recordedTracks->microphone, microphoneName},
                                             std::pair{recordedTracks->systemAudio, systemAudioName},
                                             std::pair{recordedTracks->camera, cameraName}})
            if (recorded)
                names.append(name);
        writer.value(recordedTracksKey, names);
    }
    return writer.object();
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
    if (const std::optional<JsonValueReader> tracks = reader.optional(recordedTracksKey)) {
        // A name this version does not know (a later one's track) is left aside, not refused:
        // refusing it would cost the whole project.
        const QStringList names = tracks->toList<QString>([](const JsonValueReader& name) { return name.toString(); });
        data.recordedTracks = RecordedTracks{names.contains(microphoneName), names.contains(systemAudioName),
                                             names.contains(cameraName)};
    }
    return data;
}

} // namespace qv
