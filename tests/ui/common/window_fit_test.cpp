// Our windows as the registry opens them, on the screen the test runs on (its variants: a laptop
// of 1366x768 at a scale of 1.25, 800x600, with and without a window manager), and moved to a
// smaller second display: every visible control lies inside the window's visible area or is
// reached by scrolling to it, and none covers another. Where the screen holds what a window's
// content needs, nothing scrolls.
#include "application_windows.h"
#include "window_fit_project.h"

#include "project/app_language.h"
#include "recording/display_state.h"
#include "shell/window_manager.h"
#include "support/screenshots.h"
#include "support/test_support.h"
#include "support/x11_stacking.h"
#include "support/xtest_input.h"
#include "ui/common/content_scroll_area.h"
#include "ui/editor/editor_layout.h"
#include "ui/editor/editor_title_bar.h"
#include "ui/editor/editor_window.h"
#include "ui/editor/export_button.h"
#include "ui/editor/export_options_sheet.h"
#include "ui/recorder/extra_monitor.h"
#include "ui/recorder/launcher_panels.h"
#include "ui/recorder/launcher_view_model.h"
#include "ui/recorder/launcher_window.h"
#include "ui/settings/settings_window.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace qv {
namespace {

using namespace std::chrono_literals;

// What a user reads or works: buttons, sliders and scroll bars, fields, menus, labels with text,
// and the scrolling views themselves (the timeline's tracks), but not the areas that hold a whole
// window's content.
bool isControl(const QWidget* widget) {
    if (qobject_cast<const ContentScrollArea*>(widget))
        return false;
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return !label->text().isEmpty();
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QAbstractSlider*>(widget) ||
           qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QKeySequenceEdit*>(widget) ||
           qobject_cast<const QProgressBar*>(widget) || qobject_cast<const QAbstractScrollArea*>(widget);
}

QString describe(const QWidget* widget) {
    return test::describeControl(widget);
}

QString describe(const QRect& rect) {
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// The visible controls of the window, the outermost of nested ones (a spin box, not its field).
QList<QWidget*> controlsOf(QWidget& window) {
    QList<QWidget*> controls;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (widget->window() != &window || !widget->isVisible() || !isControl(widget))
            continue;
        bool nested = false;
        for (QWidget* up = widget->parentWidget(); up && up != &window && !nested; up = up->parentWidget())
            nested = isControl(up);
        if (!nested)
            controls.append(widget);
    }
    return controls;
}

// The part of the control the window shows as it stands: its rectangle in the window's
// coordinates, cut by every widget it lies in.
QRect shownPart(QWidget* control, QWidget& window) {
    QRect shown = QRect(control->mapTo(&window, QPoint(0, 0)), control->size());
    for (QWidget* up = control->parentWidget(); up; up = up->parentWidget()) {
        shown &= QRect(up->mapTo(&window, QPoint(0, 0)), up->size());
        if (up == &window)
            break;
    }
    return shown;
}

// What the user cannot reach or read: a window that leaves its screen's available area, two
// controls over each other, a control squeezed below the least it needs, or cut by anything it
// lies in once every scroll area it is in has scrolled to it. Empty when the window is sound.
QStringList faultsOf(QWidget& window) {
    QStringList faults;
    const QRect area = window.screen()->availableGeometry();
    if (!area.contains(window.frameGeometry()))
        faults << QStringLiteral("the window stands at %1 outside %2").arg(describe(window.frameGeometry()), describe(area));
    const QList<QWidget*> controls = controlsOf(window);
    for (qsizetype i = 0; i < controls.size(); ++i) {
        const QRect first = shownPart(controls[i], window);
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            if (controls[i]->isAncestorOf(controls[j]) || controls[j]->isAncestorOf(controls[i]))
                continue;
            const QRect both = first & shownPart(controls[j], window);
            if (!both.isEmpty())
                faults << QStringLiteral("%1 and %2 overlap at %3")
                              .arg(describe(controls[i]), describe(controls[j]), describe(both));
        }
    }
    for (QWidget* control : controls) {
        // Below the least a layout would give it: a text cut short, a button a sliver. A
        // scrolling view's least is Qt's generic guess; its content scrolls in whatever it gets.
        const QSize least = qobject_cast<QAbstractScrollArea*>(control)
                                ? QSize(1, 1)
                                : QLayout::closestAcceptableSize(control, QSize(0, 0));
        if (control->width() < least.width() || control->height() < least.height()) {
            faults << QStringLiteral("%1 is squeezed to %2 of %3x%4")
                          .arg(describe(control), describe(control->geometry()))
                          .arg(least.width())
                          .arg(least.height());
            continue;
        }
        for (QWidget* up = control->parentWidget(); up && up != &window; up = up->parentWidget())
            if (auto* scroll = qobject_cast<QScrollArea*>(up))
                scroll->ensureWidgetVisible(control, 0, 0);
        for (QWidget* up = control->parentWidget(); up; up = up->parentWidget()) {
            const QRect inside(control->mapTo(up, QPoint(0, 0)), control->size());
            if (!up->rect().contains(inside)) {
                faults << QStringLiteral("%1 at %2 is cut by %3 of %4")
                              .arg(describe(control), describe(inside), describe(up), describe(up->rect()));
                break;
            }
            if (up == &window)
                break;
        }
    }
    return faults;
}

// Whether a scroll area holding a whole window's content shows a scroll bar.
bool scrolls(QWidget& window) {
    for (ContentScrollArea* area : window.findChildren<ContentScrollArea*>())
        if (area->horizontalScrollBar()->isVisible() || area->verticalScrollBar()->isVisible())
            return true;
    return false;
}

class WindowFitTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { LanguageManager::shared().setSelectedLanguage(AppLanguage::English); }

    void SetUp() override { test::installApplicationWindows(); }
    void TearDown() override { test::closeApplicationWindows(); }

    // The screen this run stands for, in the screenshots' names.
    static QString screenName() {
        QString name = qEnvironmentVariable("QUORVEX_TEST_SCREEN_SIZE", QStringLiteral("1280x800"));
        if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
            name += QStringLiteral("_at_") + qEnvironmentVariable("QT_SCALE_FACTOR");
        if (!qEnvironmentVariableIsEmpty("QUORVEX_TEST_WINDOW_MANAGER"))
            name += QLatin1Char('_') + qEnvironmentVariable("QUORVEX_TEST_WINDOW_MANAGER");
        return name;
    }

    // Checks the window as it is shown, once the window manager has placed it: a window manager
    // frames and moves it after it is mapped.
    static void expectFits(QWidget& window, const QString& name) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QStringList faults;
        test::waitUntil([&] {
            // Layouts asked for by the last changes (a text that came in) run first.
            QApplication::processEvents();
            faults = faultsOf(window);
            return faults.isEmpty();
        });
        // As the user first sees it: the check scrolled to every control.
        for (ContentScrollArea* area : window.findChildren<ContentScrollArea*>()) {
            area->horizontalScrollBar()->setValue(0);
            area->verticalScrollBar()->setValue(0);
        }
        test::saveScreenshot(window, QStringLiteral("window_fit_%1_%2").arg(name, screenName()));
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
        // Each window's own sizes stand where the screen holds them: it scrolls only when it must.
        const QMargins frame(window.geometry().left() - window.frameGeometry().left(),
                             window.geometry().top() - window.frameGeometry().top(),
                             window.frameGeometry().right() - window.geometry().right(),
                             window.frameGeometry().bottom() - window.geometry().bottom());
        const QSize room = window.screen()->availableGeometry().size().shrunkBy(frame);
        const QSize needed = window.minimumSizeHint();
        if (needed.width() <= room.width() && needed.height() <= room.height()) {
            EXPECT_FALSE(scrolls(window)) << "needs " << needed.width() << "x" << needed.height() << " of "
                                          << room.width() << "x" << room.height();
        }
    }

    QTemporaryDir m_work;
};

TEST_F(WindowFitTest, TheLauncherFitsItsScreen) {
    WindowManager::shared().showMainWindow();
    QPointer<QWidget> launcher = WindowManager::shared().window(WindowRegistry::mainWindow);
    ASSERT_TRUE(qobject_cast<LauncherWindow*>(launcher));
    // As it is mapped: a window resized while its manager frames it may be put where Qt last heard
    // it stood, the screen's corner, its title bar above the screen.
    const QSize mapped = launcher->size();
    expectFits(*launcher, QStringLiteral("launcher"));
    EXPECT_EQ(launcher->size(), mapped) << "the launcher is mapped at " << mapped.width() << "x" << mapped.height()
                                        << ", then resized to " << launcher->width() << "x" << launcher->height();
    // A launcher too tall for its screen widens by the scroll bar rather than scrolling sideways.
    auto* area = launcher->findChild<ContentScrollArea*>();
    ASSERT_NE(area, nullptr);
    EXPECT_TRUE(test::waitUntil([&] { return !area->horizontalScrollBar()->isVisible(); }))
        << "the launcher is " << launcher->width() << " wide";
    // The keyboard reaches every control, each scrolled into sight as the focus comes to it.
    area->verticalScrollBar()->setValue(0);
    auto* window = static_cast<LauncherWindow*>(launcher.data());
    window->settingsButton()->setFocus(Qt::TabFocusReason);
    QList<QWidget*> visited;
    for (QWidget* focus = launcher->focusWidget(); focus && !visited.contains(focus); focus = launcher->focusWidget()) {
        visited.append(focus);
        if (area->isAncestorOf(focus)) {
            const QRect shown(focus->mapTo(area->viewport(), QPoint(0, 0)), focus->size());
            EXPECT_TRUE(area->viewport()->rect().contains(shown))
                << describe(focus).toStdString() << " has the focus at " << describe(shown).toStdString();
        }
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    EXPECT_TRUE(visited.contains(window->mainButton())) << visited.size() << " controls took the focus";
    // A launcher that scrolls does so under the wheel, wherever the pointer stands: a menu under
    // it on the way down keeps its choice (and the stored setting) until it is picked.
    if (area->verticalScrollBar()->maximum() > 0) {
        QComboBox* resolution = window->panels()->resolutionMenu();
        launcher->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(launcher));
        window->mainButton()->setFocus(Qt::TabFocusReason);
        area->verticalScrollBar()->setValue(0);
        area->ensureWidgetVisible(resolution, 0, 0);
        const int top = area->verticalScrollBar()->value();
        ASSERT_LT(top, area->verticalScrollBar()->maximum());
        const Resolution chosen = window->model().selectedResolution();
        const int shown = resolution->currentIndex();
        const std::optional<QPoint> over = test::settledCentreOf(*resolution);
        ASSERT_TRUE(over);
        test::XTestInput input;
        ASSERT_TRUE(input.isOpen());
        input.moveTo(*over);
        for (const int button : {5, 5}) {
            input.press(button);
            input.release(button);
        }
        EXPECT_TRUE(test::waitUntil([&] { return area->verticalScrollBar()->value() > top; })) << "the page did not scroll";
        EXPECT_EQ(resolution->currentIndex(), shown);
        EXPECT_EQ(window->model().selectedResolution(), chosen);
        EXPECT_FALSE(resolution->hasFocus()) << "the wheel picked the menu";
        // Picked, it takes the wheel as a menu does.
        resolution->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(test::waitUntil([&] { return resolution->hasFocus(); }));
        if (const std::optional<QPoint> now = test::settledCentreOf(*resolution)) {
            input.moveTo(*now);
            input.press(resolution->currentIndex() + 1 < resolution->count() ? 5 : 4);
            input.release(resolution->currentIndex() + 1 < resolution->count() ? 5 : 4);
            EXPECT_TRUE(test::waitUntil([&] { return resolution->currentIndex() != shown; }));
        }
    }
    const QSize room = launcher->screen()->availableGeometry().size();
    if (room.height() >= 750) {
        EXPECT_EQ(launcher->width(), 340) << "the launcher keeps its width where it does not scroll";
    }
}

TEST_F(WindowFitTest, EverySettingsPageFitsItsScreen) {
    WindowManager::shared().showSettings(std::nullopt);
    auto* settings = qobject_cast<SettingsWindow*>(WindowManager::shared().window(WindowRegistry::settingsWindow));
    ASSERT_NE(settings, nullptr);
    for (SettingsPage page : allSettingsPages()) {
        settings->setSelectedPage(page);
        expectFits(*settings, QStringLiteral("settings_") + pageName(page));
    }
}

TEST_F(WindowFitTest, TheEditorAndItsExportSheetFitTheirScreen) {
    const QString directory = test::makeWindowFitProject(m_work.path());
    WindowManager::shared().openProjectWindow(directory, std::nullopt);
    QPointer<EditorWindow> editor =
        qobject_cast<EditorWindow*>(WindowManager::shared().window(WindowManager::projectIdentifier(directory)));
    ASSERT_TRUE(editor);
    ASSERT_TRUE(test::waitUntil([&] { return editor->loadState() == EditorWindow::LoadState::loaded; }, 60s));
    expectFits(*editor, QStringLiteral("editor"));

    ExportButton& exportButton = editor->editorLayout()->titleBar().exportButton();
    // Reached by scrolling where the editor scrolls.
    if (auto* area = editor->findChild<ContentScrollArea*>())
        area->ensureWidgetVisible(&exportButton, 0, 0);
    exportButton.click();
    ExportOptionsSheet* sheet = exportButton.sheet();
    ASSERT_NE(sheet, nullptr);
    expectFits(*sheet, QStringLiteral("export_sheet"));
    // At its tallest: the written file named under the options.
    sheet->setFinishedFile(QDir(m_work.path()).filePath(QStringLiteral("a rather long name for an exported video.mp4")));
    QApplication::processEvents();
    expectFits(*sheet, QStringLiteral("export_sheet_finished"));
}

// Two displays side by side, the second smaller (1600x1000 and 960x600): a window moved to the
// smaller one, by the launcher's display menu, by the registry or dragged there, fits it as on a
// small primary screen, and gets its size back on the larger one.
TEST_F(WindowFitTest, WindowsMovedToASmallerDisplayFitIt) {
    const QSize root = QGuiApplication::primaryScreen()->virtualSize();
    if (root.width() < 2560 || root.height() < 1000)
        GTEST_SKIP() << "needs a desktop of 2560x1000 for two displays (the two_displays variant)";
    test::ExtraMonitor large("quorvex-large", 0, 0, 1600, 1000, true);
    test::ExtraMonitor small("quorvex-small", 1600, 0, 960, 600);
    QScreen* smallScreen = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        smallScreen = nullptr;
        for (QScreen* screen : QGuiApplication::screens())
            if (screen->name() == QStringLiteral("quorvex-small") && screen->geometry().width() == 960)
                smallScreen = screen;
        return QGuiApplication::screens().size() == 2 && smallScreen;
    }));
    QScreen* largeScreen = QGuiApplication::primaryScreen();
    ASSERT_NE(largeScreen, smallScreen);
    ASSERT_TRUE(test::waitUntil([&] { return largeScreen->geometry().height() == 1000; }));

    WindowManager& windows = WindowManager::shared();
    windows.showMainWindow();
    QPointer<LauncherWindow> launcher = qobject_cast<LauncherWindow*>(windows.window(WindowRegistry::mainWindow));
    ASSERT_TRUE(launcher);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(launcher));
    const QSize full = launcher->size();
    ASSERT_GT(full.height(), 600) << "the launcher asks for more than the smaller display has";
    ASSERT_TRUE(test::waitUntil([] { return DisplayState::shared().availableDisplays().size() == 2; }));

    const auto chooseDisplay = [&](const QScreen* screen) {
        for (const DisplayInfo& display : DisplayState::shared().availableDisplays()) {
            if (display.id != screen->name())
                continue;
            const QString label = LauncherViewModel::displayLabel(display);
            // The choice rebuilds the menu: its items are gone once one is triggered.
            for (QAction* item : launcher->panels()->displayMenuButton()->menu()->actions()) {
                if (item->text() == label) {
                    item->trigger();
                    return;
                }
            }
        }
    };
    const auto standsOn = [&](const QScreen* screen) {
        return test::waitUntil([&] { return screen->geometry().contains(launcher->frameGeometry().center()); }, 5s);
    };
    // The display menu moves it to the smaller display, where it scrolls and Start Recording is
    // reached.
    chooseDisplay(smallScreen);
    ASSERT_TRUE(standsOn(smallScreen));
    // It arrives fitted, not resized once there.
    EXPECT_LE(launcher->frameGeometry().height(), smallScreen->availableGeometry().height())
        << "the launcher came " << launcher->frameGeometry().height() << " high";
    const auto expectWithinSmall = [&](const QString& name) {
        expectFits(*launcher, name);
        EXPECT_TRUE(smallScreen->availableGeometry().contains(launcher->frameGeometry()))
            << describe(launcher->frameGeometry()).toStdString();
        auto* area = launcher->findChild<ContentScrollArea*>();
        ASSERT_NE(area, nullptr);
        area->ensureWidgetVisible(launcher->mainButton(), 0, 0);
        const QRect button(launcher->mainButton()->mapTo(launcher, QPoint(0, 0)), launcher->mainButton()->size());
        EXPECT_TRUE(launcher->rect().contains(button)) << "Start Recording at " << describe(button).toStdString();
        EXPECT_TRUE(smallScreen->availableGeometry().contains(launcher->mainButton()->mapToGlobal(QPoint(0, 0))));
    };
    expectWithinSmall(QStringLiteral("launcher_moved_to_smaller_display"));

    // Back on the larger display it stands at its full height again, without scrolling.
    chooseDisplay(largeScreen);
    ASSERT_TRUE(standsOn(largeScreen));
    EXPECT_TRUE(test::waitUntil([&] { return launcher->height() == full.height(); }))
        << "the launcher stays " << launcher->height() << " high of " << full.height();
    expectFits(*launcher, QStringLiteral("launcher_moved_back"));

    // Dragged there, it fits once it stands still.
    launcher->move(smallScreen->geometry().topLeft() + QPoint(200, 40));
    ASSERT_TRUE(standsOn(smallScreen));
    expectWithinSmall(QStringLiteral("launcher_dragged_to_smaller_display"));

    // The settings window, placed there by the registry.
    windows.showSettings(std::nullopt);
    QPointer<QWidget> settings = windows.window(WindowRegistry::settingsWindow);
    ASSERT_TRUE(settings);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(settings));
    windows.center(settings, smallScreen->name());
    ASSERT_TRUE(test::waitUntil([&] { return smallScreen->geometry().contains(settings->frameGeometry().center()); }));
    expectFits(*settings, QStringLiteral("settings_moved_to_smaller_display"));
    EXPECT_TRUE(smallScreen->availableGeometry().contains(settings->frameGeometry()))
        << describe(settings->frameGeometry()).toStdString();
}

} // namespace
} // namespace qv
