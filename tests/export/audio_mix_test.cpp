// The per-segment audio plan and the reader that plays it.

#include "export/audio_mix_plan.h"
#include "export/export_fixture.h"
#include "export/export_frame_plan.h"
#include "export/mixed_audio_reader.h"
#include "export/preview_audio_mix_player.h"
#include "platform/media/audio_file_reader.h"
#include "project/log_capture.h"
#include "project/project_manager.h"
#include "project/video_config.h"
#include "scene/scene3d.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace qv {
namespace {

TimelineGroup segment(double start, double end, double originalStart, double originalEnd, float speed = 1,
                      float microphoneVolume = 1, float systemVolume = 1, bool skipped = false) {
    TimelineGroup group;
    group.startTime = start;
    group.endTime = end;
    group.originalStartTime = originalStart;
    group.originalEndTime = originalEnd;
    group.speed = speed;
    group.microphoneVolume = microphoneVolume;
    group.systemVolume = systemVolume;
    group.isSkipped = skipped;
    return group;
}

// Two empty files that stand for the recordings: the plan only asks whether they exist.
struct PlanFiles {
    PlanFiles() {
        const QDir dir(test::testHome());
        microphone = dir.filePath(QStringLiteral("plan-mic.m4a"));
        system = dir.filePath(QStringLiteral("plan-system.m4a"));
        for (const QString& path : {microphone, system}) {
            QFile file(path);
            file.open(QIODevice::WriteOnly);
        }
    }
    QString microphone;
    QString system;
};

TEST(AudioMixPlan, PlacesEverySegmentThatPlays) {
    const PlanFiles files;
    // A [0, 3]; B [3, 5] skipped; C [5, 7] is recording [10, 14] at 2×, half microphone volume.
    const QList<TimelineGroup> timeline{segment(0, 3, 0, 3, 1, 1, 0.8f), segment(3, 5, 3, 5, 1, 1, 1, true),
                                        segment(5, 7, 10, 14, 2, 0.5f, 0.25f)};
    struct Case {
        const char* name;
        AudioMixInputs inputs;
        SkippedSegmentPlacement placement;
        QList<AudioTrackPlan> tracks;
        double duration;
    };
    const QList<AudioClip> exportMicrophone{{0, 3, 0, 1, 1}, {10, 4, 3, 2, 0.5f}};
    const QList<AudioClip> exportSystem{{0, 3, 0, 1, 0.8f}, {10, 4, 3, 2, 0.25f}};
    const QList<AudioClip> previewMicrophone{{0, 3, 0, 1, 1}, {10, 4, 5, 2, 0.5f}};
    const Case cases[] = {
        {"export: after the skipped segment everything moves 2 s earlier",
         {files.microphone, false, files.system, false}, SkippedSegmentPlacement::closeGaps,
         {{AudioSource::microphone, files.microphone, exportMicrophone}, {AudioSource::systemAudio, files.system, exportSystem}},
         5},
        {"the editor's timeline keeps every segment at its start",
         {files.microphone, false, QString(), false}, SkippedSegmentPlacement::timelineTimes,
         {{AudioSource::microphone, files.microphone, previewMicrophone}}, 7},
        {"a muted source is left out", {files.microphone, true, files.system, false}, SkippedSegmentPlacement::closeGaps,
         {{AudioSource::systemAudio, files.system, exportSystem}}, 5},
        {"a missing file is left out",
         {files.microphone, false, QDir(test::testHome()).filePath(QStringLiteral("absent.m4a")), false},
         SkippedSegmentPlacement::closeGaps, {{AudioSource::microphone, files.microphone, exportMicrophone}}, 5},
        {"nothing to play", {files.microphone, true, files.system, true}, SkippedSegmentPlacement::closeGaps, {}, 0},
    };
    for (const Case& c : cases) {
        const AudioMixPlan plan = AudioMixPlan::make(timeline, c.inputs, c.placement);
        EXPECT_EQ(plan.tracks, c.tracks) << c.name;
        EXPECT_DOUBLE_EQ(plan.duration(), c.duration) << c.name;
        EXPECT_EQ(plan.isEmpty(), c.tracks.isEmpty()) << c.name;
    }

    // Only skipped segments, or no segments: nothing to play.
    const AudioMixInputs both{files.microphone, false, files.system, false};
    EXPECT_TRUE(AudioMixPlan::make({segment(0, 3, 0, 3, 1, 1, 1, true)}, both, SkippedSegmentPlacement::closeGaps).isEmpty());
    EXPECT_TRUE(AudioMixPlan::make({}, both, SkippedSegmentPlacement::closeGaps).isEmpty());
}

TEST(AudioMixPlan, AfterOffGridSkipsTheSoundStaysWithItsFrames) {
    const PlanFiles files;
    // Three skips whose edges fall between the frames of 30 fps: the export drops whole steps.
    const double fps = 30;
    const QList<TimelineGroup> timeline{
        segment(0, 1.01, 0, 1.01),          segment(1.01, 2.02, 1.01, 2.02, 1, 1, 1, true),
        segment(2.02, 4.517, 2.02, 4.517),  segment(4.517, 5.0, 4.517, 5.0, 1, 1, 1, true),
        segment(5.0, 6.333, 5.0, 6.333),    segment(6.333, 7.25, 6.333, 7.25, 1, 1, 1, true),
        segment(7.25, 10, 7.25, 10)};
    const ExportFramePlan frames(timeline, 10, fps, [](double t) { return t; });
    const AudioMixPlan plan =
        AudioMixPlan::make(timeline, {files.microphone, false, QString(), false}, SkippedSegmentPlacement::closeGaps, &frames);
    ASSERT_EQ(plan.tracks.size(), 1);

    // A click at each of these timeline times (all on a frame step): the file must play it
    // exactly when it shows the step's frame, before the first skip and after each one.
    for (const double click : {0.5, 3.0, 5.5, 8.0}) {
        const auto frame = std::find_if(frames.frames().cbegin(), frames.frames().cend(), [&](const ExportFrameStep& step) {
            return std::abs(step.timelineTime - click) < 1e-9;
        });
        ASSERT_NE(frame, frames.frames().cend()) << click;
        const double shownAt = double(frame - frames.frames().cbegin()) / fps;
        const auto clip = std::find_if(plan.tracks[0].clips.cbegin(), plan.tracks[0].clips.cend(), [&](const AudioClip& c) {
            return c.sourceStart <= click && click < c.sourceStart + c.sourceDuration;
        });
        ASSERT_NE(clip, plan.tracks[0].clips.cend()) << click;
        const double heardAt = clip->placeAt + (click - clip->sourceStart) / clip->speed;
        EXPECT_NEAR(heardAt, shownAt, 1e-9) << "click at " << click;
    }
}

TEST(AudioMixPlan, DurationIsTheLatestEndOnEitherTrack) {
    AudioMixPlan plan;
    plan.tracks = {{AudioSource::microphone, {}, {{0, 12.5, 0, 1, 1}}}, {AudioSource::systemAudio, {}, {{0, 6.5, 0, 0.5, 1}}}};
    EXPECT_DOUBLE_EQ(plan.duration(), 13.0);
}

class MixedAudioReaderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const QDir dir(test::testHome());
        s_tone = dir.filePath(QStringLiteral("mix-tone.m4a"));
        s_quiet = dir.filePath(QStringLiteral("mix-quiet.m4a"));
        std::vector<double> levels(test::microphoneLevels.begin(), test::microphoneLevels.end());
        test::writeToneFile(s_tone, 440, levels);
        test::writeToneFile(s_quiet, 1000, std::vector<double>(6, 0.2));
    }

    static AudioSamples readAll(MixedAudioReader& reader) {
        AudioSamples all;
        all.sampleRate = reader.sampleRate();
        all.channels = reader.channels();
        while (true) {
            auto chunk = reader.read(3000);
            EXPECT_TRUE(chunk);
            if (!chunk || chunk->empty())
                return all;
            all.samples.insert(all.samples.end(), chunk->samples.begin(), chunk->samples.end());
        }
    }

    static double level(double amplitude) { return amplitude / std::sqrt(2.0); }

    static inline QString s_tone;
    static inline QString s_quiet;
};

TEST_F(MixedAudioReaderTest, PlaysEachClipAtItsPlaceSpeedAndVolume) {
    AudioMixPlan plan;
    // Second 1 of the recording at 0, silence, seconds 3–5 at 2× from 2 s at 0.5, and a quiet
    // second track under the first clip.
    plan.tracks = {{AudioSource::microphone, s_tone, {{1, 1, 0, 1, 1}, {3, 2, 2, 2, 0.5f}}},
                   {AudioSource::systemAudio, s_quiet, {{0, 1, 0, 1, 0.5f}}}};
    auto reader = MixedAudioReader::open(plan);
    ASSERT_TRUE(reader);
    EXPECT_EQ((*reader)->frameCount(), 3 * 44100);
    const AudioSamples mix = readAll(**reader);
    ASSERT_EQ(mix.frameCount(), 3 * 44100);
    // Two tones of different pitch add in power.
    EXPECT_NEAR(test::rootMeanSquare(mix, 0.1, 0.9), std::hypot(level(test::microphoneLevels[1]), level(0.1)), 0.01);
    EXPECT_LT(test::rootMeanSquare(mix, 1.05, 1.95), 0.002);
    EXPECT_NEAR(test::rootMeanSquare(mix, 2.05, 2.45), level(test::microphoneLevels[3] * 0.5), 0.03);
    EXPECT_NEAR(test::rootMeanSquare(mix, 2.55, 2.95), level(test::microphoneLevels[4] * 0.5), 0.03);
}

TEST_F(MixedAudioReaderTest, ASeekLandsWhereReadingOnWouldHaveBeen) {
    AudioMixPlan plan;
    plan.tracks = {{AudioSource::microphone, s_tone, {{0, 2, 0, 1, 1}, {2, 2, 2, 1, 1}}}};
    auto reader = MixedAudioReader::open(plan);
    ASSERT_TRUE(reader);
    const AudioSamples whole = readAll(**reader);
    (*reader)->seek(2.5);
    auto tail = (*reader)->read(100000);
    ASSERT_TRUE(tail);
    EXPECT_EQ(tail->timeNs, 2500000000);
    EXPECT_EQ(tail->frameCount(), qint64(44100 * 1.5));
    AudioSamples wholeTail = whole;
    wholeTail.samples.erase(wholeTail.samples.begin(), wholeTail.samples.begin() + qsizetype(2.5 * 44100) * 2);
    EXPECT_NEAR(test::rootMeanSquare(*tail, 0, 1), test::rootMeanSquare(wholeTail, 0, 1), 0.005);
}

TEST_F(MixedAudioReaderTest, HoldsOnlyWhatTheNextReadNeedsWhateverTheClipLength) {
    // Reads that do not divide the decode chunk, a clip after a cut and one at 1.5×: the
    // remainder of each read is carried to the next, never the whole clip.
    AudioMixPlan plan;
    plan.tracks = {{AudioSource::microphone, s_tone, {{0.37, 5, 0, 1, 1}}},
                   {AudioSource::systemAudio, s_quiet, {{0.5, 5.5, 0, 1.5, 1}}}};
    auto reader = MixedAudioReader::open(plan);
    ASSERT_TRUE(reader);
    qint64 mostHeld = 0;
    while (true) {
        auto chunk = (*reader)->read(3000);
        ASSERT_TRUE(chunk);
        if (chunk->empty())
            break;
        mostHeld = std::max(mostHeld, (*reader)->heldFrames());
    }
    EXPECT_EQ((*reader)->position(), 5 * 44100);
    EXPECT_GT(mostHeld, 0);
    EXPECT_LE(mostHeld, 2 * (4096 + 3000));
}

TEST_F(MixedAudioReaderTest, AFileWithoutAudioIsLeftOutAndAShortFileEndsInSilence) {
    const QString notAudio = QDir(test::testHome()).filePath(QStringLiteral("not-audio.m4a"));
    {
        QFile file(notAudio);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a media file");
    }
    AudioMixPlan plan;
    plan.tracks = {{AudioSource::microphone, notAudio, {{0, 1, 0, 1, 1}}}};
    auto empty = MixedAudioReader::open(plan);
    ASSERT_TRUE(empty);
    EXPECT_TRUE((*empty)->isEmpty());
    EXPECT_EQ((*empty)->frameCount(), 0);
    EXPECT_EQ((*empty)->sourcesLeftOut(), QList<AudioSource>{AudioSource::microphone});

    // The clip asks for 4 s from second 4 of a 6 s file: the last 2 s are silence.
    plan.tracks = {{AudioSource::microphone, s_tone, {{4, 4, 0, 1, 1}}}};
    auto reader = MixedAudioReader::open(plan);
    ASSERT_TRUE(reader);
    const AudioSamples mix = readAll(**reader);
    EXPECT_EQ(mix.frameCount(), 4 * 44100);
    EXPECT_NEAR(test::rootMeanSquare(mix, 0.1, 0.9), level(test::microphoneLevels[4]), 0.01);
    EXPECT_LT(test::rootMeanSquare(mix, 2.2, 4), 0.002);
}

// The editor's preview: a recorded file that gives no sound is an error, logged once for each
// build of the mix, and plays as silence beside the other source; a source that was not
// recorded at all is not one.
TEST(PreviewAudioMix, AFileWithoutSoundIsAnErrorAMissingRecordingIsNot) {
    const struct {
        const char* name;
        bool microphone, systemAudio;
        QString withoutSound; // a recorded file replaced by one without an audio track
        QStringList lines;
    } cases[] = {
        {"both recorded", true, true, {}, {}},
        {"no microphone", false, true, {}, {}},
        {"no system audio", true, false, {}, {}},
        {"nothing recorded", false, false, {}, {"ERROR No audio files found to load"}},
        {"a microphone file without sound", true, true, RecordedFileName::microphoneAudio,
         {"ERROR No audio track found in microphone file"}},
        {"a system-audio file without sound", false, true, RecordedFileName::systemAudio,
         {"ERROR No audio track found in system audio file"}},
    };
    const QString parent = QDir(test::testHome()).filePath(QStringLiteral("preview-mix"));
    QDir().mkpath(parent);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QDir project(test::makeExportFixtureProject(
            parent, {.seconds = 2, .withMicrophone = c.microphone, .withSystemAudio = c.systemAudio}));
        if (!c.withoutSound.isEmpty()) {
            const QString file = project.filePath(c.withoutSound);
            ASSERT_TRUE(QFile::remove(file));
            // The screen recording: written by the recorder's writer, without sound.
            ASSERT_TRUE(QFile::copy(project.filePath(RecordedFileName::screenVideo), file));
        }
        const auto scene = Scene3D::forOpenedProject(project.path(), ProjectManager::loadVideoConfig(project.path()));
        test::LogCapture log;
        const auto player = PreviewAudioMixPlayer::create(*scene);
        EXPECT_EQ(log.lines().filter(QStringLiteral("No audio")), c.lines);
        EXPECT_TRUE(log.lines().filter(QStringLiteral("left out of the mix")).isEmpty());
    }
}

} // namespace
} // namespace qv
