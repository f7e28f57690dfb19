#include "editing/audio_commands.h"

namespace qv {

QString MicrophoneMuteCommand::description() const {
    return newValue() ? QStringLiteral("Mute microphone") : QStringLiteral("Unmute microphone");
}

QString SystemAudioMuteCommand::description() const {
    return newValue() ? QStringLiteral("Mute system audio") : QStringLiteral("Unmute system audio");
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
