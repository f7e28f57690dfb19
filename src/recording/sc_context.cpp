#include "recording/sc_context.h"

#include "base/logging.h"
#include "recording/recording_state_manager.h"

#include <mutex>

namespace qv {
namespace {

struct Slots {
    std::mutex mutex;
    std::shared_ptr<ScreenSource> stream;
    std::shared_ptr<AudioSource> systemAudioStream;
    std::shared_ptr<RecordedVideoTrack> screenTrack;
    std::shared_ptr<RecordedAudioTrack> systemAudioTrack;
    std::shared_ptr<RecordedAudioTrack> micTrack;
    std::shared_ptr<RecordedVideoTrack> cameraTrack;
    PauseTimeline pauses;
    double lastElapsedSeconds = 0;
    SCContext::FailureHandler failureHandler;
};

Slots& captureSlots() {
    static Slots* instance = new Slots;
    return *instance;
}

template <class T>
T read(T Slots::*member) {
    Slots& context = captureSlots();
    std::lock_guard lock(context.mutex);
    return context.*member;
}

template <class T>
void write(T Slots::*member, T value) {
    Slots& context = captureSlots();
    {
        std::lock_guard lock(context.mutex);
        std::swap(context.*member, value);
    }
    // The previous value goes here, outside the lock: a track's writer may take a while to close.
}

void report(SCContext::Failure failure, RecordingSource source, const Error& error) {
    const SCContext::FailureHandler handler = read(&Slots::failureHandler);
    if (handler)
        handler(failure, source, error);
    else
        QV_LOG_ERROR("Recording failure of the {} source with no engine to tell: {}", recordingSourceName(source), error.message);
}

} // namespace

std::shared_ptr<ScreenSource> SCContext::stream() { return read(&Slots::stream); }
void SCContext::setStream(std::shared_ptr<ScreenSource> stream) { write(&Slots::stream, std::move(stream)); }
std::shared_ptr<AudioSource> SCContext::systemAudioStream() { return read(&Slots::systemAudioStream); }
void SCContext::setSystemAudioStream(std::shared_ptr<AudioSource> stream) { write(&Slots::systemAudioStream, std::move(stream)); }

std::shared_ptr<RecordedVideoTrack> SCContext::screenTrack() { return read(&Slots::screenTrack); }
void SCContext::setScreenTrack(std::shared_ptr<RecordedVideoTrack> track) { write(&Slots::screenTrack, std::move(track)); }
std::shared_ptr<RecordedAudioTrack> SCContext::systemAudioTrack() { return read(&Slots::systemAudioTrack); }
void SCContext::setSystemAudioTrack(std::shared_ptr<RecordedAudioTrack> track) { write(&Slots::systemAudioTrack, std::move(track)); }
std::shared_ptr<RecordedAudioTrack> SCContext::micTrack() { return read(&Slots::micTrack); }
void SCContext::setMicTrack(std::shared_ptr<RecordedAudioTrack> track) { write(&Slots::micTrack, std::move(track)); }
std::shared_ptr<RecordedVideoTrack> SCContext::cameraTrack() { return read(&Slots::cameraTrack); }
void SCContext::setCameraTrack(std::shared_ptr<RecordedVideoTrack> track) { write(&Slots::cameraTrack, std::move(track)); }

void SCContext::pause(qint64 atNs) {
    Slots& context = captureSlots();
    std::lock_guard lock(context.mutex);
    context.pauses.pause(atNs);
}

void SCContext::resume(qint64 atNs) {
    Slots& context = captureSlots();
    std::lock_guard lock(context.mutex);
    context.pauses.resume(atNs);
}

void SCContext::resetPauses() { write(&Slots::pauses, PauseTimeline()); }
PauseTimeline SCContext::pauseTimeline() { return read(&Slots::pauses); }

std::optional<qint64> SCContext::timelineTime(qint64 captureNs) {
    Slots& context = captureSlots();
    std::lock_guard lock(context.mutex);
    return context.pauses.map(captureNs);
}

std::optional<double> SCContext::recordingSeconds(qint64 captureNs) {
    const std::optional<qint64> start = RecordingStateManager::shared().recordingTime();
    if (!start || captureNs < *start)
        return std::nullopt;
    const PauseTimeline pauses = pauseTimeline();
    const std::optional<qint64> time = pauses.map(captureNs);
    if (!time)
        return std::nullopt;
    return double(*time - pauses.map(*start).value_or(*start)) / 1e9;
}

double SCContext::lastElapsedSeconds() { return read(&Slots::lastElapsedSeconds); }
void SCContext::setLastElapsedSeconds(double seconds) { write(&Slots::lastElapsedSeconds, seconds); }

void SCContext::setFailureHandler(FailureHandler handler) { write(&Slots::failureHandler, std::move(handler)); }

void SCContext::reportWriterFailure(RecordingSource source, const Error& error) {
    report(Failure::writer, source, error);
}

void SCContext::reportSourceFailure(RecordingSource source, const Error& error) {
    report(Failure::source, source, error);
}

Expected<QList<PlatformDisplay>> SCContext::displays(const QString& xDisplay) {
    Expected<QList<PlatformDisplay>> displays = X11DisplayList::displays(xDisplay);
    if (!displays) {
        Error failure = displays.error();
        failure.message = QStringLiteral("Failed to get shareable content: ") + failure.message;
        return failure;
    }
    if (displays->isEmpty())
        return Error{QStringLiteral("SCContext"), 1, QStringLiteral("No available displays found")};
    return displays;
}

std::optional<PlatformDisplay> SCContext::display(const QList<PlatformDisplay>& displays,
                                                  const std::optional<QString>& displayId) {
    if (!displayId)
        return displays.first();
    for (const PlatformDisplay& display : displays) {
        if (display.id == *displayId)
            return display;
    }
    QV_LOG_ERROR("Specified display not found");
    return std::nullopt;
}

} // namespace qv
