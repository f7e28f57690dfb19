#include "base/decimal_text.h"
#include "editing/segment_commands.h"
#include "editing_fixture.h"
#include "support/test_support.h"

#include <functional>
#include <random>

using namespace qv;
using namespace qv::test;
using namespace std::chrono_literals;

namespace {

// Three segments of 2 s over the 6 s recording, S1 S2 S3, and two zoom blocks.
class SegmentCommands : public EditingTest {
public:
    void SetUp() override {
        EditingTest::SetUp();
        scene->setTimeline({segment(0, 2, 0, 2, QStringLiteral("S1")), segment(2, 4, 2, 4, QStringLiteral("S2")),
                            segment(4, 6, 4, 6, QStringLiteral("S3"))});
        scene->setScenes({zoomBlock(0.5, 1.5, 2.0f, QStringLiteral("Z1")), zoomBlock(2.5, 5.5, 2.0f, QStringLiteral("Z2"))});
        viewModel->setDuration(6);
    }

    TimelineGroup segmentAt(qsizetype index) const { return scene->timeline()[index]; }

    // What the editor shows of the timeline: segments with their ids, zoom blocks, duration.
    QString shownTimeline() const {
        return segmentsText(scene->timeline()) + QStringLiteral(" ids ") + idsOf(scene->timeline()).join(u',') +
               QStringLiteral(" zoom ") + blocksText(scene->scenes()) + QStringLiteral(" ids ") +
               idsOf(scene->scenes()).join(u',') + QStringLiteral(" duration ") + decimalText(viewModel->duration());
    }
};

const QString initialSegments = QStringLiteral("[0.0,2.0]<[0.0,2.0]x1.0 | [2.0,4.0]<[2.0,4.0]x1.0 | [4.0,6.0]<[4.0,6.0]x1.0");
const QString initialBlocks = QStringLiteral("[0.5,1.5]x2.0 | [2.5,5.5]x2.0");

} // namespace

// Execute gives the listed segments, zoom blocks and duration; undo the initial ones with
// their ids; redo the listed ones again.
TEST_F(SegmentCommands, ExecuteUndoAndRedo) {
    using Make = std::function<EditCommandPtr(SegmentCommands&)>;
    const struct {
        Make make;
        const char* description;
        const char* segments;
        const char* blocks;
        double duration;
    } cases[] = {
        {[](SegmentCommands& t) {
             return std::make_shared<ToggleTimelineSkipCommand>(t.scene.get(), t.viewModel.get(), QStringLiteral("S2"),
                                                                true, false);
         },
         "Skip timeline segment S2", "[0.0,2.0]<[0.0,2.0]x1.0 | [2.0,4.0]<[4.0,6.0]x1.0",
         "[0.5,1.5]x2.0 | [2.0,3.5]x2.0", 4},
        {[](SegmentCommands& t) {
             return std::make_shared<ChangeTimelineSpeedCommand>(t.scene.get(), t.viewModel.get(), QStringLiteral("S1"),
                                                                 1.0f, 2.0f);
         },
         "Change timeline speed for segment S1 from 1.0x to 2.0x",
         "[0.0,1.0]<[0.0,2.0]x2.0 | [1.0,3.0]<[2.0,4.0]x1.0 | [3.0,5.0]<[4.0,6.0]x1.0", "[1.5,4.5]x2.0", 5},
        {[](SegmentCommands& t) {
             return std::make_shared<CutTimelineCommand>(t.scene.get(), t.viewModel.get(), QStringLiteral("S2"), 2.5,
                                                         t.segmentAt(1));
         },
         "Cut timeline at time 2.5",
         "[0.0,2.0]<[0.0,2.0]x1.0 | [2.0,2.5]<[2.0,2.5]x1.0 | [2.5,4.0]<[2.5,4.0]x1.0 | [4.0,6.0]<[4.0,6.0]x1.0",
         "[0.5,1.5]x2.0 | [2.5,5.5]x2.0", 6},
        {[](SegmentCommands& t) {
             TimelineGroup merged = t.segmentAt(0);
             merged.endTime = 4;
             merged.originalEndTime = 4;
             return std::make_shared<MergeTimelineSegmentsCommand>(t.scene.get(), t.viewModel.get(), QStringLiteral("S1"),
                                                                   QStringLiteral("S2"), merged, t.segmentAt(0),
                                                                   t.segmentAt(1));
         },
         "Merge timeline segments S1 and S2", "[0.0,4.0]<[0.0,4.0]x1.0 | [4.0,6.0]<[4.0,6.0]x1.0",
         "[0.5,1.5]x2.0 | [2.5,5.5]x2.0", 6},
    };
    const QStringList initialIds = idsOf(scene->timeline());
    const QStringList initialBlockIds = idsOf(scene->scenes());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        ASSERT_EQ(segmentsText(scene->timeline()), initialSegments);
        const EditCommandPtr command = c.make(*this);
        EXPECT_EQ(command->description(), QString::fromLatin1(c.description));
        history.execute(command);
        EXPECT_EQ(segmentsText(scene->timeline()), QString::fromLatin1(c.segments));
        EXPECT_EQ(blocksText(scene->scenes()), QString::fromLatin1(c.blocks));
        EXPECT_EQ(viewModel->duration(), c.duration);
        history.undo();
        EXPECT_EQ(segmentsText(scene->timeline()), initialSegments);
        EXPECT_EQ(idsOf(scene->timeline()), initialIds);
        EXPECT_EQ(blocksText(scene->scenes()), initialBlocks);
        EXPECT_EQ(idsOf(scene->scenes()), initialBlockIds);
        EXPECT_EQ(viewModel->duration(), 6);
        history.redo();
        EXPECT_EQ(segmentsText(scene->timeline()), QString::fromLatin1(c.segments));
        history.undo();
    }
}

// An edit that shortens the timeline takes a playhead past its new end to that end, the
// committed position too; its undo leaves the playhead there and its redo takes it along again.
// A playhead before the new end stays.
TEST_F(SegmentCommands, AShorterTimelineTakesThePlayheadAlongToItsEnd) {
    const struct {
        const char* edit;
        std::function<void(SegmentCommands&)> apply;
        double playhead;
        double shortened;
        double shownAfter;
    } cases[] = {
        {"the segment under the playhead removed", [](SegmentCommands& t) { t.viewModel->toggleTimelineSkip(QStringLiteral("S3")); },
         5.02, 4, 4},
        {"an earlier segment removed", [](SegmentCommands& t) { t.viewModel->toggleTimelineSkip(QStringLiteral("S1")); },
         5.5, 4, 4},
        {"the last segment sped up",
         [](SegmentCommands& t) {
             t.history.execute(std::make_shared<ChangeTimelineSpeedCommand>(t.scene.get(), t.viewModel.get(),
                                                                            QStringLiteral("S3"), 1.0f, 4.0f));
         },
         5.9, 4.5, 4.5},
        {"a segment removed after the playhead", [](SegmentCommands& t) { t.viewModel->toggleTimelineSkip(QStringLiteral("S3")); },
         1.5, 4, 1.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edit);
        viewModel->setCurrentTime(c.playhead);
        viewModel->pause();
        c.apply(*this);
        ASSERT_EQ(viewModel->duration(), c.shortened);
        EXPECT_EQ(viewModel->currentTime(), c.shownAfter);
        EXPECT_EQ(viewModel->lastTime(), c.shownAfter);
        history.undo();
        ASSERT_EQ(viewModel->duration(), 6);
        EXPECT_EQ(viewModel->currentTime(), c.shownAfter);
        viewModel->setCurrentTime(c.playhead);
        viewModel->pause();
        history.redo();
        ASSERT_EQ(viewModel->duration(), c.shortened);
        EXPECT_EQ(viewModel->currentTime(), c.shownAfter);
        EXPECT_EQ(viewModel->lastTime(), c.shownAfter);
        history.undo();
        history.clearHistory();
    }
}

TEST_F(SegmentCommands, ACutSplitsTheRecordingInProportion) {
    TimelineGroup original = segment(0, 10, 100, 120, QStringLiteral("S"), 1.5f);
    original.microphoneVolume = 0.25f;
    original.systemVolume = 0.75f;
    scene->setTimeline({original});
    const auto cut = std::make_shared<CutTimelineCommand>(scene.get(), viewModel.get(), QStringLiteral("S"), 2.5, original);
    history.execute(cut);
    EXPECT_EQ(segmentsText(scene->timeline()),
              QStringLiteral("[0.0,2.5]<[100.0,105.0]x1.5 mic 0.25 sys 0.75 | [2.5,10.0]<[105.0,120.0]x1.5 mic 0.25 sys 0.75"));
    EXPECT_EQ(idsOf(scene->timeline()), (QStringList{cut->firstSegmentId(), cut->secondSegmentId()}));
    EXPECT_NE(cut->firstSegmentId(), QStringLiteral("S"));
    EXPECT_NE(cut->firstSegmentId(), cut->secondSegmentId());
}

TEST_F(SegmentCommands, TracesOfCutsAndMerges) {
    const struct {
        std::function<EditCommandPtr(SegmentCommands&)> make;
        const char* output; // of execute, then undo
    } cases[] = {
        {[](SegmentCommands& t) {
             return std::make_shared<CutTimelineCommand>(t.scene.get(), t.viewModel.get(), QStringLiteral("S2"), 3.0,
                                                         t.segmentAt(1));
         },
         "Timeline cut executed successfully\nTimeline cut undone successfully\n"},
        {[](SegmentCommands& t) {
             return std::make_shared<CutTimelineCommand>(t.scene.get(), t.viewModel.get(), QStringLiteral("X"), 3.0,
                                                         t.segmentAt(1));
         },
         "Failed to execute timeline cut\nCannot undo: missing segment IDs\n"},
        {[](SegmentCommands& t) {
             TimelineGroup merged = t.segmentAt(1);
             merged.endTime = 6;
             merged.originalEndTime = 6;
             return std::make_shared<MergeTimelineSegmentsCommand>(t.scene.get(), t.viewModel.get(), QStringLiteral("S2"),
                                                                   QStringLiteral("S3"), merged, t.segmentAt(1),
                                                                   t.segmentAt(2));
         },
         "Timeline segments merged successfully\nTimeline merge undone successfully\n"},
        // A merge with a segment that is not in the table is refused, not put at the front.
        {[](SegmentCommands& t) {
             TimelineGroup merged = t.segmentAt(1);
             merged.endTime = 6;
             return std::make_shared<MergeTimelineSegmentsCommand>(t.scene.get(), t.viewModel.get(), QStringLiteral("S2"),
                                                                   QStringLiteral("gone"), merged, t.segmentAt(1),
                                                                   t.segmentAt(2));
         },
         "Failed to merge timeline segments: segment not found\nCannot undo merge: missing merged segment ID\n"},
    };
    for (const auto& c : cases) {
        const EditCommandPtr command = c.make(*this);
        testing::internal::CaptureStdout();
        command->execute();
        command->undo();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
        EXPECT_EQ(segmentsText(scene->timeline()), initialSegments);
    }
}

TEST_F(SegmentCommands, AMergedSegmentWhoseMergeIsUndoneElsewhereCannotBeFound) {
    TimelineGroup merged = segmentAt(0);
    merged.endTime = 4;
    merged.originalEndTime = 4;
    merged.id = QStringLiteral("M");
    const auto merge = std::make_shared<MergeTimelineSegmentsCommand>(scene.get(), viewModel.get(), QStringLiteral("S1"),
                                                                      QStringLiteral("S2"), merged, segmentAt(0),
                                                                      segmentAt(1));
    history.execute(merge);
    EXPECT_EQ(merge->mergedSegmentId(), QStringLiteral("M"));
    scene->setTimeline({segment(0, 6, 0, 6, QStringLiteral("other"))});
    testing::internal::CaptureStdout();
    merge->undo();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed to undo merge: merged segment not found\n");
}

TEST_F(SegmentCommands, ASkipRefitsTheTimelineToItsWidth) {
    viewModel->setContainerWidth(1020);
    history.execute(std::make_shared<ToggleTimelineSkipCommand>(scene.get(), viewModel.get(), QStringLiteral("S3"), true,
                                                                false));
    EXPECT_EQ(viewModel->duration(), 4);
    // 0.1 s later: (1020 − 20) / (4 × 100).
    EXPECT_TRUE(waitUntil([&] { return viewModel->scale() == 2.5; }));
}

TEST_F(SegmentCommands, ASkipOfNothingStillRefits) {
    viewModel->setContainerWidth(1020);
    history.execute(std::make_shared<ToggleTimelineSkipCommand>(scene.get(), viewModel.get(), QStringLiteral("S3"),
                                                                false, false));
    EXPECT_EQ(segmentsText(scene->timeline()), initialSegments);
    EXPECT_TRUE(waitUntil([&] { return viewModel->scale() == 1000.0 / 600; }));
}

// Steps made one after another, undone all and redone all: each undo shows the state before
// its step and each redo the state after it, also when a later step names a segment that an
// earlier cut made.
TEST_F(SegmentCommands, EveryRedoBringsBackWhatItsUndoTookBack) {
    using Step = std::function<void(SegmentCommands&)>;
    const Step cutAt2 = [](SegmentCommands& t) { t.viewModel->cutTimeline(2.02); };
    const Step cutAt4 = [](SegmentCommands& t) { t.viewModel->cutTimeline(4.03); };
    const auto removeSegment = [](qsizetype index) {
        return [index](SegmentCommands& t) { t.viewModel->toggleTimelineSkip(t.segmentAt(index).id); };
    };
    const Step mergeFirstTwo = [](SegmentCommands& t) { t.viewModel->mergeWithNext(t.segmentAt(0).id); };
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"two cuts and the removal of the middle", {cutAt2, cutAt4, removeSegment(1)}},
        {"a cut and the removal of the second half", {cutAt2, removeSegment(1)}},
        {"a cut of a half that a cut made", {cutAt4, cutAt2}},
        {"two cuts merged again", {cutAt2, cutAt4, mergeFirstTwo}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        history.clearHistory();
        scene->setTimeline({segment(0, 6, 0, 6, QStringLiteral("V"))});
        viewModel->setDuration(6);
        QStringList states{shownTimeline()};
        for (const Step& step : c.steps) {
            step(*this);
            ASSERT_EQ(history.undoStack().size(), states.size());
            states.append(shownTimeline());
            ASSERT_NE(states.last(), states[states.size() - 2]);
        }
        for (qsizetype i = states.size() - 2; i >= 0; --i) {
            history.undo();
            EXPECT_EQ(shownTimeline(), states[i]) << "after the undo of step " << i + 1;
        }
        for (qsizetype i = 1; i < states.size(); ++i) {
            history.redo();
            EXPECT_EQ(shownTimeline(), states[i]) << "after the redo of step " << i;
        }
        EXPECT_FALSE(history.canRedo());
    }
}

// A long seeded mix of cuts, removals, speed changes, merges, volume changes, undos and redos
// follows the states recorded on the way: an undo returns to the state before the step it takes
// back, a redo to the state after it, and a new step drops what could be redone.
TEST_F(SegmentCommands, ARandomRunOfEditsUndosAndRedosRetracesItsStates) {
    for (const unsigned seed : {1u, 7u, 42u, 2024u}) {
        SCOPED_TRACE(seed);
        history.clearHistory();
        scene->setTimeline({segment(0, 6, 0, 6, QStringLiteral("V"))});
        scene->setScenes({zoomBlock(0.5, 1.5, 2.0f, QStringLiteral("Z1")), zoomBlock(2.5, 5.5, 2.0f, QStringLiteral("Z2"))});
        viewModel->setDuration(6);
        std::mt19937 random(seed);
        const auto pick = [&random](qsizetype count) {
            return qsizetype(std::uniform_int_distribution<qsizetype>(0, count - 1)(random));
        };
        RetracedRun run(history, [this] { return shownTimeline(); });
        for (int step = 0; step < 300; ++step) {
            SCOPED_TRACE(step);
            const qsizetype segments = scene->timeline().size();
            const QString id = segmentAt(pick(segments)).id;
            switch (pick(7)) {
            case 0:
                viewModel->cutTimeline(std::uniform_real_distribution<double>(0, viewModel->duration())(random));
                break;
            case 1:
                if (segments > 2)
                    viewModel->toggleTimelineSkip(id);
                break;
            case 2: {
                const float speeds[] = {0.5f, 1.0f, 1.5f, 2.0f};
                const float oldSpeed = segmentAt(*firstIndexOfId(scene->timeline(), id)).speed;
                history.execute(std::make_shared<ChangeTimelineSpeedCommand>(scene.get(), viewModel.get(), id, oldSpeed,
                                                                             speeds[pick(4)]));
                break;
            }
            case 3:
                if (viewModel->canMergeWithNext(id))
                    viewModel->mergeWithNext(id);
                break;
            case 4: viewModel->changeTimelineMicrophoneVolume(id, float(pick(5)) / 4); break;
            case 5: ASSERT_TRUE(run.undo()); continue;
            case 6: ASSERT_TRUE(run.redo()); continue;
            }
            ASSERT_TRUE(run.stepped());
        }
    }
}
