#include "recording/capture_configuration.h"
#include "recording/pause_timeline.h"
#include "recording/recording_pause_state.h"
#include "recording/recording_source.h"
#include "recording/recording_state_manager.h"
#include "recording/sc_context.h"
#include "recording/screen_frame_converter.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace qv::test {
namespace {

constexpr qint64 ms = 1'000'000;
constexpr qint64 s = 1'000'000'000;

using Interval = PauseTimeline::Interval;

PauseTimeline timelineWith(const QList<Interval>& pauses, std::optional<qint64> openPause = std::nullopt) {
    PauseTimeline timeline;
    for (const Interval& pause : pauses) {
        timeline.pause(pause.start);
        timeline.resume(pause.end);
    }
    if (openPause)
        timeline.pause(*openPause);
    return timeline;
}

// ---- Pause arithmetic ----

struct MapCase {
    const char* name;
    QList<Interval> pauses;
    std::optional<qint64> openPause;
    qint64 capture;
    std::optional<qint64> expected;
};

TEST(PauseTimelineTest, MapsCaptureTimesOntoTheRecordingTimeLine) {
    const MapCase cases[] = {
        {"no pause", {}, {}, 5 * s, 5 * s},
        {"before the pause", {{2 * s, 3 * s}}, {}, 1 * s, 1 * s},
        {"at the pause's start: dropped", {{2 * s, 3 * s}}, {}, 2 * s, std::nullopt},
        {"inside the pause: dropped", {{2 * s, 3 * s}}, {}, 2500 * ms, std::nullopt},
        {"at the resume: where the pause began", {{2 * s, 3 * s}}, {}, 3 * s, 2 * s},
        {"after the resume: shifted by the pause", {{2 * s, 3 * s}}, {}, 4 * s, 3 * s},
        {"two pauses accumulate", {{2 * s, 7 * s}, {10 * s, 13 * s}}, {}, 14 * s, 6 * s},
        {"between two pauses", {{2 * s, 7 * s}, {10 * s, 13 * s}}, {}, 8 * s, 3 * s},
        {"a running pause drops what follows", {{2 * s, 3 * s}}, 5 * s, 6 * s, std::nullopt},
        {"before a running pause", {{2 * s, 3 * s}}, 5 * s, 4 * s, 3 * s},
    };
    for (const MapCase& test : cases) {
        const PauseTimeline timeline = timelineWith(test.pauses, test.openPause);
        EXPECT_EQ(timeline.map(test.capture), test.expected) << test.name;
    }
}

TEST(PauseTimelineTest, KeepsPausesInOrderAndIgnoresRepeatedRequests) {
    PauseTimeline timeline;
    timeline.resume(1 * s); // not paused: nothing
    timeline.pause(2 * s);
    timeline.pause(2500 * ms); // already paused: the first start stays
    timeline.resume(3 * s);
    timeline.pause(2800 * ms); // earlier than the last resume: ignored
    EXPECT_FALSE(timeline.isPaused());
    EXPECT_EQ(timeline.pauses(), (QList<Interval>{{2 * s, 3 * s}}));
    EXPECT_EQ(timeline.offsetAt(2999 * ms), 0);
    EXPECT_EQ(timeline.offsetAt(3 * s), 1 * s);
    timeline.pause(4 * s);
    EXPECT_EQ(timeline.pausedTotal(6 * s), 3 * s);
}

struct AudioCase {
    const char* name;
    QList<Interval> pauses;
    std::optional<qint64> openPause;
    qint64 start;
    qint64 frames;
    QList<PauseTimeline::AudioPiece> expected;
};

TEST(PauseTimelineTest, CutsAudioBuffersAtThePausesToTheSample) {
    // 48 kHz: one frame lasts 20833 ns; 960 frames are 20 ms.
    const AudioCase cases[] = {
        {"no pause", {}, {}, 1 * s, 960, {{0, 960, 1 * s}}},
        {"wholly paused", {{1 * s, 2 * s}}, {}, 1 * s, 960, {}},
        {"ends in a pause", {{1010 * ms, 2 * s}}, {}, 1 * s, 960, {{0, 480, 1 * s}}},
        {"starts in a pause", {{0, 1010 * ms}}, {}, 1 * s, 960, {{480, 480, 0}}},
        {"spans a whole pause", {{1005 * ms, 1010 * ms}}, {}, 1 * s, 960, {{0, 240, 1 * s}, {480, 480, 1005 * ms}}},
        {"runs into a running pause", {}, 1010 * ms, 1 * s, 960, {{0, 480, 1 * s}}},
        {"inside a running pause", {{1 * s, 2 * s}}, 3 * s, 3600 * s, 960, {}},
        {"a long buffer a day into a running pause", {}, 0, 86400 * s, 192000, {}},
    };
    for (const AudioCase& test : cases) {
        const PauseTimeline timeline = timelineWith(test.pauses, test.openPause);
        EXPECT_EQ(timeline.mapAudio(test.start, test.frames, 48000), test.expected) << test.name;
    }
}

// ---- Start protocol ----

class StateManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        states.setClock([this] { return now; });
    }

    RecordingStateManager states;
    qint64 now = 100 * s;
};

TEST_F(StateManagerTest, KeepsWritingWhenAnotherSourceStops) {
    states.setState(SourceState::preparing(), RecordingSource::screen);
    states.setState(SourceState::preparing(), RecordingSource::microphone);
    states.admit(RecordingSource::microphone, 1 * s);
    ASSERT_EQ(states.admit(RecordingSource::screen, 1 * s).action, SampleAdmission::Action::startSession);
    states.setState(SourceState::preparing(), RecordingSource::microphone); // restarted, nothing delivered yet
    EXPECT_EQ(states.admit(RecordingSource::screen, 2 * s).action, SampleAdmission::Action::write);
    states.setState(SourceState::notStarted(), RecordingSource::microphone);
    EXPECT_EQ(states.admit(RecordingSource::screen, 3 * s).action, SampleAdmission::Action::write);
}

TEST_F(StateManagerTest, LeavesAFailedSourceOutInsteadOfBlockingTheOthers) {
    states.setState(SourceState::preparing(), RecordingSource::screen);
    states.setState(SourceState::error(recordError(RecordError::setupFailed)), RecordingSource::camera);
    EXPECT_EQ(states.admit(RecordingSource::screen, 1 * s).action, SampleAdmission::Action::startSession);
    EXPECT_EQ(states.admit(RecordingSource::camera, 1 * s).action, SampleAdmission::Action::drop);
    states.reset();
    states.setState(SourceState::error(recordError(RecordError::setupFailed)), RecordingSource::screen);
    EXPECT_EQ(states.admit(RecordingSource::screen, 1 * s).action, SampleAdmission::Action::drop) << "nothing to record";
    EXPECT_FALSE(states.startTime());
}

// The screen's first frame starts the recording at once: what the user does right after the
// start request is in the files even when an audio source delivers late or never.
TEST_F(StateManagerTest, StartsAtTheScreensFirstFrameAndLetsTheOtherSourcesJoinThere) {
    using Action = SampleAdmission::Action;
    for (RecordingSource source : {RecordingSource::screen, RecordingSource::systemAudio, RecordingSource::microphone})
        states.setState(SourceState::preparing(), source);
    struct Step {
        RecordingSource source;
        qint64 time;
        Action action;
    };
    const Step steps[] = {
        {RecordingSource::systemAudio, 1000 * ms, Action::drop},         // ready, but no start yet
        {RecordingSource::systemAudio, 1005 * ms, Action::drop},         // still waits for the screen
        {RecordingSource::screen, 1010 * ms, Action::startSession},      // fixes the start; the microphone is silent
        {RecordingSource::screen, 1027 * ms, Action::write},
        {RecordingSource::systemAudio, 1020 * ms, Action::startSession}, // joins at the start
        {RecordingSource::systemAudio, 1040 * ms, Action::write},
        {RecordingSource::microphone, 1400 * ms, Action::startSession},  // late, joins at the start too
        {RecordingSource::microphone, 1410 * ms, Action::write},
    };
    for (const Step& step : steps) {
        if (step.source == RecordingSource::microphone && step.action == Action::startSession) {
            EXPECT_EQ(states.preparingSources(), QList<RecordingSource>{RecordingSource::microphone});
        }
        const SampleAdmission admission = states.admit(step.source, step.time);
        EXPECT_EQ(admission.action, step.action) << recordingSourceName(step.source).toStdString() << " at " << step.time;
        if (admission.action != Action::drop) {
            EXPECT_EQ(admission.origin, 1010 * ms);
        }
    }
    EXPECT_EQ(states.recordingTime(), 1010 * ms);
    EXPECT_EQ(states.startTime(), 1010 * ms) << "the elapsed time counts from the files' first frame";
    EXPECT_EQ(states.state(RecordingSource::microphone)->kind, SourceState::Kind::recording);
    EXPECT_EQ(states.admit(RecordingSource::camera, 2 * s).action, Action::drop) << "a source without a state takes no part";
    states.reset();
    EXPECT_FALSE(states.recordingTime());
    EXPECT_FALSE(states.startTime());
    EXPECT_FALSE(states.state(RecordingSource::screen));
}

TEST_F(StateManagerTest, ShowsTheElapsedTimeFrozenWhilePausedAndOneSecondOnAfterAResume) {
    RecordingPauseState& pause = RecordingPauseState::shared();
    EXPECT_EQ(states.recordingDurationText(), QStringLiteral("00:00:00")) << "before the screen's first frame";
    states.setState(SourceState::preparing(), RecordingSource::screen);
    states.admit(RecordingSource::screen, now);
    now += 75 * s;
    EXPECT_EQ(states.recordingDurationText(), QStringLiteral("00:01:15"));
    pause.setPaused(true);
    ASSERT_TRUE(waitUntil([&] { return pause.isPaused(); }));
    now += 10 * s;
    EXPECT_EQ(states.recordingDurationText(), QStringLiteral("00:01:15"));
    // The engine's resume: the clock goes on from the frozen value plus one second.
    pause.setPaused(false);
    ASSERT_TRUE(waitUntil([&] { return !pause.isPaused(); }));
    states.setStartTime(now - 1 * s - qint64(SCContext::lastElapsedSeconds() * 1e9));
    EXPECT_EQ(states.recordingDurationText(), QStringLiteral("00:01:16"));
}

TEST(ElapsedTimeTextTest, FormatsHoursMinutesAndSeconds) {
    const std::pair<double, const char*> cases[] = {
        {0, "00:00:00"}, {59.99, "00:00:59"}, {61, "00:01:01"}, {3600, "01:00:00"}, {90061, "25:01:01"}, {-3, "00:00:00"}};
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(formatElapsedTime(seconds), QString::fromLatin1(text)) << seconds;
}

TEST(RecordingValuesTest, FixedLengthArrayKeepsTheNewestElements) {
    FixedLengthArray<int> array(20);
    for (int value = 1; value <= 25; ++value)
        array.append(value);
    ASSERT_EQ(array.array().size(), 20);
    EXPECT_EQ(array.array().first(), 6);
    EXPECT_EQ(array.array().last(), 25);
}

TEST(RecordingValuesTest, RecordErrorsTravelAsErrors) {
    const Error error = recordError(RecordError::writingFailed);
    EXPECT_EQ(error.domain, QStringLiteral("RecordError"));
    EXPECT_EQ(error.message, QStringLiteral("writingFailed"));
    EXPECT_EQ(recordErrorKind(error), RecordError::writingFailed);
    EXPECT_FALSE(recordErrorKind(Error{QStringLiteral("Media"), 5, QString()}));
}

// ---- Frames waiting for the encoder ----

// A captured frame of one colour (B, G, R, padding) with padded rows, as the capture hands it.
struct CapturedFrame {
    QSize size;
    std::vector<uchar> pixels;

    CapturedFrame(QSize frameSize, std::array<uchar, 4> colour) : size(frameSize) {
        pixels.resize(size_t(stride()) * size_t(size.height()), 0xee);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                std::copy(colour.begin(), colour.end(), pixels.begin() + ptrdiff_t(y) * stride() + x * 4);
    }
    int stride() const { return size.width() * 4 + 12; }
    ScreenFrame frame(qint64 timestamp) const {
        ScreenFrame frame;
        frame.timestamp = timestamp;
        frame.duration = 16'666'667;
        frame.size = size;
        frame.bytesPerLine = stride();
        frame.pixels = pixels.data();
        return frame;
    }
};

TEST(ScreenFrameConverterTest, QueuesTheEncodersPlanesAndLosesTicksOnlyWhileEveryBufferIsHeld) {
    // An odd size: the chroma planes round up.
    const QSize size(65, 33);
    const CapturedFrame red(size, {0, 0, 255, 0});
    const CapturedFrame white(size, {255, 255, 255, 0});
    auto converter = std::make_unique<ScreenFrameConverter>(size, 2, std::chrono::milliseconds(0));

    Yuv420ScreenFramePtr first = converter->convert(red.frame(100));
    ASSERT_TRUE(first);
    const VideoFrameView view = first->view(7);
    EXPECT_EQ(view.format, VideoPixelFormat::i420);
    EXPECT_EQ(view.yuvMatrix, YuvMatrix::bt709);
    EXPECT_EQ(QSize(view.width, view.height), size);
    EXPECT_EQ(view.timeNs, 7);
    EXPECT_EQ(first->timestamp, 100);
    EXPECT_EQ(first->duration, 16'666'667);
    // Pure red in BT.709 limited range: Y 63, Cb 102, Cr 240; every sample, the last ones too.
    const auto sample = [](const Yuv420ScreenFramePtr& frame, int plane, int x, int y) {
        return int(frame->planes[size_t(plane)][ptrdiff_t(y) * frame->strides[size_t(plane)] + x]);
    };
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{64, 32}, std::pair{31, 17}})
        EXPECT_EQ(sample(first, 0, x, y), 63) << x << "," << y;
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{32, 16}}) {
        EXPECT_NEAR(sample(first, 1, x, y), 102, 1);
        EXPECT_NEAR(sample(first, 2, x, y), 240, 1);
    }

    // An idle tick takes no buffer.
    const Yuv420ScreenFramePtr idle = converter->convert(ScreenFrame{200, 16'666'667, 1, ScreenFrameStatus::idle, size, 0, nullptr});
    ASSERT_TRUE(idle);
    EXPECT_EQ(idle->status, ScreenFrameStatus::idle);
    EXPECT_EQ(idle->planes[0], nullptr);

    Yuv420ScreenFramePtr second = converter->convert(white.frame(300));
    ASSERT_TRUE(second);
    EXPECT_EQ(sample(second, 0, 10, 10), 235);
    EXPECT_EQ(converter->convert(white.frame(400)), nullptr) << "every buffer held: the tick is lost";
    EXPECT_EQ(converter->droppedFrames(), 1u);
    EXPECT_EQ(sample(first, 0, 10, 10), 63) << "a held frame is never written over";

    const uint8_t* secondLuma = second->planes[0];
    second.reset();
    const Yuv420ScreenFramePtr fourth = converter->convert(white.frame(500));
    ASSERT_TRUE(fourth);
    EXPECT_EQ(fourth->planes[0], secondLuma) << "a released buffer is used again";
    EXPECT_EQ(converter->droppedFrames(), 1u);

    // A capture that waits gets the buffer an encoder gives back meanwhile: the tick is late, not lost.
    ScreenFrameConverter waiting(size, 2, std::chrono::seconds(10));
    Yuv420ScreenFramePtr held = waiting.convert(red.frame(100));
    const Yuv420ScreenFramePtr kept = waiting.convert(red.frame(200));
    std::thread encoder([&held] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        held.reset();
    });
    const Yuv420ScreenFramePtr late = waiting.convert(white.frame(300));
    encoder.join();
    ASSERT_TRUE(late);
    EXPECT_EQ(sample(late, 0, 0, 0), 235);
    EXPECT_EQ(waiting.droppedFrames(), 0u);

    converter.reset();
    EXPECT_EQ(sample(first, 0, 64, 32), 63) << "frames outlive the converter";
    EXPECT_EQ(sample(fourth, 0, 64, 32), 235);
}

// While the encoder keeps up, the recording holds its last picture and the frame being made: the
// pool's later buffers stay untouched, and so out of the recording's memory.
TEST(ScreenFrameConverterTest, UsesItsLaterBuffersOnlyWhileTheEncoderFallsBehind) {
    const QSize size(64, 32);
    const CapturedFrame white(size, {255, 255, 255, 0});
    ScreenFrameConverter converter(size, 4, std::chrono::milliseconds(0));
    std::set<const uint8_t*> used;
    Yuv420ScreenFramePtr last;
    for (int tick = 0; tick < 50; ++tick) {
        Yuv420ScreenFramePtr next = converter.convert(white.frame(tick));
        ASSERT_TRUE(next);
        used.insert(next->planes[0]);
        last = std::move(next); // the encoder is done with the one before
    }
    EXPECT_EQ(used.size(), 2u);

    // Behind for a moment: three frames wait beside the last picture, and every buffer is used.
    std::vector<Yuv420ScreenFramePtr> waiting{converter.convert(white.frame(50)), converter.convert(white.frame(51)),
                                              converter.convert(white.frame(52))};
    for (const Yuv420ScreenFramePtr& frame : waiting) {
        ASSERT_TRUE(frame);
        used.insert(frame->planes[0]);
    }
    EXPECT_EQ(used.size(), 4u);
    EXPECT_EQ(converter.droppedFrames(), 0u);
}

} // namespace
} // namespace qv::test
