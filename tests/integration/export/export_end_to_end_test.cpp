// A recorded project is edited as a user would (cuts, a skipped stretch, a 2× segment, a
// half-volume segment, a muted source) and exported headless; the file is then read back with
// the media layer (libavformat) and checked frame by frame and stretch by stretch.

#include "export/export_error.h"
#include "export/export_fixture.h"
#include "export/export_request.h"
#include "export/renderer.h"
#include "platform/media/audio_file_reader.h"
#include "platform/media/media_probe.h"
#include "platform/media/video_frame_reader.h"
#include "project/project_manager.h"
#include "project/segment_table.h"
#include "support/posted_notifications.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

using test::makeExportFixtureProject;
using test::microphoneLevels;

constexpr double fixtureFrameRate = 30;
constexpr int fixtureFrames = 180;

std::shared_ptr<Scene3D> openEditorScene(const QString& project) {
    return Scene3D::forOpenedProject(project, ProjectManager::loadVideoConfig(project));
}

void cutAt(Scene3D& scene, double t) {
    const auto cut = makeCutHalves(scene.timeline(), t);
    ASSERT_TRUE(cut);
    ASSERT_TRUE(scene.cutTimelineSegment(cut->original.id, cut->first, cut->second));
}

// The edit of the test: A [0, 2] as recorded; B [2, 3] skipped; C [3, 4] at half microphone
// volume; D [4, 6] of the recording at twice the speed, so on [4, 5] of the timeline; the
// system audio muted.
void editLikeAUser(Scene3D& scene) {
    cutAt(scene, 2.0);
    cutAt(scene, 3.0);
    cutAt(scene, 4.0);
    ASSERT_EQ(scene.timeline().size(), 4);
    scene.changeTimelineSpeed(scene.timeline()[3].id, 2.0f);
    scene.setSegmentMicrophoneVolume(scene.timeline()[2].id, 0.5f);
    scene.setIsSystemAudioMuted(true);
    QList<TimelineGroup> timeline = scene.timeline();
    timeline[1].isSkipped = true;
    scene.setTimeline(timeline);
    ASSERT_DOUBLE_EQ(scene.timelineDuration(), 5.0);
}

// The recorded frame shown for source time s: the one whose display interval holds s.
int expectedCounter(double s) {
    const auto index = int(std::floor(s * fixtureFrameRate + 1e-3));
    return std::clamp(index, 0, fixtureFrames - 1);
}

class ExportEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_project = makeExportFixtureProject(test::testHome());
        m_output = QDir(test::testHome()).filePath(QStringLiteral("export-%1.mp4").arg(++s_counter));
    }

    QString m_project;
    QString m_output;
    static inline int s_counter = 0;
};

TEST_F(ExportEndToEndTest, EditedProjectBecomesAnH264AndAacFileThatFollowsTheEdit) {
    auto editor = openEditorScene(m_project);
    editLikeAUser(*editor);

    test::PostedNotifications posted(NotificationName::videoProcessingComplete);
    const QList<Notification>& completions = posted.notifications;
    bool started = false;
    auto renderer = startExport(*editor, {m_output, QSizeF(0, 0), fixtureFrameRate, 0.7}, {}, [&] { started = true; });
    ASSERT_TRUE(renderer) << renderer.error().description().toStdString();
    const test::ExportRun finished = test::waitForExport(*renderer);
    ASSERT_TRUE(finished.result);
    ASSERT_TRUE(finished.result->succeeded()) << finished.result->error->description().toStdString();
    EXPECT_TRUE(started);

    // Frames: steps 0–60 (t ≤ 2), none for t in (2, 3], steps 91–150 (t ≤ 5), then the repeat.
    const ExportFramePlan& plan = (*renderer)->framePlan();
    ASSERT_EQ(plan.frameCount(), 61 + 60 + 1);
    EXPECT_EQ(finished.result->framesWritten, 122);
    EXPECT_EQ(finished.result->exportId, (*renderer)->exportId());

    const auto info = MediaProbe::probe(m_output);
    ASSERT_TRUE(info) << info.error().description().toStdString();
    ASSERT_TRUE(info->video);
    EXPECT_EQ(info->video->codec, "h264");
    EXPECT_EQ(info->video->profile, "High");
    EXPECT_EQ(info->video->width, 320);
    EXPECT_EQ(info->video->height, 180);
    EXPECT_EQ(info->video->frameCount, 122);
    EXPECT_NEAR(info->video->duration, 122 / fixtureFrameRate, 0.02);
    ASSERT_TRUE(info->audio);
    EXPECT_EQ(info->audio->codec, "aac");
    EXPECT_EQ(info->audio->sampleRate, 44100);
    EXPECT_EQ(info->audio->channels, 2);
    // The mix ends with segment D: 2 + 1 + 1 seconds once the skipped second is closed up.
    EXPECT_NEAR(info->audio->duration, 4.0, 0.05);

    // Every frame shows the recorded frame of its step's source time.
    auto reader = VideoFrameReader::open(m_output);
    ASSERT_TRUE(reader);
    for (size_t i = 0; i < plan.frames().size(); ++i) {
        auto frame = (*reader)->readFrame();
        ASSERT_TRUE(frame && *frame) << "frame " << i;
        const ExportFrameStep& step = plan.frames()[i];
        const double sourceTime = plan.isEnd(step) ? plan.frames()[i - 1].sourceTime : step.sourceTime;
        EXPECT_EQ(test::readFrameCounter(**frame), expectedCounter(sourceTime))
            << "frame " << i << " (step " << step.step << ", t " << step.timelineTime << ")";
        EXPECT_NEAR((*frame)->timeSeconds(), double(i) / fixtureFrameRate, 1e-3);
    }
    EXPECT_EQ(plan.frames()[61].step, 91u);  // the first frame after the skipped second

    // Audio, stretch by stretch: A at its own place, C one second earlier (after the skipped
    // second) at half volume, D at twice the speed; no system audio anywhere.
    auto audio = AudioFileReader::decode(m_output, 44100, 2);
    ASSERT_TRUE(audio);
    struct Stretch {
        double start, end, amplitude;
    };
    const Stretch stretches[] = {
        {0.1, 0.9, microphoneLevels[0]},        {1.1, 1.9, microphoneLevels[1]},
        {2.1, 2.9, microphoneLevels[3] * 0.5},  {3.05, 3.45, microphoneLevels[4]},
        {3.55, 3.95, microphoneLevels[5]},
    };
    for (const Stretch& stretch : stretches)
        EXPECT_NEAR(test::rootMeanSquare(*audio, stretch.start, stretch.end), stretch.amplitude / std::sqrt(2.0),
                    0.12 * stretch.amplitude / std::sqrt(2.0))
            << "stretch " << stretch.start << "–" << stretch.end;

    // Progress every 15th step, from this export only; one completion naming it.
    ASSERT_FALSE(finished.progress.isEmpty());
    EXPECT_NEAR(finished.progress.first(), (14 / fixtureFrameRate) / 5.0, 1e-9);
    EXPECT_LE(finished.progress.last(), 1.0);
    ASSERT_TRUE(test::waitUntil([&] { return !completions.isEmpty(); }));
    EXPECT_EQ(completions.size(), 1);
    EXPECT_EQ(completions.first().userInfo.value(QStringLiteral("exportId")).toULongLong(), (*renderer)->exportId());
    EXPECT_TRUE(completions.first().userInfo.value(QStringLiteral("succeeded")).toBool());
}

} // namespace
} // namespace qv
