// The timeline in a window on the real X server (the test environment's Xvfb), driven as a user
// drives it: a drag through XTest, also right after a click, the window minimized and brought back.

#include "timeline_fixture.h"

#include "support/screenshots.h"
#include "support/test_support.h"
#include "support/xtest_input.h"
#include "ui/timeline/playback_controls.h"
#include "ui/timeline/timeline_panel.h"
#include "ui/timeline/timeline_view.h"

#include <QGuiApplication>
#include <QScrollBar>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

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

    // A press right after a click, which Qt reports as a double-click, drags as any press does.
    input.click(start);
    input.drag(start, start + QPoint(100, 0), 5);
    EXPECT_EQ(history.undoStack().size(), 1) << "the second press of a quick pair was lost";
    EXPECT_NEAR(scene->scenes()[1].startTime, 2 + moved, 0.02);
}

namespace {

// The show and hide events a widget receives, and whether the window system sent them.
class ShowAndHideEvents : public QObject {
public:
    explicit ShowAndHideEvents(QWidget& widget) { widget.installEventFilter(this); }
    QList<std::pair<QEvent::Type, bool>> events;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
            events.append({event->type(), event->spontaneous()});
        return false;
    }
};

} // namespace

// Minimizing the window and bringing it back leaves the timeline as the user left it: its zoom,
// its scroll and the playback, whether the application or the window manager minimizes it. The
// panel's first showing fits the timeline to the width; the panel truly going away pauses.
TEST_F(TimelineXTest, MinimizingAndRestoringTheWindowKeepsZoomScrollAndPlayback) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server (run under scripts/test-env)";
    XTestInput input;
    ASSERT_TRUE(input.isOpen());
    viewModel->setDuration(6);
    const double before = viewModel->scale();

    QWidget window;
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    auto* panel = new TimelinePanel(*viewModel, &window);
    column->addWidget(panel);
    window.resize(1000, int(viewModel->totalTimelineHeight()) + 24);
    window.move(40, 40);
    ShowAndHideEvents seen(*panel);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const double width = panel->timelineView()->viewport()->width();
    const double fitted = std::min((width - 20) / 600, std::min(width / 200, 5.0));
    ASSERT_NE(before, fitted);
    EXPECT_NEAR(viewModel->scale(), fitted, 1e-9) << "the first showing fits the width";
    QScrollBar* scroll = panel->timelineView()->horizontalScrollBar();

    struct Way {
        const char* name;
        std::function<void()> minimize;
        std::function<void()> restore;
    };
    std::vector<Way> ways = {{"by the application", [&] { window.showMinimized(); }, [&] { window.showNormal(); }}};
    // A window manager minimizes and brings back the window by itself, as its user asks it to;
    // it takes the window off the screen and puts it back.
    const bool managed = input.workspaceCount().has_value();
    if (managed)
        ways.push_back({"by the window manager", [&] { input.minimizeWindow(window.winId()); },
                        [&] { input.activateWindow(window.winId()); }});
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // Zoomed in, scrolled along, playing.
        viewModel->setScale(4);
        ASSERT_GT(scroll->maximum(), 700);
        scroll->setValue(700);
        if (!viewModel->isPlaying())
            panel->playbackControls()->togglePlayback();
        ASSERT_TRUE(viewModel->isPlaying());
        seen.events.clear();
        way.minimize();
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return window.isMinimized() && seen.events.contains({QEvent::Hide, true}) &&
                   !(managed && input.isViewable(window.winId()));
        }, test::milliseconds(test::busyMachineTimeout)));
        way.restore();
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return !window.isMinimized() && seen.events.contains({QEvent::Show, true}) &&
                   input.isViewable(window.winId());
        }, test::milliseconds(test::busyMachineTimeout)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        EXPECT_EQ(viewModel->scale(), 4) << "the zoom";
        EXPECT_EQ(scroll->value(), 700) << "the scroll";
        EXPECT_TRUE(viewModel->isPlaying()) << "the playback";
    }
    saveScreenshot(window, QStringLiteral("timeline_after_restore"));

    // The panel going away pauses; shown again, it fits the width anew.
    panel->hide();
    EXPECT_FALSE(viewModel->isPlaying());
    panel->show();
    EXPECT_NEAR(viewModel->scale(), fitted, 1e-9);
    // So does the window closing.
    panel->playbackControls()->togglePlayback();
    ASSERT_TRUE(viewModel->isPlaying());
    window.close();
    EXPECT_FALSE(viewModel->isPlaying());
}
