#include "editing/segment_commands.h"
#include "editing_fixture.h"
#include "project/log_capture.h"
#include "project/project_manager.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>

using namespace qv;
using namespace qv::test;
using namespace std::chrono_literals;

namespace {

class EditOperations : public EditingTest {
public:
    qsizetype recorded() const { return history.undoStack().size(); }
};

} // namespace

TEST_F(EditOperations, ACutLeavesHalfASecondOnBothSides) {
    const struct {
        double time;
        const char* segments; // after the request
    } cases[] = {
        {0.4, "[0.0,10.0]<[0.0,10.0]x1.0"},
        {9.6, "[0.0,10.0]<[0.0,10.0]x1.0"},
        {0.5, "[0.0,0.5]<[0.0,0.5]x1.0 | [0.5,10.0]<[0.5,10.0]x1.0"},
        {9.5, "[0.0,9.5]<[0.0,9.5]x1.0 | [9.5,10.0]<[9.5,10.0]x1.0"},
        {12.0, "[0.0,10.0]<[0.0,10.0]x1.0"},
    };
    for (const auto& c : cases) {
        scene->setTimeline({segment(0, 10, 0, 10, QStringLiteral("S"))});
        const qsizetype before = recorded();
        viewModel->cutTimeline(c.time);
        EXPECT_EQ(segmentsText(scene->timeline()), QString::fromLatin1(c.segments)) << c.time;
        EXPECT_EQ(recorded() - before, QString::fromLatin1(c.segments).contains('|') ? 1 : 0) << c.time;
    }
}

TEST_F(EditOperations, ACutOnTheBoundaryOfTwoSegmentsDoesNothing) {
    scene->setTimeline({segment(0, 5, 0, 5, QStringLiteral("A")), segment(5, 10, 5, 10, QStringLiteral("B"))});
    viewModel->cutTimeline(5);
    EXPECT_EQ(recorded(), 0);
    viewModel->cutTimeline(7.5);
    EXPECT_EQ(idsOf(scene->timeline()).first(), QStringLiteral("A"));
    EXPECT_EQ(scene->timeline().size(), 3);
}

// Merges of two segments: they merge only when they meet on the timeline and in the
// recording and play at one speed.
TEST_F(EditOperations, Merges) {
    const auto later = [](double start, double originalStart, float speed = 1) {
        return segment(start, 9, originalStart, originalStart + 9 - start, QStringLiteral("B"), speed);
    };
    const struct {
        const char* name;
        TimelineGroup later;
        const char* merged; // "" when refused
    } cases[] = {
        {"touching", later(5.005, 5.005), "[0.0,9.0]<[0.0,9.0]x1.0"},
        {"a gap on the timeline", later(5.02, 5.02), ""},
        {"a gap in the recording (a removed stretch)", later(5, 7), ""},
        {"other speeds", later(5, 5, 2), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TimelineGroup first = segment(0, 5, 0, 5, QStringLiteral("A"));
        first.microphoneVolume = 0.5f;
        scene->setTimeline({first, c.later});
        const QString before = segmentsText(scene->timeline());
        viewModel->mergeWithNext(QStringLiteral("A"));
        if (*c.merged) {
            EXPECT_EQ(idsOf(scene->timeline()), QStringList{QStringLiteral("A")});
            EXPECT_EQ(scene->timeline().first().microphoneVolume, 0.5f);
            EXPECT_EQ(segmentsText(scene->timeline()), QString::fromLatin1(c.merged) + " mic 0.5 sys 1.0");
            history.undo();
        }
        EXPECT_EQ(segmentsText(scene->timeline()), before);
        viewModel->mergeWithPrevious(QStringLiteral("B"));
        EXPECT_EQ(scene->timeline().size(), *c.merged ? 1 : 2);
    }
}

TEST_F(EditOperations, NoMergeBeyondTheEndsOfTheTable) {
    scene->setTimeline({segment(0, 3, 0, 3, QStringLiteral("A")), segment(3, 6, 3, 6, QStringLiteral("B"))});
    viewModel->mergeWithPrevious(QStringLiteral("A"));
    viewModel->mergeWithNext(QStringLiteral("B"));
    viewModel->mergeWithNext(QStringLiteral("unknown"));
    EXPECT_EQ(recorded(), 0);
}

// The user's own steps: two cuts, the middle part removed; the parts left meet on the
// timeline but not in the recording, so they stay apart.
TEST_F(EditOperations, NoMergeAcrossARemovedSegment) {
    viewModel->cutTimeline(2);
    viewModel->cutTimeline(4);
    ASSERT_EQ(scene->timeline().size(), 3);
    viewModel->toggleTimelineSkip(scene->timeline()[1].id);
    ASSERT_EQ(segmentsText(scene->timeline()), QStringLiteral("[0.0,2.0]<[0.0,2.0]x1.0 | [2.0,4.0]<[4.0,6.0]x1.0"));
    EXPECT_EQ(viewModel->duration(), 4);
    const qsizetype before = recorded();
    viewModel->mergeWithNext(scene->timeline()[0].id);
    EXPECT_EQ(recorded(), before);
    EXPECT_EQ(scene->timeline().size(), 2);
}

TEST_F(EditOperations, AMergeRefitsTheTimeline) {
    scene->setTimeline({segment(0, 3, 0, 3, QStringLiteral("A")), segment(3, 6, 3, 6, QStringLiteral("B"))});
    viewModel->setContainerWidth(320);
    viewModel->mergeWithNext(QStringLiteral("A"));
    EXPECT_EQ(viewModel->duration(), 6);
    EXPECT_TRUE(waitUntil([&] { return viewModel->scale() == 0.5; })); // 300 / 600
}

TEST_F(EditOperations, ZoomBlockCutsLeaveHalfASecondOnBothSides) {
    const struct {
        double time;
        int blocks;
    } cases[] = {{1.4, 1}, {1.5, 2}, {3.0, 2}, {3.5, 2}, {3.6, 1}, {0.5, 1}};
    for (const auto& c : cases) {
        scene->setScenes({zoomBlock(1, 4, 2, QStringLiteral("Z"))});
        viewModel->cutZoomRange(QStringLiteral("Z"), c.time);
        EXPECT_EQ(scene->scenes().size(), c.blocks) << c.time;
    }
    viewModel->cutZoomRange(QStringLiteral("unknown"), 2);
    EXPECT_EQ(recorded(), 3);
}

// A copy goes right after its block, as long as it is, when it fits before the next block
// that starts later, or before the end of the timeline.
TEST_F(EditOperations, DuplicatesNeedRoom) {
    const struct {
        const char* name;
        QList<TimelineZoomGroup> blocks;
        double duration;
        const char* after;
    } cases[] = {
        {"next block at 6", {zoomBlock(2, 4, 2, "A"), zoomBlock(6, 7, 3, "B")}, 10,
         "[2.0,4.0]x2.0 | [4.0,6.0]x2.0 | [6.0,7.0]x3.0"},
        {"next block at 5.9", {zoomBlock(2, 4, 2, "A"), zoomBlock(5.9, 7, 3, "B")}, 10,
         "[2.0,4.0]x2.0 | [5.9,7.0]x3.0"},
        {"no later block, timeline ends at 5", {zoomBlock(2, 4, 2, "A")}, 5, "[2.0,4.0]x2.0"},
        {"no later block, timeline ends at 6", {zoomBlock(2, 4, 2, "A")}, 6, "[2.0,4.0]x2.0 | [4.0,6.0]x2.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scene->setScenes(c.blocks);
        viewModel->setDuration(c.duration);
        viewModel->duplicateScene(0);
        EXPECT_EQ(blocksText(scene->scenes()), QString::fromLatin1(c.after));

        QList<LayoutGroup> layouts;
        for (const TimelineZoomGroup& block : c.blocks)
            layouts.append(layoutBlock(block.startTime, block.endTime, LayoutGroupType::Closed, block.id));
        scene->setLayoutGroups(layouts);
        viewModel->duplicateLayout(0);
        EXPECT_EQ(scene->layoutGroups().size(), scene->scenes().size());
    }
}

TEST_F(EditOperations, ZoomBlockOperationsBuildTheirCommands) {
    scene->setScenes({zoomBlock(0.5, 1.5, 1.5f, "A"), zoomBlock(2, 3.5, 2.0f, "B"), zoomBlock(4, 5.5, 3.0f, "C")});
    viewModel->setSelectedZoomGroupId(QStringLiteral("C"));
    viewModel->removeScene(0); // clears the selection, whichever block was selected
    EXPECT_TRUE(viewModel->selectedZoomGroupId().isEmpty());
    viewModel->toggleSceneDisabled(0);
    viewModel->updateSceneZoom(1, 1.25f);
    viewModel->updateSceneEnd(0, 2, 3.5, 2.5, 3.75);
    viewModel->applyZoomToAll(0);
    EXPECT_EQ(blocksText(scene->scenes()), QStringLiteral("[2.5,3.75]x2.0 D | [4.0,5.5]x2.0"));
    viewModel->setAllScenesDisabled(false);
    EXPECT_EQ(blocksText(scene->scenes()), QStringLiteral("[2.5,3.75]x2.0 | [4.0,5.5]x2.0"));
    QStringList descriptions;
    for (const EditCommandPtr& command : history.undoStack())
        descriptions.append(command->description());
    EXPECT_EQ(descriptions, (QStringList{"Remove scene at index 0", "Disable scene at index 0",
                                         "Update scene at index 1 zoom from 3.0 to 1.25", "Update scene at index 0",
                                         "Apply zoom 2.0 to all scenes", "Enable all scenes"}));
    while (history.canUndo())
        history.undo();
    EXPECT_EQ(blocksText(scene->scenes()), QStringLiteral("[0.5,1.5]x1.5 | [2.0,3.5]x2.0 | [4.0,5.5]x3.0"));
}

TEST_F(EditOperations, IndicesOutsideTheListsAreRefused) {
    scene->setScenes({zoomBlock(1, 2, 2, "A")});
    scene->setLayoutGroups({layoutBlock(1, 2, LayoutGroupType::Closed, "L")});
    for (const qsizetype index : {qsizetype(-1), qsizetype(1)}) {
        viewModel->removeScene(index);
        viewModel->toggleSceneDisabled(index);
        viewModel->updateSceneZoom(index, 3);
        viewModel->updateSceneEnd(index, 1, 2, 3, 4);
        viewModel->duplicateScene(index);
        viewModel->applyZoomToAll(index);
        viewModel->updateLayoutEnd(index, 1, 2, 3, 4);
        viewModel->updateLayoutType(index, LayoutGroupType::Normal);
        viewModel->removeLayout(index);
        viewModel->duplicateLayout(index);
        viewModel->toggleLayoutDisabled(index);
        viewModel->updateLayoutCameraConfig(index, scene->currentUserCameraConfig()->copy(),
                                            scene->currentUserCameraConfig());
    }
    viewModel->toggleTimelineSkip(QStringLiteral("unknown"));
    viewModel->changeTimelineMicrophoneVolume(QStringLiteral("unknown"), 0.5f);
    viewModel->changeTimelineSystemVolume(QStringLiteral("unknown"), 0.5f);
    EXPECT_EQ(recorded(), 0);
}

TEST_F(EditOperations, DisablingAllWithoutBlocksIsStillOneStep) {
    scene->setScenes({});
    viewModel->setAllScenesDisabled(true);
    EXPECT_EQ(recorded(), 1);
}

TEST_F(EditOperations, LayoutOperationsBuildTheirCommands) {
    scene->setLayoutGroups({});
    viewModel->addLayout(LayoutGroupType::Fullscreen, 1, 2);
    viewModel->updateLayoutType(0, LayoutGroupType::Normal);
    viewModel->toggleLayoutDisabled(0);
    viewModel->updateLayoutEnd(0, 1, 3, 1.5, 3.5);
    const auto previous = scene->layoutGroups()[0].cameraConfig;
    const auto edited = previous->copy();
    edited->setHeightRatio(0.9f);
    viewModel->updateLayoutCameraConfig(0, edited, previous);
    EXPECT_EQ(layoutsText(scene->layoutGroups()), QStringLiteral("[1.5,3.5]normal D"));
    EXPECT_EQ(scene->layoutGroups()[0].cameraConfig, edited);
    viewModel->setSelectedLayoutGroupId(scene->layoutGroups()[0].id);
    viewModel->removeLayout(0);
    EXPECT_TRUE(viewModel->selectedLayoutGroupId().isEmpty());
    EXPECT_TRUE(scene->layoutGroups().isEmpty());
    while (history.canUndo())
        history.undo();
    EXPECT_TRUE(scene->layoutGroups().isEmpty());
    runQueuedWork();
}

TEST_F(EditOperations, SegmentOperationsTakeTheCurrentValues) {
    TimelineGroup first = segment(0, 3, 0, 3, QStringLiteral("S"));
    first.systemVolume = 0.75f;
    scene->setTimeline({first, segment(3, 6, 3, 6, QStringLiteral("T"))});
    viewModel->changeTimelineMicrophoneVolume(QStringLiteral("S"), 0.5f);
    viewModel->changeTimelineSystemVolume(QStringLiteral("S"), 0.0f);
    viewModel->toggleTimelineSkip(QStringLiteral("S"));
    QStringList descriptions;
    for (const EditCommandPtr& command : history.undoStack())
        descriptions.append(command->description());
    EXPECT_EQ(descriptions, (QStringList{"Change timeline microphone volume for segment S from 1.0 to 0.5",
                                         "Change timeline system volume for segment S from 0.75 to 0.0",
                                         "Skip timeline segment S"}));
    EXPECT_EQ(segmentsText(scene->timeline()), QStringLiteral("[0.0,3.0]<[3.0,6.0]x1.0"));
    EXPECT_EQ(viewModel->duration(), 3);
}

TEST_F(EditOperations, WithoutAHistoryNothingIsRecordedButSelectionAndFitFollow) {
    viewModel->setEditHistoryManager(nullptr);
    scene->setScenes({zoomBlock(1, 2, 2, "A")});
    scene->setTimeline({segment(0, 3, 0, 3, QStringLiteral("A")), segment(3, 6, 3, 6, QStringLiteral("B"))});
    viewModel->setSelectedZoomGroupId(QStringLiteral("A"));
    viewModel->removeScene(0);
    EXPECT_TRUE(viewModel->selectedZoomGroupId().isEmpty());
    EXPECT_EQ(scene->scenes().size(), 1);
    viewModel->setContainerWidth(320);
    viewModel->mergeWithNext(QStringLiteral("A"));
    EXPECT_EQ(scene->timeline().size(), 2);
    EXPECT_TRUE(waitUntil([&] { return viewModel->scale() == 0.5; })); // 300 / 600
}

TEST_F(EditOperations, WithoutASceneNothingHappens) {
    scene.reset();
    viewModel->cutTimeline(2);
    viewModel->removeScene(0);
    viewModel->addLayout(LayoutGroupType::Closed, 1, 2);
    viewModel->setAllScenesDisabled(true);
    EXPECT_EQ(recorded(), 0);
    viewModel->clearSelection(); // needs no scene
    EXPECT_EQ(recorded(), 1);
}

TEST_F(EditOperations, ClosingTheEditorDeletesTheProject) {
    ProjectManager::shared().videoConfig(projectDirectory);
    ASSERT_TRUE(ProjectManager::shared().hasCachedVideoConfig(projectDirectory));
    QStringList requests;
    QObject::connect(viewModel.get(), &TimelineViewModel::mainWindowRequested, [&] { requests.append("main"); });
    QObject::connect(viewModel.get(), &TimelineViewModel::closeWindowRequested,
                     [&](const QString& id) { requests.append("close " + id); });
    viewModel->closeEditor();
    ASSERT_TRUE(waitUntil([&] { return requests.size() == 2; }));
    EXPECT_EQ(requests, (QStringList{"main", "close project-id"}));
    EXPECT_FALSE(QDir(projectDirectory).exists());
    EXPECT_FALSE(ProjectManager::shared().hasCachedVideoConfig(projectDirectory));
}

TEST_F(EditOperations, AFailedDeletionIsReportedAndKeepsTheEditorOpen) {
    test::LockedFolder locked(projectDirectory);
    if (!locked.isLocked())
        GTEST_SKIP() << "this file system cannot protect a file from removal";
    QStringList events;
    QObject::connect(viewModel.get(), &TimelineViewModel::mainWindowRequested, [&] { events.append("main"); });
    QObject::connect(viewModel.get(), &TimelineViewModel::closeWindowRequested, [&] { events.append("close"); });
    QObject::connect(viewModel.get(), &TimelineViewModel::projectDeletionFailed,
                     [&](const Error& error) { events.append("failed: " + error.message); });
    LogCapture log;
    viewModel->closeEditor();
    const bool reported = waitUntil([&] { return !events.isEmpty(); });
    locked.unlock();
    ASSERT_TRUE(reported);
    ASSERT_EQ(events.size(), 1);
    EXPECT_TRUE(events.first().startsWith("failed: ")) << events.first().toStdString();
    EXPECT_TRUE(QFile::exists(QDir(projectDirectory).filePath(QStringLiteral("project.json"))));
    EXPECT_EQ(log.linesStartingWith(QStringLiteral("ERROR Failed to delete project")).size(), 1) << log.lines().join('\n').toStdString();
}
