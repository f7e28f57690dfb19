#include "editing/audio_commands.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace qv {

namespace {

// The segments as their saved records, on one line.
QString timelineText(const QList<TimelineGroup>& timeline) {
    QJsonArray records;
    for (const TimelineGroup& segment : timeline)
        records.append(segment.toJson());
    return QString::fromUtf8(QJsonDocument(records).toJson(QJsonDocument::Compact));
}

} // namespace

QString MicrophoneMuteCommand::description() const {
    return newValue() ? QStringLiteral("Mute microphone") : QStringLiteral("Unmute microphone");
}

QString SystemAudioMuteCommand::description() const {
    return newValue() ? QStringLiteral("Mute system audio") : QStringLiteral("Unmute system audio");
}

void SystemAudioMuteCommand::undo() {
    printTrace(QStringLiteral("undo ") + timelineText(scene()->timeline()));
    MuteCommand::undo();
}

QString ChangeTimelineMicrophoneVolumeCommand::description() const {
    return fromToText(QStringLiteral("Change timeline microphone volume for segment ") + targetId() +
                          QStringLiteral(" from "),
                      QStringLiteral(" to "));
}

QString ChangeTimelineSystemVolumeCommand::description() const {
    return fromToText(QStringLiteral("Change timeline system volume for segment ") + targetId() +
                          QStringLiteral(" from "),
                      QStringLiteral(" to "));
}

} // namespace qv
