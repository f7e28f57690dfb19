#include "recording/recorded_audio_track.h"

#include "base/monotonic_clock.h"
#include "platform/media/media_types.h"
#include "recording/sc_context.h"

#include <algorithm>
#include <vector>

namespace qv {
namespace {

// Time stamps may wander this much before the track corrects them.
constexpr qint64 toleranceNs = 1'000'000;
// The writer itself fills longer holes with silence.
constexpr qint64 longestSilenceNs = 250'000'000;

} // namespace

RecordedAudioTrack::RecordedAudioTrack(RecordingSource source, std::shared_ptr<MediaFileWriter> writer,
                                       RecordingStateManager& states)
    : m_source(source), m_writer(std::move(writer)), m_states(states) {}

SampleAdmission::Action RecordedAudioTrack::append(const AudioBuffer& buffer) {
    if (m_failed.load() || buffer.frameCount() == 0 || buffer.sampleRate <= 0)
        return SampleAdmission::Action::drop;
    const PauseTimeline pauses = SCContext::pauseTimeline();
    const QList<PauseTimeline::AudioPiece> pieces = pauses.mapAudio(buffer.timestamp, buffer.frameCount(), buffer.sampleRate);
    if (pieces.isEmpty())
        return SampleAdmission::Action::drop;
    const qint64 firstCapture = buffer.timestamp + pieces.first().firstFrame * nanosecondsPerSecond / buffer.sampleRate;
    // Once writing, the track takes every buffer it is given: those captured before the source
    // stopped may still wait on a busy sample queue when the source is told stopped.
    const SampleAdmission admission = m_sessionOrigin ? SampleAdmission{SampleAdmission::Action::write, *m_sessionOrigin}
                                                      : m_states.admit(m_source, firstCapture);
    if (admission.action == SampleAdmission::Action::drop)
        return admission.action;
    m_sessionOrigin = admission.origin;
    const qint64 origin = pauses.map(admission.origin).value_or(admission.origin);
    if (admission.action == SampleAdmission::Action::startSession)
        m_writer->startSession(origin);
    for (const PauseTimeline::AudioPiece& piece : pieces) {
        AudioBufferView view;
        view.format = AudioSampleFormat::float32;
        view.sampleRate = buffer.sampleRate;
        view.channels = buffer.channels;
        view.frameCount = piece.frameCount;
        view.data = buffer.samples.data() + piece.firstFrame * buffer.channels;
        view.timeNs = piece.timelineTime;
        // Each sample goes where its time stamp puts it: what overlaps the written audio (or
        // comes before the recording's start) is cut, a short hole is filled with silence.
        const qint64 expected = m_writtenUntil.value_or(origin);
        const qint64 gap = view.timeNs - expected;
        if (gap < -toleranceNs) {
            const qint64 skipped = std::min(view.frameCount, (-gap * buffer.sampleRate + nanosecondsPerSecond - 1) / nanosecondsPerSecond);
            view.frameCount -= skipped;
            view.data = static_cast<const float*>(view.data) + skipped * buffer.channels;
            view.timeNs += skipped * nanosecondsPerSecond / buffer.sampleRate;
        } else if (gap > toleranceNs && gap <= longestSilenceNs) {
            const std::vector<float> silence(size_t(gap * buffer.sampleRate / nanosecondsPerSecond) * size_t(buffer.channels), 0.0f);
            AudioBufferView filler = view;
            filler.data = silence.data();
            filler.frameCount = qint64(silence.size()) / buffer.channels;
            filler.timeNs = expected;
            if (!write(filler))
                return admission.action;
        }
        if (view.frameCount <= 0)
            continue;
        if (!write(view))
            return admission.action;
        m_writtenUntil = view.timeNs + view.frameCount * nanosecondsPerSecond / buffer.sampleRate;
    }
    return admission.action;
}

bool RecordedAudioTrack::write(const AudioBufferView& view) {
    if (view.frameCount <= 0)
        return true;
    if (Status written = m_writer->writeAudio(view); !written) {
        if (!m_failed.exchange(true))
            SCContext::reportWriterFailure(m_source, written.error());
        return false;
    }
    return true;
}

} // namespace qv
