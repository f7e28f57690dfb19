#pragma once

#include "platform/media/media_file_writer.h"
#include "recording/recording_source.h"
#include "recording/recording_state_manager.h"

#include <atomic>
#include <memory>

namespace qv {

// The written video file of one source (screen or camera) during a recording: the pause cut,
// the start protocol and the writer in one place. Call append() from the source's one delivery
// thread; the engine finishes the writer after the source has stopped.
class RecordedVideoTrack {
public:
    RecordedVideoTrack(RecordingSource source, std::shared_ptr<MediaFileWriter> writer,
                       RecordingStateManager& states = RecordingStateManager::shared());

    RecordingSource source() const { return m_source; }
    const std::shared_ptr<MediaFileWriter>& writer() const { return m_writer; }

    // One frame whose timeNs is its capture time (CLOCK_MONOTONIC ns). A frame captured while
    // paused is dropped; otherwise the start protocol decides, and a written frame is stamped
    // with its time on the recording's time line. A writer failure (disk full, encoder error)
    // goes to SCContext::reportWriterFailure() once and the track takes no more frames.
    // Returns what the start protocol decided for the frame.
    SampleAdmission::Action append(const VideoFrameView& frame);

private:
    const RecordingSource m_source;
    const std::shared_ptr<MediaFileWriter> m_writer;
    RecordingStateManager& m_states;
    std::atomic<bool> m_failed{false};
};

} // namespace qv
