#pragma once

#include "platform/audio/audio_source.h"
#include "platform/media/media_file_writer.h"
#include "recording/recording_source.h"
#include "recording/recording_state_manager.h"

#include <atomic>
#include <memory>
#include <optional>

namespace qv {

// The written audio file of one source (system audio or microphone) during a recording. Audio
// is cut exactly at the pauses and at the recording's start, so its time line is the screen
// video's: a sample captured at time t is at the same place in the audio file as the frame
// captured at t in the video. When the source joins after the start, silence fills the time
// before its first sample. Call append() from the source's one delivery thread; the engine
// finishes the writer after the source has stopped and its last buffers were appended.
class RecordedAudioTrack {
public:
    RecordedAudioTrack(RecordingSource source, std::shared_ptr<MediaFileWriter> writer,
                       RecordingStateManager& states = RecordingStateManager::shared());

    RecordingSource source() const { return m_source; }
    const std::shared_ptr<MediaFileWriter>& writer() const { return m_writer; }

    // One captured buffer (timestamp = capture time of its first frame). Returns what the
    // start protocol decided; a writer failure goes to SCContext::reportWriterFailure() once.
    SampleAdmission::Action append(const AudioBuffer& buffer);

private:
    bool write(const AudioBufferView& view);

    const RecordingSource m_source;
    const std::shared_ptr<MediaFileWriter> m_writer;
    RecordingStateManager& m_states;
    std::atomic<bool> m_failed{false};
    std::optional<qint64> m_sessionOrigin; // the recording's start, once writing
    std::optional<qint64> m_writtenUntil;  // time-line end of what was written
};

} // namespace qv
