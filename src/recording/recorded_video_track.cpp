#include "recording/recorded_video_track.h"

#include "base/logging.h"
#include "platform/media/media_types.h"
#include "recording/sc_context.h"

namespace qv {

RecordedVideoTrack::RecordedVideoTrack(RecordingSource source, std::shared_ptr<MediaFileWriter> writer,
                                       RecordingStateManager& states)
    : m_source(source), m_writer(std::move(writer)), m_states(states) {}

SampleAdmission::Action RecordedVideoTrack::append(const VideoFrameView& frame) {
    if (m_failed.load())
        return SampleAdmission::Action::drop;
    const std::optional<qint64> timelineTime = SCContext::timelineTime(frame.timeNs);
    if (!timelineTime)
        return SampleAdmission::Action::drop;
    const SampleAdmission admission = m_states.admit(m_source, frame.timeNs);
    if (admission.action == SampleAdmission::Action::drop)
        return admission.action;
    if (admission.action == SampleAdmission::Action::startSession)
        m_writer->startSession(SCContext::timelineTime(admission.origin).value_or(admission.origin));
    VideoFrameView shifted = frame;
    shifted.timeNs = *timelineTime;
    if (Status written = m_writer->writeVideoFrame(shifted); !written) {
        if (mediaErrorCode(written.error()) == MediaErrorCode::invalidArgument) {
            QV_LOG_WARNING("A {} frame was refused: {}", recordingSourceName(m_source), written.error().message);
        } else if (!m_failed.exchange(true)) {
            SCContext::reportWriterFailure(m_source, written.error());
        }
    }
    return admission.action;
}

} // namespace qv
