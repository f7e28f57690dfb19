// A user's drag on the real X server (the test environment's Xvfb), driven through XTest.

#include "timeline_fixture.h"

#include "support/screenshots.h"
#include "support/test_support.h"
#include "ui/timeline/timeline_panel.h"
#include "ui/timeline/timeline_view.h"

#include <QGuiApplication>
#include <QShortcut>
#include <QTest>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace qv;
using namespace qv::test;
using namespace std::chrono_literals;

namespace {

// XTest input on the display the application uses.
class FakeInput {
public:
    FakeInput() : m_display(XOpenDisplay(nullptr)) {}
    ~FakeInput() {
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool isOpen() const { return m_display; }
    void moveTo(QPoint position) {
        XTestFakeMotionEvent(m_display, DefaultScreen(m_display), position.x(), position.y(), CurrentTime);
        settle();
    }
    void button(bool press) {
        XTestFakeButtonEvent(m_display, 1, press, CurrentTime);
        settle();
    }
    void key(KeySym symbol, bool press) {
        XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, symbol), press, CurrentTime);
        settle();
    }

private:
    // Lets the server deliver the event and the application handle it.
    void settle() {
        XSync(m_display, False);
        QTest::qWait(30);
    }

    Display* m_display;
};

class TimelineXTest : public TimelineTest {};

} // namespace

TEST_F(TimelineXTest, DraggingAZoomBlockMovesItAndOneUndoRestoresIt) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server (run under scripts/test-env)";
    FakeInput input;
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
    QTest::qWait(100);

    TimelineView& view = *panel.timelineView();
    const TimelineLayout::Block* block = view.layout().block(TrackType::Zoom, 1);
    ASSERT_NE(block, nullptr);
    const QPoint start = view.viewport()->mapToGlobal(view.viewportPoint(block->rect.center()).toPoint());
    const double scale = viewModel->scale();

    input.moveTo(start);
    input.button(true);
    for (int step = 1; step <= 5; ++step)
        input.moveTo(start + QPoint(20 * step, 0));
    input.button(false);

    const double moved = 100 / (scale * 100);
    ASSERT_EQ(history.undoStack().size(), 1);
    EXPECT_EQ(lastCommand(), QStringLiteral("Update scene at index 1"));
    EXPECT_NEAR(scene->scenes()[1].startTime, 2 + moved, 0.02);
    EXPECT_NEAR(scene->scenes()[1].endTime, 4 + moved, 0.02);
    EXPECT_EQ(viewModel->selectedZoomGroupId(), QStringLiteral("Z2"));
    saveScreenshot(window, QStringLiteral("timeline_xtest_after_drag"));

    input.key(XK_Control_L, true);
    input.key(XK_z, true);
    input.key(XK_z, false);
    input.key(XK_Control_L, false);
    EXPECT_EQ(history.undoStack().size(), 0);
    EXPECT_EQ(scene->scenes()[1].startTime, 2);
    EXPECT_EQ(scene->scenes()[1].endTime, 4);
}
