#include "recording/recorded_audio_track.h"

#include "platform/media/media_types.h"
#include "recording/sc_context.h"

#include <vector>

namespace qv {
namespace {

constexpr qint64 nanosecondsPerSecond = 1'000'000'000;
// The writer itself fills longer gaps with silence; shorter ones at the start are ours to fill.
constexpr qint64 longestLeadingSilenceNs = 250'000'000;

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
    const SampleAdmission admission = m_states.admit(m_source, firstCapture);
    if (admission.action == SampleAdmission::Action::drop)
        return admission.action;
    const qint64 origin = pauses.map(admission.origin).value_or(admission.origin);
    if (admission.action == SampleAdmission::Action::startSession)
        m_writer->startSession(origin);
    for (const PauseTimeline::AudioPiece& piece : pieces) {
        // Samples before the recording's start are not part of it.
        qint64 skipped = 0;
        if (piece.timelineTime < origin)
            skipped = ((origin - piece.timelineTime) * buffer.sampleRate + nanosecondsPerSecond - 1) / nanosecondsPerSecond;
        if (skipped >= piece.frameCount)
            continue;
        AudioBufferView view;
        view.format = AudioSampleFormat::float32;
        view.sampleRate = buffer.sampleRate;
        view.channels = buffer.channels;
        view.frameCount = piece.frameCount - skipped;
        view.data = buffer.samples.data() + (piece.firstFrame + skipped) * buffer.channels;
        view.timeNs = piece.timelineTime + skipped * nanosecondsPerSecond / buffer.sampleRate;
        if (!m_writtenUntil) {
            const qint64 lead = view.timeNs - origin;
            if (lead > 0 && lead <= longestLeadingSilenceNs) {
                const std::vector<float> silence(size_t(lead * buffer.sampleRate / nanosecondsPerSecond) * size_t(buffer.channels), 0.0f);
                AudioBufferView leading = view;
                leading.data = silence.data();
                leading.frameCount = qint64(silence.size()) / buffer.channels;
                leading.timeNs = origin;
                if (!write(leading))
                    return admission.action;
            }
        }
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
