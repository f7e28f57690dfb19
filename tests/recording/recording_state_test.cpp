#include "recording/capture_configuration.h"
#include "recording/pause_timeline.h"
#include "recording/recording_pause_state.h"
#include "recording/recording_source.h"
#include "recording/recording_state_manager.h"
#include "recording/sc_context.h"
#include "recording/screen_frame_backlog.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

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

TEST_F(StateManagerTest, IsReadyOnlyWhenEverySourceTakingPartIsReady) {
    EXPECT_FALSE(states.allSourcesReady()) << "no source";
    states.setState(SourceState::ready(), RecordingSource::screen);
    states.setState(SourceState::preparing(), RecordingSource::systemAudio);
    EXPECT_FALSE(states.allSourcesReady());
    EXPECT_EQ(states.startTime(), 100 * s) << "a ready source starts the clock even when the answer is no";
    states.setState(SourceState::recording(), RecordingSource::systemAudio);
    EXPECT_TRUE(states.allSourcesReady());
    states.setState(SourceState::notStarted(), RecordingSource::mouse);
    EXPECT_TRUE(states.allSourcesReady()) << "a stopped source holds nobody back";
    states.setState(SourceState::preparing(), RecordingSource::microphone);
    EXPECT_FALSE(states.allSourcesReady());
    states.stopWaitingFor(RecordingSource::microphone);
    EXPECT_TRUE(states.allSourcesReady()) << "a silent source the engine stopped waiting for";
}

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
    states.setState(SourceState::ready(), RecordingSource::screen);
    states.setState(SourceState::error(recordError(RecordError::setupFailed)), RecordingSource::camera);
    EXPECT_TRUE(states.allSourcesReady());
    states.setState(SourceState::error(recordError(RecordError::setupFailed)), RecordingSource::screen);
    EXPECT_FALSE(states.allSourcesReady()) << "nothing left to record";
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
        if (step.source == RecordingSource::microphone && step.action == Action::startSession)
            EXPECT_EQ(states.preparingSources(), QList<RecordingSource>{RecordingSource::microphone});
        const SampleAdmission admission = states.admit(step.source, step.time);
        EXPECT_EQ(admission.action, step.action) << recordingSourceName(step.source).toStdString() << " at " << step.time;
        if (admission.action != Action::drop) {
            EXPECT_EQ(admission.origin, 1010 * ms);
        }
    }
    EXPECT_EQ(states.recordingTime(), 1010 * ms);
    EXPECT_EQ(states.startTime(), 1010 * ms) << "the elapsed time counts from the files' first frame";
    EXPECT_EQ(states.latestFirstFrameTime(), 1400 * ms);
    EXPECT_EQ(states.state(RecordingSource::microphone)->kind, SourceState::Kind::recording);
    EXPECT_EQ(states.admit(RecordingSource::camera, 2 * s).action, Action::drop) << "a source without a state takes no part";
    states.reset();
    EXPECT_FALSE(states.recordingTime());
    EXPECT_FALSE(states.startTime());
    EXPECT_FALSE(states.state(RecordingSource::screen));
    EXPECT_FALSE(states.latestFirstFrameTime());
}

TEST_F(StateManagerTest, ShowsTheElapsedTimeFrozenWhilePausedAndOneSecondOnAfterAResume) {
    RecordingPauseState& pause = RecordingPauseState::shared();
    EXPECT_EQ(states.recordingDurationText(), QStringLiteral("00:00:00")) << "before any source is ready";
    states.setState(SourceState::ready(), RecordingSource::screen);
    states.allSourcesReady();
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

TEST(ScreenFrameBacklogTest, CopiesFramesOutOfThePoolOnlyWhileTheEncoderIsBehind) {
    std::vector<uchar> pool(64 * 4 * 32, 7);
    auto frame = [&] {
        auto made = std::make_shared<ScreenFrame>();
        made->size = QSize(64, 32);
        made->bytesPerLine = 64 * 4;
        made->pixels = pool.data();
        return ScreenFramePtr(made);
    };
    const qint64 frameBytes = qint64(pool.size());
    // Copies start with two frames waiting; one buffer made ready, room for two copies.
    auto backlog = std::make_unique<ScreenFrameBacklog>(5, frameBytes, 1, 2 * frameBytes);
    backlog->prepareCopies();
    const ScreenFramePtr first = backlog->admit(frame());
    const ScreenFramePtr second = backlog->admit(frame());
    EXPECT_EQ(first->pixels, pool.data());
    EXPECT_EQ(second->pixels, pool.data());
    const ScreenFramePtr third = backlog->admit(frame());
    ScreenFramePtr fourth = backlog->admit(frame());
    const ScreenFramePtr fifth = backlog->admit(frame());
    EXPECT_NE(third->pixels, pool.data());
    EXPECT_EQ(third->pixels[100], 7);
    EXPECT_NE(fourth->pixels, pool.data());
    EXPECT_EQ(fifth->pixels, pool.data()) << "over the memory budget: the pool's own buffer";
    EXPECT_EQ(backlog->copiedFrames(), 2u);
    const uchar* fourthPixels = fourth->pixels;
    fourth.reset(); // a copy done with gives its memory back, and its buffer is used again
    const ScreenFramePtr sixth = backlog->admit(frame());
    EXPECT_EQ(sixth->pixels, fourthPixels);
    for (int handled = 0; handled < 6; ++handled)
        backlog->done();
    EXPECT_EQ(backlog->admit(frame())->pixels, pool.data()) << "caught up: no copies";
    backlog.reset();
    EXPECT_EQ(third->pixels[100], 7) << "a copy outlives the backlog";

    // Frames larger than the whole budget are never copied.
    ScreenFrameBacklog tooLarge(5, frameBytes, 4, frameBytes - 1);
    for (int waiting = 0; waiting < 4; ++waiting)
        EXPECT_EQ(tooLarge.admit(frame())->pixels, pool.data());
    EXPECT_EQ(tooLarge.copiedFrames(), 0u);
}

} // namespace
} // namespace qv::test
