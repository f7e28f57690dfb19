#include "recording/recorded_audio_track.h"
#include "recording/recorded_video_track.h"

#include "platform/media/media_fixtures.h"
#include "platform/media/audio_file_reader.h"
#include "platform/media/media_probe.h"
#include "platform/media/video_frame_reader.h"
#include "recording/capture_configuration.h"
#include "recording/sc_context.h"
#include "recording/support/media_analysis.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qv::test {
namespace {

constexpr qint64 ms = 1'000'000;

AudioBuffer toneBuffer(double frequency, qint64 start, int firstFrame) {
    AudioBuffer buffer;
    buffer.timestamp = start;
    buffer.sampleRate = 48000;
    buffer.channels = 2;
    buffer.samples = tone(frequency, 48000, 2, 960, firstFrame);
    return buffer;
}

class RecordedTrackTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        SCContext::resetPauses();
        SCContext::setFailureHandler([this](SCContext::Failure, RecordingSource source, const Error& error) {
            failures << recordingSourceName(source) + QStringLiteral(": ") + error.message;
        });
    }
    void TearDown() override {
        SCContext::resetPauses();
        SCContext::setFailureHandler({});
    }

    std::shared_ptr<MediaFileWriter> audioWriter(const QString& name) {
        auto writer = MediaFileWriter::create(recordingWriterSettings(folder.filePath(name), std::nullopt, recordedAudioSettings()));
        EXPECT_TRUE(writer.hasValue());
        return writer ? std::shared_ptr<MediaFileWriter>(std::move(*writer)) : nullptr;
    }

    QTemporaryDir folder;
    RecordingStateManager states;
    QStringList failures;
};

// Audio that starts before the screen, across a pause: the file begins at the screen's first
// frame (trimmed or padded to the sample) and leaves the pause out, so the tone that changes
// during the pause changes in the file exactly where the pause began.
TEST_F(RecordedTrackTest, AlignsAudioWithTheScreenAcrossAPause) {
    states.setState(SourceState::preparing(), RecordingSource::screen);
    states.setState(SourceState::preparing(), RecordingSource::systemAudio);
    const std::shared_ptr<MediaFileWriter> writer = audioWriter(QStringLiteral("system.m4a"));
    ASSERT_TRUE(writer);
    RecordedAudioTrack track(RecordingSource::systemAudio, writer, states);

    const qint64 screenStart = 1030 * ms; // in the middle of the buffer that starts at 1020 ms
    // Both in the middle of a buffer; each is asked for before that buffer arrives, as
    // captured audio always comes after its time.
    const qint64 pauseStart = 1510 * ms;
    const qint64 pauseEnd = 2490 * ms;
    bool sessionStarted = false;
    for (int index = 0; index < 100; ++index) { // 1.0 s to 3.0 s in 20 ms buffers
        const qint64 start = 1000 * ms + index * 20 * ms;
        // The screen's first frame, while the audio is under way, starts the recording; the
        // buffer that holds that moment comes after it.
        if (start == 1020 * ms) {
            ASSERT_EQ(states.admit(RecordingSource::screen, screenStart).action, SampleAdmission::Action::startSession);
        }
        if (start == pauseStart - 10 * ms)
            SCContext::pause(pauseStart);
        if (start == pauseEnd - 10 * ms)
            SCContext::resume(pauseEnd);
        const double frequency = start < 2 * 1000 * ms ? 440 : 1000;
        const SampleAdmission::Action action = track.append(toneBuffer(frequency, start, index * 960));
        sessionStarted = sessionStarted || action == SampleAdmission::Action::startSession;
    }
    ASSERT_TRUE(sessionStarted);
    ASSERT_TRUE(writer->finish());
    EXPECT_TRUE(failures.isEmpty());

    const QString path = folder.filePath(QStringLiteral("system.m4a"));
    const auto info = MediaProbe::probe(path);
    ASSERT_TRUE(info.hasValue());
    // 1.03 s to 3.0 s less the pause.
    EXPECT_NEAR(info->duration, 0.99, 0.03);
    const std::optional<double> change = toneChangeTime(path, 440, 1000);
    ASSERT_TRUE(change);
    EXPECT_NEAR(*change, double(pauseStart - screenStart) / 1e9, 0.01);
    EXPECT_LT(longestInnerSilence(path), 0.002);
}

// A source that joins after the start (its first buffer comes later) is padded with silence so
// its samples keep their place.
TEST_F(RecordedTrackTest, PadsALateSourceWithSilenceFromTheStart) {
    states.setState(SourceState::preparing(), RecordingSource::screen);
    states.setState(SourceState::preparing(), RecordingSource::microphone);
    ASSERT_EQ(states.admit(RecordingSource::screen, 1000 * ms).action, SampleAdmission::Action::startSession);
    const std::shared_ptr<MediaFileWriter> writer = audioWriter(QStringLiteral("mic.m4a"));
    RecordedAudioTrack track(RecordingSource::microphone, writer, states);
    for (int index = 0; index < 25; ++index)
        track.append(toneBuffer(1000, 1080 * ms + index * 20 * ms, index * 960));
    ASSERT_TRUE(writer->finish());
    const auto samples = AudioFileReader::decode(folder.filePath(QStringLiteral("mic.m4a")), 44100, 1);
    ASSERT_TRUE(samples.hasValue());
    EXPECT_LT(rms(*samples, 0.0, 0.07), 0.01);
    EXPECT_GT(rms(*samples, 0.09, 0.5), 0.2);
}

// The source is told stopped while the last of its buffers still wait on a busy sample queue:
// they were captured before the stop and go into the file.
TEST_F(RecordedTrackTest, KeepsTheBuffersCapturedBeforeItsSourceStopped) {
    states.setState(SourceState::preparing(), RecordingSource::screen);
    states.setState(SourceState::preparing(), RecordingSource::microphone);
    ASSERT_EQ(states.admit(RecordingSource::screen, 1000 * ms).action, SampleAdmission::Action::startSession);
    const std::shared_ptr<MediaFileWriter> writer = audioWriter(QStringLiteral("mic.m4a"));
    RecordedAudioTrack track(RecordingSource::microphone, writer, states);
    for (int index = 0; index < 50; ++index) { // 1.0 s to 2.0 s
        if (index == 20)
            states.setState(SourceState::notStarted(), RecordingSource::microphone);
        track.append(toneBuffer(1000, 1000 * ms + index * 20 * ms, index * 960));
    }
    ASSERT_TRUE(writer->finish());
    const auto info = MediaProbe::probe(folder.filePath(QStringLiteral("mic.m4a")));
    ASSERT_TRUE(info.hasValue());
    EXPECT_NEAR(info->duration, 1.0, 0.03);
}

// Screen frames keep their capture times on the recording's time line: the first frame after a
// resume follows the last one before the pause with no gap.
TEST_F(RecordedTrackTest, ShiftsVideoFramesBackByThePause) {
    states.setState(SourceState::preparing(), RecordingSource::screen);
    auto created = MediaFileWriter::create(recordingWriterSettings(
        folder.filePath(QStringLiteral("screen.mp4")), screenVideoSettings(QSize(320, 240), RecordingDefaults{30, 1.0, {}}),
        std::nullopt));
    ASSERT_TRUE(created.hasValue());
    const std::shared_ptr<MediaFileWriter> writer(std::move(*created));
    RecordedVideoTrack track(RecordingSource::screen, writer, states);
    const qint64 interval = 1'000'000'000 / 30;
    for (int index = 0; index < 90; ++index) { // 3 s at 30 frames per second
        const qint64 time = 5000 * ms + index * interval;
        if (index == 30)
            SCContext::pause(time - interval / 2);
        if (index == 60)
            SCContext::resume(time - interval / 2);
        const std::vector<uint8_t> pixels = patternFrame(320, 240, index);
        track.append(VideoFrameView::packed(pixels.data(), 320 * 4, 320, 240, VideoPixelFormat::bgra, time));
    }
    ASSERT_TRUE(writer->finish());
    auto reader = VideoFrameReader::open(folder.filePath(QStringLiteral("screen.mp4")));
    ASSERT_TRUE(reader.hasValue());
    std::vector<std::pair<int, double>> frames;
    while (true) {
        auto frame = (*reader)->readFrame();
        ASSERT_TRUE(frame.hasValue());
        if (!*frame)
            break;
        frames.emplace_back(patternIndex(**frame), (*frame)->timeSeconds());
    }
    ASSERT_EQ(frames.size(), 60u);
    EXPECT_EQ(frames[29].first, 29);
    EXPECT_EQ(frames[30].first, 60) << "the paused frames are gone";
    EXPECT_NEAR(frames[30].second - frames[29].second, 1.0 / 30, 0.002);
    EXPECT_NEAR(frames.back().second, 59.0 / 30, 0.002);
}

} // namespace
} // namespace qv::test
