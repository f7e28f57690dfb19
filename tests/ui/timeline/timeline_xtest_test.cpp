// A user's drag on the real X server (the test environment's Xvfb), driven through XTest.

#include "timeline_fixture.h"

#include "support/screenshots.h"
#include "support/test_support.h"
#include "support/xtest_input.h"
#include "ui/timeline/timeline_panel.h"
#include "ui/timeline/timeline_view.h"

#include <QGuiApplication>
#include <QShortcut>
#include <QTest>

#include <X11/keysym.h>

using namespace qv;
using namespace qv::test;
using namespace std::chrono_literals;

namespace {

class TimelineXTest : public TimelineTest {};

} // namespace

TEST_F(TimelineXTest, DraggingAZoomBlockMovesItAndOneUndoRestoresIt) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server (run under scripts/test-env)";
    XTestInput input;
    ASSERT_TRUE(input.isOpen());
    scene->setLayoutGroups({}); // the zoom track alone, expanded

    QWidget window;
    TimelinePanel panel(*viewModel, &window);
    panel.resize(1000, int(viewModel->totalTimelineHeight()) + 24);
    window.resize(panel.size());
    // The editor's undo key; the timeline only records the command.
    auto* undo = new QShortcut(QKeySequence::Undo, &window);
    QObject::connect(undo, &QShortcut::activated, &history, &EditHistoryManager::undo);
    window.move(40, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    TimelineView& view = *panel.timelineView();
    const TimelineLayout::Block* block = view.layout().block(TrackType::Zoom, 1);
    ASSERT_NE(block, nullptr);
    const QPoint start = view.viewport()->mapToGlobal(view.viewportPoint(block->rect.center()).toPoint());
    const double scale = viewModel->scale();

    input.drag(start, start + QPoint(100, 0), 5);

    const double moved = 100 / (scale * 100);
    ASSERT_EQ(history.undoStack().size(), 1);
    EXPECT_EQ(lastCommand(), QStringLiteral("Update scene at index 1"));
    EXPECT_NEAR(scene->scenes()[1].startTime, 2 + moved, 0.02);
    EXPECT_NEAR(scene->scenes()[1].endTime, 4 + moved, 0.02);
    EXPECT_EQ(viewModel->selectedZoomGroupId(), QStringLiteral("Z2"));
    saveScreenshot(window, QStringLiteral("timeline_xtest_after_drag"));

    input.pressKeys({XK_Control_L, XK_z});
    EXPECT_EQ(history.undoStack().size(), 0);
    EXPECT_EQ(scene->scenes()[1].startTime, 2);
    EXPECT_EQ(scene->scenes()[1].endTime, 4);
}
