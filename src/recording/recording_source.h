#pragma once

#include "base/error.h"

#include <QString>

#include <optional>

namespace qv {

// The sources of one recording. Each reports its progress through RecordingStateManager.
enum class RecordingSource { screen, systemAudio, microphone, camera, mouse };

// "screen", "systemAudio", "microphone", "camera", "mouse" (for log lines).
QString recordingSourceName(RecordingSource source);

// Why a source failed. Carried as an Error of the domain "RecordError" whose code is the
// kind's position plus one, so it travels inside SourceState like any other error.
enum class RecordError {
    setupFailed,           // a device, an output or the input tap could not be made
    deviceAccessDenied,    // the device exists but cannot be opened
    invalidDevice,         // the device is gone or unusable
    configurationFailed,   // the device refused the format the recording needs
    writingFailed,         // the writer could not be made or refused the samples
    synchronizationFailed, // the source never delivered its first sample
};

inline constexpr const char* recordErrorDomain = "RecordError";

// An Error of the kind; the message defaults to the kind's name.
Error recordError(RecordError kind, const QString& message = {});
// The kind of an error made by recordError(); none for other errors.
std::optional<RecordError> recordErrorKind(const Error& error);

// The state of one source in the start protocol:
// notStarted → preparing (started) → ready (first sample) → recording (its writer session
// started), or error with the failure at any point.
struct SourceState {
    enum class Kind { error, notStarted, preparing, ready, recording };

    Kind kind = Kind::notStarted;
    std::optional<Error> failure; // only for Kind::error

    static SourceState error(Error failure) { return {Kind::error, std::move(failure)}; }
    static SourceState notStarted() { return {Kind::notStarted, std::nullopt}; }
    static SourceState preparing() { return {Kind::preparing, std::nullopt}; }
    static SourceState ready() { return {Kind::ready, std::nullopt}; }
    static SourceState recording() { return {Kind::recording, std::nullopt}; }

    bool is(Kind other) const { return kind == other; }

    friend bool operator==(const SourceState& a, const SourceState& b) { return a.kind == b.kind; }
};

// What became of one part of a finished recording (the input events are the `mouse` part): kept
// when its file holds something to edit, else lost, with what really happened to it: its own
// failure (a full disk, a device removed), the failure that stopped the recording before the part
// delivered anything, or, for a recording the user stopped, the writer's nothingWritten (nothing
// arrived before the stop).
struct RecordedPart {
    RecordingSource source = RecordingSource::screen;
    bool kept = false;
    std::optional<Error> cause; // of a lost part
};

} // namespace qv
