#include "timeline_fixture.h"

#include "ui/timeline/block_drag.h"

using namespace qv;
using namespace qv::test;

namespace {

class BlockDragTest : public TimelineTest {
public:
    void SetUp() override {
        TimelineTest::SetUp();
        viewModel->setScale(1.0);
    }

    // Presses on the block at `pressX` (content points) halfway down, moves sideways through
    // the points and releases at the last one.
    bool drag(TrackType track, qsizetype index, BlockDrag::Kind kind, double pressX, const QList<double>& path) {
        const TimelineLayout layout = TimelineLayout::of(*viewModel);
        const TimelineLayout::Block* block = layout.block(track, index);
        EXPECT_NE(block, nullptr);
        if (!block)
            return false;
        const double y = block->rect.center().y();
        BlockDrag gesture(*viewModel, *block, kind, QPointF(pressX, y));
        for (const double x : path)
            gesture.moveTo(QPointF(x, y));
        return gesture.finish(QPointF(path.last(), y));
    }

    QString zoomTimes(qsizetype index) const {
        const TimelineZoomGroup& block = scene->scenes()[index];
        return QStringLiteral("[%1,%2]").arg(block.startTime).arg(block.endTime);
    }
    QString layoutTimes(qsizetype index) const {
        const LayoutGroup& block = scene->layoutGroups()[index];
        return QStringLiteral("[%1,%2]").arg(block.startTime).arg(block.endTime);
    }
    // The same drag; what it wrote of the resized block's kind on standard output.
    QStringList dragTraces(TrackType track, qsizetype index, BlockDrag::Kind kind, double pressX,
                           const QList<double>& path) {
        testing::internal::CaptureStdout();
        drag(track, index, kind, pressX, path);
        QStringList traces;
        for (const QString& line : QString::fromStdString(testing::internal::GetCapturedStdout()).split(u'\n'))
            if (line.startsWith(QStringLiteral("sceneType")))
                traces.append(line);
        return traces;
    }
};

} // namespace

TEST_F(BlockDragTest, AMoveIsClampedAndRecordedOnce) {
    // Z2 [2,4] between Z1 ending at 1.5 and Z3 starting at 5.
    const struct {
        const char* name;
        QList<double> path; // from a press at x 300
        const char* moved;
    } cases[] = {
        {"right, stopped at the next block", {320, 450, 600}, "[3,5]"},
        {"left, stopped at the previous block", {250, -200}, "[1.5,3.5]"},
        {"inside the limits", {310, 330, 350}, "[2.5,4.5]"},
        {"out and back", {700, 300}, "[2,4]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype commands = history.undoStack().size();
        ASSERT_TRUE(drag(TrackType::Zoom, 1, BlockDrag::Kind::Move, 300, c.path));
        EXPECT_EQ(zoomTimes(1), QString::fromLatin1(c.moved));
        EXPECT_EQ(history.undoStack().size(), commands + 1);
        EXPECT_EQ(lastCommand(), QStringLiteral("Update scene at index 1"));
        EXPECT_FALSE(viewModel->isOperationInProgress());
        EXPECT_EQ(viewModel->selectedZoomGroupId(), QStringLiteral("Z2"));
        history.undo();
        EXPECT_EQ(zoomTimes(1), QStringLiteral("[2,4]"));
        history.redo();
        EXPECT_EQ(zoomTimes(1), QString::fromLatin1(c.moved));
        history.undo();
    }
}

TEST_F(BlockDragTest, TheBlockFollowsLiveWithoutRecording) {
    const TimelineLayout layout = TimelineLayout::of(*viewModel);
    BlockDrag gesture(*viewModel, *layout.block(TrackType::Zoom, 1), BlockDrag::Kind::Move, QPointF(300, 50));
    gesture.moveTo({305, 50}); // below the threshold: nothing yet
    EXPECT_FALSE(gesture.isDragging());
    EXPECT_TRUE(viewModel->selectedZoomGroupId().isEmpty());
    for (const double x : {320.0, 340.0, 360.0}) {
        gesture.moveTo({x, 50});
        EXPECT_TRUE(viewModel->isOperationInProgress());
        // From the press, not from the last step: 0.2, 0.4, 0.6 s.
        EXPECT_NEAR(scene->scenes()[1].startTime, 2 + (x - 300) / 100, 1e-9);
    }
    EXPECT_TRUE(history.undoStack().isEmpty());
    EXPECT_TRUE(gesture.finish({360, 50}));
    EXPECT_EQ(history.undoStack().size(), 1);
}

// The threshold is a distance in any direction; only the sideways travel moves the block.
TEST_F(BlockDragTest, ThePressBecomesADragTenPointsAwayInAnyDirection) {
    const struct {
        QPointF by;
        bool drags;
        const char* moved;
    } cases[] = {
        {{0, 9.9}, false, "[2,4]"}, {{0, 10}, true, "[2,4]"}, {{-9, 0}, false, "[2,4]"},
        {{8, 8}, true, "[2.08,4.08]"}, {{-10, 0}, true, "[1.9,3.9]"},
    };
    const QPointF press(300, 50);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.moved);
        viewModel->clearSelection();
        const TimelineLayout layout = TimelineLayout::of(*viewModel);
        BlockDrag gesture(*viewModel, *layout.block(TrackType::Zoom, 1), BlockDrag::Kind::Move, press);
        gesture.moveTo(press + c.by);
        EXPECT_EQ(gesture.isDragging(), c.drags);
        EXPECT_EQ(viewModel->selectedZoomGroupId(), c.drags ? QStringLiteral("Z2") : QString());
        const qsizetype commands = history.undoStack().size();
        EXPECT_EQ(gesture.finish(press + c.by), c.drags);
        EXPECT_EQ(zoomTimes(1), QString::fromLatin1(c.moved));
        EXPECT_EQ(history.undoStack().size(), commands + (c.drags ? 1 : 0));
        if (c.drags)
            history.undo();
        EXPECT_EQ(zoomTimes(1), QStringLiteral("[2,4]"));
    }
}

TEST_F(BlockDragTest, ACancelledDragLeavesNothingBehind) {
    const TimelineLayout layout = TimelineLayout::of(*viewModel);
    BlockDrag gesture(*viewModel, *layout.block(TrackType::Zoom, 1), BlockDrag::Kind::ResizeRight, QPointF(394, 50));
    gesture.moveTo({450, 50});
    EXPECT_EQ(zoomTimes(1), QStringLiteral("[2,4.56]"));
    gesture.cancel();
    EXPECT_EQ(zoomTimes(1), QStringLiteral("[2,4]"));
    EXPECT_FALSE(viewModel->isOperationInProgress());
    EXPECT_FALSE(gesture.finish({450, 50}));
    EXPECT_TRUE(history.undoStack().isEmpty());
}

TEST_F(BlockDragTest, AShortPressIsNoDrag) {
    EXPECT_FALSE(drag(TrackType::Zoom, 1, BlockDrag::Kind::Move, 300, {303, 309}));
    EXPECT_EQ(zoomTimes(1), QStringLiteral("[2,4]"));
    EXPECT_TRUE(history.undoStack().isEmpty());
    EXPECT_TRUE(viewModel->selectedZoomGroupId().isEmpty());
}

TEST_F(BlockDragTest, AResizeKeepsTwoSecondsAndRecordsTheClampedSpan) {
    const struct {
        const char* name;
        BlockDrag::Kind kind;
        double press;
        QList<double> path;
        const char* resized;
    } cases[] = {
        {"right edge, stopped at the next block", BlockDrag::Kind::ResizeRight, 394, {450, 700}, "[2,5]"},
        {"left edge, stopped at the previous block", BlockDrag::Kind::ResizeLeft, 206, {150, 50}, "[1.5,4]"},
        {"left edge, stopped at two seconds", BlockDrag::Kind::ResizeLeft, 206, {260, 380}, "[2,4]"},
        {"right edge grows then shrinks below two seconds", BlockDrag::Kind::ResizeRight, 394, {460, 250}, "[2,4]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype commands = history.undoStack().size();
        // One line as the drag starts, then one for each step of the edge.
        EXPECT_EQ(dragTraces(TrackType::Zoom, 1, c.kind, c.press, c.path),
                  QStringList(c.path.size() + 1, QStringLiteral("sceneType: zoom")));
        EXPECT_EQ(zoomTimes(1), QString::fromLatin1(c.resized));
        // Always one step, so that undo knows what the scene holds.
        EXPECT_EQ(history.undoStack().size(), commands + 1);
        history.undo();
        EXPECT_EQ(zoomTimes(1), QStringLiteral("[2,4]"));
    }
}

TEST_F(BlockDragTest, LayoutBlocksMoveAndResizeTheSameWay) {
    scene->setScenes({}); // the layout track alone is expanded
    // Only a resize says which kind of block it looks up.
    EXPECT_EQ(dragTraces(TrackType::Layout, 0, BlockDrag::Kind::Move, 200, {250, 400}), QStringList());
    EXPECT_EQ(layoutTimes(0), QStringLiteral("[2,4]")); // stopped by L2 at 4
    EXPECT_EQ(lastCommand(), QStringLiteral("Update layout at index 0 time from (1.0, 3.0) to (2.0, 4.0)"));
    EXPECT_EQ(viewModel->selectedLayoutGroupId(), QStringLiteral("L1"));
    EXPECT_EQ(dragTraces(TrackType::Layout, 1, BlockDrag::Kind::ResizeLeft, 406, {500}),
              QStringList(2, QStringLiteral("sceneType: layout")));
    EXPECT_EQ(layoutTimes(1), QStringLiteral("[4,6]")); // a 2 s block cannot shrink
    history.undo();
    history.undo();
    EXPECT_EQ(layoutTimes(0), QStringLiteral("[1,3]"));
}
