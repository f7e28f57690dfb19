// The timeline in a window on the real X server (the test environment's Xvfb), driven as a user
// drives it: a drag through XTest, also right after a click, the window minimized and brought back,
// the tracks and blocks walked with the keyboard as a screen reader reads them.

#include "timeline_fixture.h"

#include "support/accessibility_walk.h"
#include "support/screenshots.h"
#include "support/test_support.h"
#include "support/xtest_input.h"
#include "ui/timeline/block_menus.h"
#include "ui/timeline/playback_controls.h"
#include "ui/timeline/timeline_panel.h"
#include "ui/timeline/timeline_view.h"

#include <QAccessible>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QGuiApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <optional>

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

namespace {

// What a screen reader is told has the focus, for as long as it lives: the names in order; and
// the new names of items it is told were renamed.
class FocusAnnouncements {
public:
    FocusAnnouncements() {
        names().clear();
        renamed().clear();
        m_previous = QAccessible::installUpdateHandler(&record);
    }
    ~FocusAnnouncements() { QAccessible::installUpdateHandler(m_previous); }
    FocusAnnouncements(const FocusAnnouncements&) = delete;
    FocusAnnouncements& operator=(const FocusAnnouncements&) = delete;

    static QStringList& names() {
        static QStringList announced;
        return announced;
    }
    static QStringList& renamed() {
        static QStringList announced;
        return announced;
    }
    QString last() const { return names().isEmpty() ? QString() : names().last(); }

private:
    static void record(QAccessibleEvent* event) {
        if (event->type() == QAccessible::Focus || event->type() == QAccessible::NameChanged)
            if (QAccessibleInterface* target = event->accessibleInterface())
                (event->type() == QAccessible::Focus ? names() : renamed()) << target->text(QAccessible::Name);
    }
    QAccessible::UpdateHandler m_previous = nullptr;
};

// What the timeline of the fixture says in one language.
struct SpokenTimeline {
    const char* language;
    QString timeline;
    QStringList items; // tracks, each followed by its blocks
};

class TimelineKeyboardTest : public TimelineTest, public testing::WithParamInterface<SpokenTimeline> {};

QString item(const SpokenTimeline& spoken, int index) {
    return spoken.items.value(index);
}

} // namespace

// Tab reaches the timeline as one stop; the arrows walk its tracks and blocks, each announced by
// its name; Space and Return act as a click, the menu keys open the block's own menu, and Return
// on an empty track makes a block at the playhead. Space after a click on the timeline plays.
TEST_P(TimelineKeyboardTest, TheKeyboardWalksTracksAndBlocksAsAScreenReaderHearsThem) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server (run under scripts/test-env)";
    XTestInput input;
    ASSERT_TRUE(input.isOpen());
    // The accessibility bus starts when asked, as a screen reader asks for it; Qt then speaks.
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    ASSERT_TRUE(bus) << "no session bus";
    bus->startService(QStringLiteral("org.a11y.Bus"));
    ASSERT_TRUE(QTest::qWaitFor([] { return QAccessible::isActive(); }, test::milliseconds(test::busyMachineTimeout)))
        << "no accessibility bus listens";
    const SpokenTimeline& spoken = GetParam();
    const InterfaceLanguage language(spoken.language);
    FocusAnnouncements announced;

    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* before = new QPushButton(QStringLiteral("before"), &window);
    column->addWidget(before);
    auto* panel = new TimelinePanel(*viewModel, &window);
    column->addWidget(panel);
    window.resize(1000, int(viewModel->totalTimelineHeight()) + 120);
    window.move(40, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    before->setFocus();
    TimelineView& view = *panel->timelineView();
    const auto waitFor = [](const std::function<bool()>& done) {
        return QTest::qWaitFor(done, test::milliseconds(test::busyMachineTimeout));
    };

    for (int presses = 0; presses < 40 && !view.hasFocus(); ++presses)
        input.key(XK_Tab);
    ASSERT_TRUE(view.hasFocus()) << "Tab never reached the timeline";
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&view);
    ASSERT_TRUE(accessible);
    EXPECT_EQ(accessible->text(QAccessible::Name), spoken.timeline);
    QStringList items;
    for (int index = 0; index < accessible->childCount(); ++index)
        items << accessible->child(index)->text(QAccessible::Name);
    EXPECT_EQ(items, spoken.items);
    // The keyboard starts on the segment under the playhead.
    ASSERT_TRUE(waitFor([&] { return announced.last() == item(spoken, 1); }))
        << announced.names().join(u'|').toStdString();
    EXPECT_EQ(accessible->focusChild()->text(QAccessible::Name), item(spoken, 1));
    saveScreenshot(window, QStringLiteral("timeline_keyboard_focus"));

    // Along a track and across tracks, each step announced: V2, then Z2 and L1 under its start.
    struct Step {
        unsigned long key;
        TrackType track;
        const char* block;
        int spokenIndex;
    };
    const Step steps[] = {{XK_Right, TrackType::Video, "V2", 2},  {XK_Right, TrackType::Video, "V2", 2},
                          {XK_Down, TrackType::Zoom, "Z2", 5},    {XK_Down, TrackType::Layout, "L1", 8},
                          {XK_Down, TrackType::Layout, "L1", 8},  {XK_Up, TrackType::Zoom, "Z1", 4},
                          {XK_Left, TrackType::Zoom, "Z1", 4},    {XK_Right, TrackType::Zoom, "Z2", 5},
                          {XK_Up, TrackType::Video, "V2", 2}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.block);
        input.key(step.key);
        EXPECT_TRUE(waitFor([&] { return view.keyFocus().blockId == QLatin1String(step.block); }));
        EXPECT_EQ(view.keyFocus().track, step.track);
        EXPECT_EQ(announced.last(), item(spoken, step.spokenIndex));
        QAccessibleInterface* focused = accessible->focusChild();
        ASSERT_TRUE(focused);
        EXPECT_EQ(focused->text(QAccessible::Name), item(spoken, step.spokenIndex));
        EXPECT_TRUE(focused->state().focused);
    }

    // Space and Return select as a click does, and the playhead goes to the block.
    input.key(XK_space);
    EXPECT_EQ(viewModel->selectedVideoGroupId(), QStringLiteral("V2"));
    EXPECT_NEAR(viewModel->currentTime(), 2, 0.02);
    EXPECT_FALSE(viewModel->isPlaying()) << "Space on the focused timeline is the block's";
    input.key(XK_Down);
    input.key(XK_Right);
    ASSERT_EQ(view.keyFocus().blockId, QStringLiteral("Z3"));
    input.key(XK_Return);
    EXPECT_EQ(viewModel->selectedZoomGroupId(), QStringLiteral("Z3"));
    EXPECT_NEAR(viewModel->currentTime(), 5, 0.02);
    EXPECT_TRUE(accessible->child(6)->state().selected);

    // The menu key and Shift+F10 open the menu a right click opens on that block. It runs its
    // own loop until it closes: its entries are read there and it is closed.
    const auto expectMenu = [&](std::initializer_list<unsigned long> keys, QMenu* expected) {
        std::unique_ptr<QMenu> same(expected);
        std::optional<QStringList> shown;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()); menu && !shown) {
                shown = entryNames(*menu);
                menu->close();
            }
        });
        poll.start();
        input.pressKeys(keys);
        ASSERT_TRUE(waitFor([&] { return shown.has_value() && QApplication::activePopupWidget() == nullptr; }));
        EXPECT_EQ(*shown, entryNames(*same));
        EXPECT_TRUE(waitFor([&] { return view.hasFocus(); }));
    };
    expectMenu({XK_Menu}, makeZoomBlockMenu(*viewModel, scene->scenes()[2], 2, nullptr));
    input.key(XK_Down);
    ASSERT_EQ(view.keyFocus().blockId, QStringLiteral("L2"));
    expectMenu({XK_Shift_L, XK_F10}, makeLayoutBlockMenu(*viewModel, scene->layoutGroups()[1], 1, nullptr));
    input.key(XK_Up);
    input.key(XK_Up);
    ASSERT_EQ(view.keyFocus().blockId, QStringLiteral("V2"));
    expectMenu({XK_Shift_L, XK_F10}, makeVideoBlockMenu(*viewModel, scene->timeline()[1], 1, nullptr));

    // On a track without blocks Return makes one where the playhead stands, and the keyboard goes
    // on with it.
    viewModel->setIsZoomTrackEnabled(true);
    scene->setScenes({});
    viewModel->setCurrentTime(1);
    viewModel->setLastTime(1);
    input.key(XK_Down);
    ASSERT_EQ(view.keyFocus(), (TimelineView::KeyFocus{TrackType::Zoom, {}}));
    EXPECT_EQ(announced.last(), item(spoken, 3));
    input.key(XK_Return);
    ASSERT_TRUE(waitFor([&] { return scene->scenes().size() == 1; }));
    EXPECT_NEAR(scene->scenes()[0].startTime, 1, 0.02);
    EXPECT_EQ(view.keyFocus().blockId, scene->scenes()[0].id);
    EXPECT_EQ(announced.last(), accessible->focusChild()->text(QAccessible::Name));
    EXPECT_NE(announced.last(), item(spoken, 3));

    // Focused by a click, the timeline leaves Space to playback.
    input.click(view.viewport()->mapToGlobal(QPoint(view.viewport()->width() / 2, 4)));
    ASSERT_TRUE(waitFor([&] { return view.hasFocus(); }));
    input.key(XK_space);
    EXPECT_TRUE(waitFor([&] { return viewModel->isPlaying(); }));
    input.key(XK_space);
    EXPECT_TRUE(waitFor([&] { return !viewModel->isPlaying(); }));
}

// A zoom block reads whether it zooms by itself or where it is told, and a disabled block of
// either track, drawn pale, reads so; the focused block's new name is announced.
TEST_F(TimelineXTest, ABlockReadsItsZoomKindAndWhetherItIsDisabled) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server (run under scripts/test-env)";
    XTestInput input;
    ASSERT_TRUE(input.isOpen());
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    ASSERT_TRUE(bus) << "no session bus";
    bus->startService(QStringLiteral("org.a11y.Bus"));
    ASSERT_TRUE(QTest::qWaitFor([] { return QAccessible::isActive(); }, test::milliseconds(test::busyMachineTimeout)))
        << "no accessibility bus listens";
    FocusAnnouncements announced;
    TimelinePanel panel(*viewModel);
    panel.resize(1000, int(viewModel->totalTimelineHeight()) + 80);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    panel.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    TimelineView& view = *panel.timelineView();
    for (int presses = 0; presses < 40 && !view.hasFocus(); ++presses)
        input.key(XK_Tab);
    ASSERT_TRUE(view.hasFocus());
    input.key(XK_Down);
    ASSERT_EQ(view.keyFocus().blockId, QStringLiteral("Z1"));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&view);
    const auto waitFor = [](const std::function<bool()>& done) {
        return QTest::qWaitFor(done, test::milliseconds(test::busyMachineTimeout));
    };

    struct Spoken {
        const char* language;
        QString autoZoom, manualZoom, disabledZoom, disabledLayout;
    };
    const Spoken languages[] = {
        {"en", QStringLiteral("Auto zoom 1.5x, 0:00.50 to 0:01.50"), QStringLiteral("Manual zoom 1.5x, 0:00.50 to 0:01.50"),
         QStringLiteral("Manual zoom 1.5x, 0:00.50 to 0:01.50, disabled"),
         QStringLiteral("Layout Off, 0:04.00 to 0:06.00, disabled")},
        {"zh-Hans", QStringLiteral("自动缩放 1.5 倍，0:00.50 至 0:01.50"), QStringLiteral("手动缩放 1.5 倍，0:00.50 至 0:01.50"),
         QStringLiteral("手动缩放 1.5 倍，0:00.50 至 0:01.50，已禁用"), QStringLiteral("布局：关闭，0:04.00 至 0:06.00，已禁用")}};
    for (const Spoken& spoken : languages) {
        SCOPED_TRACE(spoken.language);
        const InterfaceLanguage language(spoken.language);
        // The zoom track's first block, and the layout track's second.
        const auto zoomName = [&] { return accessible->child(4)->text(QAccessible::Name); };
        const auto layoutName = [&] { return accessible->child(9)->text(QAccessible::Name); };
        EXPECT_EQ(zoomName(), spoken.autoZoom);
        scene->updateSceneIsManual(0, true);
        EXPECT_TRUE(waitFor([&] { return zoomName() == spoken.manualZoom; })) << zoomName().toStdString();
        EXPECT_TRUE(waitFor([&] { return announced.renamed().contains(spoken.manualZoom); }));
        viewModel->toggleSceneDisabled(0);
        EXPECT_TRUE(waitFor([&] { return zoomName() == spoken.disabledZoom; })) << zoomName().toStdString();
        EXPECT_TRUE(waitFor([&] { return announced.renamed().contains(spoken.disabledZoom); }));
        const QString enabledLayout = accessible->child(8)->text(QAccessible::Name);
        viewModel->toggleLayoutDisabled(1);
        EXPECT_TRUE(waitFor([&] { return layoutName() == spoken.disabledLayout; })) << layoutName().toStdString();
        EXPECT_EQ(accessible->child(8)->text(QAccessible::Name), enabledLayout) << "the enabled block beside it";

        viewModel->toggleSceneDisabled(0);
        viewModel->toggleLayoutDisabled(1);
        scene->updateSceneIsManual(0, false);
        EXPECT_TRUE(waitFor([&] { return zoomName() == spoken.autoZoom; })) << zoomName().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Languages, TimelineKeyboardTest,
    testing::Values(
        SpokenTimeline{"en", QStringLiteral("Timeline"),
                       {QStringLiteral("Video Track"), QStringLiteral("Clip, 0:00.00 to 0:02.00"),
                        QStringLiteral("Clip, 0:02.00 to 0:06.00"), QStringLiteral("Zoom Track"),
                        QStringLiteral("Auto zoom 1.5x, 0:00.50 to 0:01.50"), QStringLiteral("Auto zoom 2.0x, 0:02.00 to 0:04.00"),
                        QStringLiteral("Auto zoom 1.2x, 0:05.00 to 0:05.80"), QStringLiteral("Layout Track"),
                        QStringLiteral("Layout Default, 0:01.00 to 0:03.00"),
                        QStringLiteral("Layout Off, 0:04.00 to 0:06.00")}},
        SpokenTimeline{"zh-Hans", QStringLiteral("时间线"),
                       {QStringLiteral("视频轨道"), QStringLiteral("片段，0:00.00 至 0:02.00"),
                        QStringLiteral("片段，0:02.00 至 0:06.00"), QStringLiteral("缩放轨道"),
                        QStringLiteral("自动缩放 1.5 倍，0:00.50 至 0:01.50"), QStringLiteral("自动缩放 2.0 倍，0:02.00 至 0:04.00"),
                        QStringLiteral("自动缩放 1.2 倍，0:05.00 至 0:05.80"), QStringLiteral("布局轨道"),
                        QStringLiteral("布局：默认，0:01.00 至 0:03.00"), QStringLiteral("布局：关闭，0:04.00 至 0:06.00")}}),
    [](const testing::TestParamInfo<SpokenTimeline>& info) {
        return QString::fromLatin1(info.param.language).remove(u'-').toStdString();
    });
