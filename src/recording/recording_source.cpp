#include "recording/recording_source.h"

namespace qv {
namespace {

const char* kindName(RecordError kind) {
    switch (kind) {
    case RecordError::setupFailed: return "setupFailed";
    case RecordError::deviceAccessDenied: return "deviceAccessDenied";
    case RecordError::invalidDevice: return "invalidDevice";
    case RecordError::configurationFailed: return "configurationFailed";
    case RecordError::writingFailed: return "writingFailed";
    case RecordError::synchronizationFailed: return "synchronizationFailed";
    }
    return "unknown";
}

} // namespace

QString recordingSourceName(RecordingSource source) {
    switch (source) {
    case RecordingSource::screen: return QStringLiteral("screen");
    case RecordingSource::systemAudio: return QStringLiteral("systemAudio");
    case RecordingSource::microphone: return QStringLiteral("microphone");
    case RecordingSource::camera: return QStringLiteral("camera");
    case RecordingSource::mouse: return QStringLiteral("mouse");
    }
    return QStringLiteral("unknown");
}

Error recordError(RecordError kind, const QString& message) {
    return Error{QString::fromLatin1(recordErrorDomain), int(kind) + 1,
                 message.isEmpty() ? QString::fromLatin1(kindName(kind)) : message};
}

std::optional<RecordError> recordErrorKind(const Error& error) {
    if (error.domain != QLatin1String(recordErrorDomain) || error.code < 1 ||
        error.code > int(RecordError::synchronizationFailed) + 1)
        return std::nullopt;
    return RecordError(error.code - 1);
}

} // namespace qv
