#include "base/notification_center.h"
#include "editing/layout_commands.h"
#include "editing_fixture.h"
#include "support/test_support.h"

#include <QElapsedTimer>

using namespace qv;
using namespace qv::test;
using namespace std::chrono_literals;

namespace {

// The preview's audio player as the timeline drives it: a log of its calls.
class LoggingAudioPlayer : public PreviewAudioPlayer {
public:
    void seek(double seconds) override { calls.append(QStringLiteral("seek %1").arg(seconds)); }
    void play() override { calls.append(QStringLiteral("play")); }
    void pause() override { calls.append(QStringLiteral("pause")); }
    QStringList calls;
};

class TimelineModel : public EditingTest {
public:
    void SetUp() override {
        EditingTest::SetUp();
        player = std::make_shared<LoggingAudioPlayer>();
        scene->setMixedAudioPlayer(player);
    }

    std::shared_ptr<LoggingAudioPlayer> player;
};

void wait(std::chrono::milliseconds time) {
    waitUntil([] { return false; }, time);
}

} // namespace

TEST_F(TimelineModel, StartsAsTheEditorWindowMadeIt) {
    EXPECT_FALSE(viewModel->isPlaying());
    EXPECT_EQ(viewModel->currentTime(), 0);
    EXPECT_EQ(viewModel->duration(), scene->timelineDuration());
    EXPECT_EQ(viewModel->scale(), 1.0);
    EXPECT_EQ(viewModel->minScale(), 0.5);
    EXPECT_EQ(viewModel->maxScale(), 3.0);
    EXPECT_EQ(viewModel->hoveredTrackType(), TrackType::None);
    EXPECT_EQ(viewModel->currentExpandedTrack(), TrackType::None);
    EXPECT_EQ(viewModel->projectIdentifier(), QStringLiteral("project-id"));
    EXPECT_EQ(viewModel->projectDirectory(), projectDirectory);
}

TEST_F(TimelineModel, FitToWidth) {
    const struct {
        double duration;
        double width;
        double scale; // expected
        int changes;  // change signals
    } cases[] = {
        {0, 1000, 5.0, 1},            // the first term is infinite: the cap of 5 decides
        {10, 600, 0.58, 1},           // min(580 / 1000, 3.0)
        {600, 1000, 980.0 / 60000, 1}, // below minScale: not clamped
        {1, 300, 1.5, 1},             // min(2.8, 300 / 200)
        {10, 20, 1.0, 0},             // not laid out yet: nothing
    };
    for (const auto& c : cases) {
        viewModel->setScale(1.0);
        viewModel->setDuration(c.duration);
        viewModel->setContainerWidth(c.width);
        const int before = modelChanges;
        viewModel->fitToWidth();
        EXPECT_DOUBLE_EQ(viewModel->scale(), c.scale) << c.duration << " s in " << c.width;
        EXPECT_EQ(modelChanges - before, c.changes);
    }
    EXPECT_LT(980.0 / 60000, viewModel->minScale());
}

TEST_F(TimelineModel, SetDurationRefitsATenthOfASecondLater) {
    viewModel->setContainerWidth(620);
    QElapsedTimer clock;
    clock.start();
    viewModel->setDuration(2, true);
    EXPECT_EQ(viewModel->duration(), 2);
    EXPECT_EQ(viewModel->scale(), 1.0);
    ASSERT_TRUE(waitUntil([&] { return viewModel->scale() != 1.0; }));
    EXPECT_GE(clock.elapsed(), 95);
    EXPECT_DOUBLE_EQ(viewModel->scale(), 3.0); // min(600 / 200, 620 / 200)
}

TEST_F(TimelineModel, ThePlayheadKeepsItsPlaceOnScreenAcrossAZoom) {
    viewModel->setCurrentTime(4);
    viewModel->setScale(2);
    viewModel->updateLastPreviewOffset(300);
    EXPECT_EQ(viewModel->lastPreviewOffset(), 4 * 2 * 100 - 300);
}

// Heights: ruler 32, allowance 40, video 48, group tracks 48 expanded or 24 collapsed, and 4
// between rows.
TEST_F(TimelineModel, TrackLayout) {
    const struct {
        const char* name;
        bool zoomBlocks;
        bool layoutBlocks;
        bool zoomEnabled;
        bool layoutEnabled;
        TrackType expanded; // the group track hovered long enough, if any
        bool zoomVisible, layoutVisible, zoomExpanded, layoutExpanded;
        double height;
    } cases[] = {
        {"zoom blocks only", true, false, false, false, TrackType::None, true, false, true, false, 180},
        {"no blocks: the zoom track shows", false, false, false, false, TrackType::None, true, false, true, false, 180},
        {"no blocks, layout track on", false, false, false, true, TrackType::None, true, true, true, true, 232},
        {"blocks on both: both collapsed", true, true, false, false, TrackType::None, true, true, false, false, 184},
        {"layout blocks only", false, true, false, false, TrackType::None, false, true, false, true, 180},
        {"layout blocks, zoom track on", false, true, true, false, TrackType::None, true, true, true, false, 208},
        // Expansion outlasts the hover, so these come last.
        {"blocks on both, zoom hovered", true, true, false, false, TrackType::Zoom, true, true, true, false, 208},
        {"blocks on both, layout hovered", true, true, false, false, TrackType::Layout, true, true, false, true, 208},
    };
    const QList<TimelineZoomGroup> blocks{zoomBlock(1, 3, 2, QStringLiteral("Z"))};
    const QList<LayoutGroup> layouts{layoutBlock(1, 3, LayoutGroupType::Closed, QStringLiteral("L"))};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scene->setScenes(c.zoomBlocks ? blocks : QList<TimelineZoomGroup>{});
        scene->setLayoutGroups(c.layoutBlocks ? layouts : QList<LayoutGroup>{});
        viewModel->setIsZoomTrackEnabled(c.zoomEnabled);
        viewModel->setIsLayoutTrackEnabled(c.layoutEnabled);
        if (c.expanded != TrackType::None) {
            viewModel->setHoveredTrack(c.expanded, true);
            ASSERT_TRUE(waitUntil([&] { return viewModel->currentExpandedTrack() == c.expanded; }));
            viewModel->setHoveredTrack(c.expanded, false);
        }
        EXPECT_EQ(viewModel->hasNoZoomOrLayoutGroups(), !c.zoomBlocks && !c.layoutBlocks);
        EXPECT_EQ(viewModel->isZoomTrackVisible(), c.zoomVisible);
        EXPECT_EQ(viewModel->isLayoutTrackVisible(), c.layoutVisible);
        EXPECT_EQ(viewModel->isTrackExpanded(TrackType::Zoom), c.zoomExpanded);
        EXPECT_EQ(viewModel->isTrackExpanded(TrackType::Layout), c.layoutExpanded);
        EXPECT_TRUE(viewModel->isTrackExpanded(TrackType::Video));
        EXPECT_FALSE(viewModel->isTrackExpanded(TrackType::None));
        EXPECT_EQ(viewModel->totalTimelineHeight(), c.height);
        EXPECT_EQ(viewModel->property("totalTimelineHeight").toDouble(), c.height);
    }
}

TEST_F(TimelineModel, ALayoutTrackNeedsACameraVideo) {
    EXPECT_TRUE(scene->cameraVideoPlaneNode());
    scene->setLayoutGroups({});
    EXPECT_TRUE(viewModel->canCreateLayoutTrack());

    const auto withoutCamera = Scene3D::forNewRecording(makeFixtureProject(folder.path(), {StreamType::Screen, false}),
                                                        nullptr, fixtureEnvironment());
    viewModel->setScene(withoutCamera);
    viewModel->setIsLayoutTrackEnabled(true);
    EXPECT_FALSE(viewModel->canCreateLayoutTrack());
    EXPECT_FALSE(viewModel->isLayoutTrackVisible());

    // Without a scene every query answers as for an empty one.
    viewModel->setScene(nullptr);
    EXPECT_TRUE(viewModel->hasNoZoomOrLayoutGroups());
    EXPECT_TRUE(viewModel->isZoomTrackVisible());
    EXPECT_FALSE(viewModel->isLayoutTrackVisible());
    EXPECT_EQ(viewModel->totalTimelineHeight(), 180);
}

TEST_F(TimelineModel, AGroupTrackExpandsAfterItWasHoveredForTheDelay) {
    QElapsedTimer clock;
    clock.start();
    viewModel->setHoveredTrack(TrackType::Layout, true);
    EXPECT_EQ(viewModel->hoveredTrackType(), TrackType::Layout);
    ASSERT_TRUE(waitUntil([&] { return viewModel->currentExpandedTrack() == TrackType::Layout; }));
    EXPECT_GE(clock.elapsed(), 280); // a coarse timer may fire up to 5 % early
    // Leaving does not collapse it.
    viewModel->setHoveredTrack(TrackType::Layout, false);
    EXPECT_EQ(viewModel->hoveredTrackType(), TrackType::None);
    EXPECT_EQ(viewModel->currentExpandedTrack(), TrackType::Layout);
}

TEST_F(TimelineModel, HoversShorterThanTheDelayExpandNothing) {
    const struct {
        TrackType next;
        bool hovering;
    } cases[] = {
        {TrackType::Zoom, false},  // leaving within 0.3 s
        {TrackType::Video, true},  // moving on to the video track
    };
    for (const auto& c : cases) {
        viewModel->setHoveredTrack(TrackType::Zoom, true);
        runQueuedWork();
        const int before = modelChanges;
        viewModel->setHoveredTrack(c.next, c.hovering);
        EXPECT_EQ(modelChanges, before + 1);
        wait(400ms);
        EXPECT_EQ(viewModel->currentExpandedTrack(), TrackType::None);
    }
}

TEST_F(TimelineModel, HoverIsIgnoredWhileABlockIsDragged) {
    viewModel->setIsOperationInProgress(true);
    const int before = modelChanges;
    viewModel->setHoveredTrack(TrackType::Zoom, true);
    EXPECT_EQ(viewModel->hoveredTrackType(), TrackType::None);
    EXPECT_EQ(modelChanges, before);
    wait(400ms);
    EXPECT_EQ(viewModel->currentExpandedTrack(), TrackType::None);
}

TEST_F(TimelineModel, PlayPauseAndJumpsMoveTheAudioPlayer) {
    viewModel->setCurrentTime(1.5);
    viewModel->play();
    EXPECT_TRUE(viewModel->isPlaying());
    EXPECT_EQ(viewModel->lastTime(), 1.5);
    EXPECT_EQ(player->calls, (QStringList{"seek 1.5", "play"}));

    // Playing while playing changes nothing and says nothing.
    const int before = modelChanges;
    viewModel->play();
    EXPECT_EQ(player->calls.size(), 2);
    EXPECT_EQ(modelChanges, before);

    viewModel->setCurrentTime(2.25);
    viewModel->pause();
    viewModel->pause(); // pausing while stopped still re-synchronises
    EXPECT_FALSE(viewModel->isPlaying());
    EXPECT_EQ(viewModel->lastTime(), 2.25);
    EXPECT_EQ(modelChanges, before + 2);

    viewModel->seekToEnd();
    EXPECT_EQ(viewModel->currentTime(), viewModel->duration());
    EXPECT_EQ(viewModel->lastTime(), viewModel->duration());
    viewModel->seekToStart();
    EXPECT_EQ(viewModel->currentTime(), 0);
    EXPECT_EQ(viewModel->lastTime(), 0);
    EXPECT_EQ(player->calls, (QStringList{"seek 1.5", "play", "seek 2.25", "pause", "seek 2.25", "pause",
                                          QStringLiteral("seek %1").arg(viewModel->duration()), "seek 0"}));
}

TEST_F(TimelineModel, WithoutAPlayerPlaybackStillRuns) {
    scene->setMixedAudioPlayer(nullptr);
    viewModel->play();
    EXPECT_TRUE(viewModel->isPlaying());
    viewModel->seekToEnd();
    EXPECT_TRUE(viewModel->isPlaying());
    viewModel->pause();
    EXPECT_FALSE(viewModel->isPlaying());
}

TEST_F(TimelineModel, ClockTicksAdvanceThePlayheadAndStopAtTheEnd) {
    NotificationCenter::defaultCenter().post(NotificationName::timeUpdate);
    EXPECT_EQ(viewModel->currentTime(), 0); // stopped: ticks do nothing

    viewModel->play();
    wait(50ms);
    NotificationCenter::defaultCenter().post(NotificationName::timeUpdate);
    const double advanced = viewModel->currentTime();
    EXPECT_GE(advanced, 0.045);
    EXPECT_LT(advanced, 2.0);

    viewModel->setCurrentTime(viewModel->duration() - 0.01);
    double latest = 0;
    QObject::connect(&*viewModel, &TimelineViewModel::currentTimeChanged, &*viewModel,
                     [&] { latest = std::max(latest, viewModel->currentTime()); });
    wait(30ms);
    NotificationCenter::defaultCenter().post(NotificationName::timeUpdate);
    EXPECT_FALSE(viewModel->isPlaying());
    EXPECT_EQ(latest, viewModel->duration()); // the last tick stops at the end, never past it
    EXPECT_EQ(viewModel->currentTime(), 0);
    // The playback position is the start as well, and the audio waits there.
    EXPECT_EQ(viewModel->lastTime(), 0);
    EXPECT_EQ(player->calls.mid(player->calls.size() - 2), (QStringList{"pause", "seek 0"}));

    // Play after the end plays from the start.
    viewModel->play();
    wait(30ms);
    NotificationCenter::defaultCenter().post(NotificationName::timeUpdate);
    EXPECT_TRUE(viewModel->isPlaying());
    EXPECT_GT(viewModel->currentTime(), 0);
    EXPECT_LT(viewModel->currentTime(), viewModel->duration());
}

TEST_F(TimelineModel, SelectingABlockClearsTheOtherTracks) {
    scene->setScenes({zoomBlock(1, 3, 2, QStringLiteral("Z"))});
    scene->setLayoutGroups({layoutBlock(1, 3, LayoutGroupType::Closed, QStringLiteral("L"))});
    scene->setTimeline({segment(0, 6, 0, 6, QStringLiteral("V"))});
    const struct {
        qsizetype index;
        TrackType track;
        const char* selected; // zoom, layout, video ids joined by "/"
        int changes;
    } cases[] = {
        {0, TrackType::Video, "//V", 1},  {0, TrackType::Zoom, "Z//", 1}, {0, TrackType::Layout, "/L/", 1},
        {0, TrackType::None, "/L/", 1},   // nothing changes, the views still hear of it
        {5, TrackType::Zoom, "/L/", 0},   // outside the list: ignored
        {-1, TrackType::Video, "/L/", 0},
    };
    for (const auto& c : cases) {
        const int before = modelChanges;
        viewModel->select(c.index, c.track);
        EXPECT_EQ(QStringList({viewModel->selectedZoomGroupId(), viewModel->selectedLayoutGroupId(),
                               viewModel->selectedVideoGroupId()})
                      .join(QLatin1Char('/')),
                  QString::fromLatin1(c.selected));
        EXPECT_EQ(modelChanges - before, c.changes);
    }
}

TEST_F(TimelineModel, SceneNotificationsReachTheViews) {
    for (const QString& name : {NotificationName::viewModelUpdate, QStringLiteral("CameraFileStatusDidChange"),
                                QStringLiteral("CameraDidChange")}) {
        const int before = modelChanges;
        NotificationCenter::defaultCenter().post(name);
        EXPECT_EQ(modelChanges, before + 1) << name.toStdString();
    }
}

TEST_F(TimelineModel, SwitchingTheCameraVideoRedrawsTheTracks) {
    const bool shown = scene->showCameraVideo();
    int before = modelChanges;
    scene->setShowCameraVideo(!shown);
    runQueuedWork();
    EXPECT_EQ(modelChanges, before + 1) << "switched";
    before = modelChanges;
    scene->setShowCameraVideo(shown);
    runQueuedWork();
    EXPECT_EQ(modelChanges, before + 1) << "switched back";

    // Another editor's scene leaves these tracks alone.
    const auto other = Scene3D::forNewRecording(makeFixtureProject(folder.path()), nullptr, fixtureEnvironment());
    before = modelChanges;
    other->setShowCameraVideo(!other->showCameraVideo());
    runQueuedWork();
    EXPECT_EQ(modelChanges, before);
}

TEST_F(TimelineModel, PropertiesAnnounceTheirChanges) {
    int selected = 0;
    QObject::connect(viewModel.get(), &TimelineViewModel::selectedZoomGroupIdChanged, [&] { ++selected; });
    viewModel->setProperty("selectedZoomGroupId", QStringLiteral("Z"));
    viewModel->setProperty("selectedZoomGroupId", QStringLiteral("Z"));
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(viewModel->property("hoveredTrackType").value<TrackType>(), TrackType::None);
    EXPECT_TRUE(viewModel->setProperty("isInCuttingMode", true));
    EXPECT_TRUE(viewModel->isInCuttingMode());
}

TEST_F(TimelineModel, ItsEndClearsTheEditHistory) {
    history.execute(std::make_shared<ClearSelectionCommand>(viewModel.get(), QString(), QString(), QString()));
    ASSERT_TRUE(history.canUndo());
    testing::internal::CaptureStdout();
    viewModel.reset();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Edit history cleared.\n");
    EXPECT_FALSE(history.canUndo());
}
