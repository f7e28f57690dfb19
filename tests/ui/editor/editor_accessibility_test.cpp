// The editor for a keyboard and screen-reader user, on a display of its own: every control of the
// window, of each sidebar page, of the block panels, of the export sheet and of the editor
// settings has a name in the interface's language and a place among the Tab stops, and shows
// when it has the focus; the background swatches are reached with Tab and picked with the arrows
// and Space, pressed on the display as a user presses them.
#include "editing/edit_history_manager.h"
#include "editing/timeline_view_model.h"
#include "export/export_options.h"
#include "library/watermark_manager.h"
#include "project/app_language.h"
#include "scene/scene3d.h"
#include "ui/editor/editor_layout.h"
#include "ui/editor/editor_title_bar.h"
#include "ui/editor/editor_window.h"
#include "ui/editor/export_button.h"
#include "ui/editor/export_options_sheet.h"
#include "ui/library/built_in_background_pickers.h"
#include "ui/library/inline_watermark_panel.h"
#include "ui/library/watermark_grid.h"
#include "ui/settings/editor_settings_page.h"
#include "ui/sidebar/background_panel.h"
#include "ui/sidebar/camera_shape_picker.h"
#include "ui/sidebar/cursor_panel.h"
#include "ui/sidebar/edit_sidebar.h"
#include "ui/sidebar/layout_config_panel.h"
#include "ui/sidebar/pill_button.h"
#include "ui/sidebar/sidebar.h"
#include "ui/sidebar/symbol_button.h"
#include "ui/sidebar/zoom_config_panel.h"
#include "ui/timeline/timeline_view.h"

#include "editing_fixture.h"
#include "export/export_fixture.h"
#include "library/library_fixture.h"
#include "support/accessibility_walk.h"
#include "support/screenshots.h"
#include "support/test_support.h"
#include "support/xtest_input.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QSlider>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <utility>
#include <vector>

#include <X11/keysym.h>

#include <gtest/gtest.h>

namespace qv {
namespace {

using namespace std::chrono_literals;
using test::waitUntil;

std::string joined(const QStringList& lines) {
    return lines.join(QLatin1Char('\n')).toStdString();
}

// The accessible names of the window's visible Tab stops.
QStringList tabStopNames(QWidget& window) {
    QStringList names;
    for (QWidget* widget : window.findChildren<QWidget*>())
        if (widget->window() == &window && widget->isVisibleTo(&window) && widget->isEnabled() &&
            (widget->focusPolicy() & Qt::TabFocus))
            if (QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget))
                names << accessible->text(QAccessible::Name);
    return names;
}

// Presses the button as a screen reader does.
void pressAccessibly(QAbstractButton& button) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&button);
    ASSERT_TRUE(accessible && accessible->actionInterface());
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

// How a set of choices reads with `chosen` the chosen one (none: nullptr), one line per fault:
// each has the role, and reads as chosen (a page tab selected, any other checked) if it is.
QStringList choiceFaults(const QList<QAbstractButton*>& set, const QAbstractButton* chosen, QAccessible::Role role) {
    QStringList found;
    for (QAbstractButton* button : set) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
        const QString name = accessible->text(QAccessible::Name);
        if (accessible->role() != role)
            found << QStringLiteral("%1 reads as role %2, not %3").arg(name).arg(int(accessible->role())).arg(int(role));
        const QAccessible::State state = accessible->state();
        const bool readsChosen = role == QAccessible::PageTab ? state.selected : state.checked;
        if (readsChosen != (button == chosen))
            found << name + (readsChosen ? QStringLiteral(" reads as chosen, but is not") : QStringLiteral(" is chosen, but does not read so"));
    }
    return found;
}

class EditorAccessibilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!input.isOpen())
            GTEST_SKIP() << "needs an X11 display with XTest";
        LanguageManager::shared().setSelectedLanguage(AppLanguage::English);
        const QString work = QDir(test::testHome()).filePath(QStringLiteral("accessibility"));
        QDir().mkpath(work);
        const QString project = test::makeExportFixtureProject(work);
        editor = new EditorWindow(project, project, QStringLiteral("Demo"));
        editor->resize(1280, 860);
        editor->move(0, 0);
        editor->show();
        editor->raise();
        editor->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(editor.data()));
        ASSERT_TRUE(waitUntil([&] { return editor->loadState() == EditorWindow::LoadState::loaded; }, 60s));
        scene = editor->scene();
        ASSERT_TRUE(scene);
    }

    void TearDown() override {
        LanguageManager::shared().setSelectedLanguage(AppLanguage::English);
        if (editor) {
            editor->markForceClosed();
            editor->close();
            delete editor;
        }
        QApplication::processEvents();
    }

    Sidebar& sidebar() const { return *editor->findChild<Sidebar*>(); }
    BackgroundPanel* backgroundPage() const {
        return sidebar().tabs() ? qobject_cast<BackgroundPanel*>(sidebar().tabs()->page()) : nullptr;
    }

    // What keeps a user from the window's controls as it is now, each line led by where, and in
    // Chinese the names that are not.
    QStringList faults(QWidget& window, const QString& where, AppLanguage language) const {
        QApplication::processEvents();
        QStringList found;
        for (const QString& fault : test::keyboardAndNameFaults(&window))
            found << where + QStringLiteral(": ") + fault;
        if (language == AppLanguage::Chinese)
            for (const QString& name : tabStopNames(window))
                // Resolutions, rates and colour values read the same in every language.
                if (!test::latinWords(name, {QStringLiteral("FPS"), QStringLiteral("fps"), QStringLiteral("p"),
                                             QStringLiteral("K")})
                         .isEmpty() &&
                    !name.contains(QLatin1Char('#')))
                    found << where + QStringLiteral(": a name not in Chinese: ") + name;
        return found;
    }

    // Presses Tab (or Shift+Tab) until `target` has the focus; false after a whole round without.
    bool tabTo(const QWidget& target, bool backwards = false) {
        for (int presses = 0; presses < 200 && QApplication::focusWidget() != &target; ++presses) {
            if (backwards)
                input.pressKeys({XK_Shift_L, XK_Tab});
            else
                input.key(XK_Tab);
        }
        return QApplication::focusWidget() == &target;
    }

    // A watermark in the library, shown: its grid and its placement panel are on the page too.
    void addShownWatermark() {
        bool uploaded = false;
        WatermarkManager::shared().uploadWatermark(
            test::writeTestImage(QDir(test::testHome()).filePath(QStringLiteral("logo.png")), QSize(64, 64)),
            [&](const Expected<CustomWatermark>& added) { uploaded = added.hasValue(); });
        ASSERT_TRUE(waitUntil([&] { return uploaded; }));
        scene->setMemberWatermarkEnabled(true);
    }

    // The watermarks page with the watermark chosen, as a screen reader chooses it.
    void chooseWatermark() {
        sidebar().tabs()->selectTab(SidebarTab::Watermarks);
        auto* watermarks = sidebar().tabs()->page()->findChild<WatermarkGrid*>();
        ASSERT_TRUE(watermarks);
        ASSERT_TRUE(waitUntil([&] { return watermarks->isVisible() && watermarks->watermarks().size() == 1; }));
        QAccessibleInterface* logo = QAccessible::queryAccessibleInterface(watermarks)->child(0);
        ASSERT_TRUE(logo && logo->actionInterface());
        EXPECT_EQ(logo->text(QAccessible::Name), watermarks->watermarks()[0].filename);
        logo->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        ASSERT_TRUE(waitUntil([&] { return logo->state().selected; }));
    }

    // One round of Tab through the window from where the focus is, back to it: the stops, and
    // those that look the same with the focus as once it has moved on.
    struct TabRound {
        QList<QPointer<QWidget>> stops;
        QStringList unmarked;
        bool closed = false;
    };
    TabRound tabRound() { return tabRound(*editor); }
    TabRound tabRound(QWidget& window) {
        TabRound round;
        // The first stop too is the keyboard's, not the one the window's activation focused.
        input.key(XK_Tab);
        QWidget* first = QApplication::focusWidget();
        while (first && round.stops.size() < 200) {
            QPointer<QWidget> stop = QApplication::focusWidget();
            if (!stop || stop->window() != &window || round.stops.contains(stop))
                break;
            round.stops << stop;
            // A control shows its focus only in the active window; a busy window manager may
            // hand the activation on late.
            waitUntil([&] { return window.isActiveWindow(); });
            const QImage focused = stop->grab().toImage();
            input.key(XK_Tab);
            if (!waitUntil([&] { return QApplication::focusWidget() != stop; }))
                break;
            if (stop && stop->grab().toImage() == focused)
                round.unmarked << QString::fromLatin1(stop->metaObject()->className()) + QStringLiteral(" \"") +
                                      QAccessible::queryAccessibleInterface(stop)->text(QAccessible::Name) +
                                      QLatin1Char('"');
            round.closed = QApplication::focusWidget() == first;
            if (round.closed)
                break;
        }
        return round;
    }

    test::XTestInput input;
    QPointer<EditorWindow> editor;
    std::shared_ptr<Scene3D> scene;
};

TEST_F(EditorAccessibilityTest, EveryControlHasANameInTheLanguageAndATabStop) {
    addShownWatermark();
    scene->setScenes({test::zoomBlock(0.2, 1.0, 2.0f, QStringLiteral("Z"))});
    scene->updateSceneIsManual(0, true); // which shows the focus point's canvas
    scene->setLayoutGroups({test::layoutBlock(1.0, 1.8, LayoutGroupType::Normal, QStringLiteral("L"))});
    EditorSettingsPage settings;
    settings.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&settings));
    TimelineViewModel& model = editor->timelineViewModel();
    for (const AppLanguage language : {AppLanguage::English, AppLanguage::Chinese}) {
        SCOPED_TRACE(rawValue(language).toStdString());
        LanguageManager::shared().setSelectedLanguage(language);
        QStringList found;
        model.clearSelection();
        ASSERT_TRUE(waitUntil([&] { return sidebar().tabs() != nullptr; }));
        for (SidebarTab tab : sidebarTabs) {
            sidebar().tabs()->selectTab(tab);
            found += faults(*editor, QString::fromLatin1(rawName(tab)), language);
        }
        chooseWatermark();
        found += faults(*editor, QStringLiteral("watermarks, one chosen"), language);
        sidebar().tabs()->selectTab(SidebarTab::Background);
        for (BackgroundType kind : BackgroundPanel::kinds) {
            backgroundPage()->chooseKind(kind);
            found += faults(*editor, titleKey(kind), language);
        }
        model.select(0, TrackType::Zoom);
        ASSERT_TRUE(waitUntil([&] { return sidebar().zoomPanel() != nullptr; }));
        found += faults(*editor, QStringLiteral("zoom block"), language);
        model.select(0, TrackType::Layout);
        ASSERT_TRUE(waitUntil([&] { return sidebar().layoutPanel() != nullptr; }));
        found += faults(*editor, QStringLiteral("layout block"), language);

        ExportButton& exportButton = editor->editorLayout()->titleBar().exportButton();
        exportButton.click();
        ExportOptionsSheet* sheet = exportButton.sheet();
        ASSERT_TRUE(sheet && QTest::qWaitForWindowExposed(sheet));
        found += faults(*sheet, QStringLiteral("export sheet"), language);
        sheet->setFinishedFile(QDir(test::testHome()).filePath(QStringLiteral("Demo.mp4")));
        found += faults(*sheet, QStringLiteral("export sheet, exported"), language);
        sheet->setFinishedFile(std::nullopt);
        sheet->reject();
        ASSERT_TRUE(waitUntil([&] { return !sheet->isVisible(); }));

        found += faults(settings, QStringLiteral("editor settings"), language);
        EXPECT_TRUE(found.isEmpty()) << joined(found);
    }
}

// Each set of choices in the editor reads as one to a screen reader: the sidebar's tabs as page
// tabs, the shown one selected; the background kinds, the cursor tiles, the camera shapes, the
// watermark corners, a zoom block's mode and a layout block's kind as radio buttons, the chosen
// one checked, as each choice made through the screen reader changes it.
TEST_F(EditorAccessibilityTest, EveryChoiceReadsWhichIsChosen) {
    addShownWatermark();
    scene->setScenes({test::zoomBlock(0.2, 1.0, 2.0f, QStringLiteral("Z"))});
    scene->setLayoutGroups({test::layoutBlock(1.0, 1.8, LayoutGroupType::Normal, QStringLiteral("L"))});
    TimelineViewModel& model = editor->timelineViewModel();
    constexpr QAccessible::Role radio = QAccessible::RadioButton;
    for (const AppLanguage language : {AppLanguage::English, AppLanguage::Chinese}) {
        SCOPED_TRACE(rawValue(language).toStdString());
        LanguageManager::shared().setSelectedLanguage(language);
        model.clearSelection();
        ASSERT_TRUE(waitUntil([&] { return sidebar().tabs() != nullptr; }));
        EditSidebar& tabs = *sidebar().tabs();
        QList<QAbstractButton*> tabButtons;
        for (SidebarTab tab : sidebarTabs)
            tabButtons << tabs.tabButton(tab);
        QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(tabButtons[0])->parent();
        ASSERT_TRUE(bar);
        EXPECT_EQ(bar->role(), QAccessible::PageTabList);
        for (SidebarTab tab : {SidebarTab::Audio, SidebarTab::Cursor, SidebarTab::Background}) {
            pressAccessibly(*tabs.tabButton(tab));
            ASSERT_TRUE(waitUntil([&] { return tabs.selectedTab() == tab; }));
            EXPECT_EQ(joined(choiceFaults(tabButtons, tabs.tabButton(tab), QAccessible::PageTab)), "");
        }

        QList<QAbstractButton*> kinds;
        for (BackgroundType kind : BackgroundPanel::kinds)
            kinds << backgroundPage()->kindButton(kind);
        for (BackgroundType kind : {BackgroundType::Color, BackgroundType::Wallpaper}) {
            pressAccessibly(*backgroundPage()->kindButton(kind));
            ASSERT_TRUE(waitUntil([&] { return scene->backgroundType() == kind; }));
            EXPECT_EQ(joined(choiceFaults(kinds, backgroundPage()->kindButton(kind), radio)), "");
        }

        tabs.selectTab(SidebarTab::Cursor);
        auto* cursor = qobject_cast<CursorPanel*>(tabs.page());
        ASSERT_TRUE(cursor);
        scene->setForcedCursorType(std::nullopt);
        pressAccessibly(*cursor->tiles().last());
        ASSERT_TRUE(waitUntil([&] { return scene->forcedCursorType().has_value(); }));
        EXPECT_EQ(joined(choiceFaults(cursor->tiles(), cursor->tiles().last(), radio)), "");
        pressAccessibly(*cursor->tiles().first());
        ASSERT_TRUE(waitUntil([&] { return !scene->forcedCursorType().has_value(); }));
        // "None" is drawn unmarked, and so reads.
        EXPECT_EQ(joined(choiceFaults(cursor->tiles(), nullptr, radio)), "");

        // The recording has no camera, so its page has no shapes: a picker of its own.
        CameraShapePicker picker;
        QList<QAbstractButton*> shapes;
        for (CameraShape shape : cameraShapes)
            shapes << picker.button(shape);
        for (CameraShape shape : {CameraShape::Square, CameraShape::Circle}) {
            picker.setCurrent(shape);
            EXPECT_EQ(joined(choiceFaults(shapes, picker.button(shape), radio)), "");
        }
        picker.setCurrent(std::nullopt);
        EXPECT_EQ(joined(choiceFaults(shapes, nullptr, radio)), "");

        chooseWatermark();
        auto* placement = tabs.page()->findChild<InlineWatermarkPanel*>();
        ASSERT_TRUE(placement);
        QList<QAbstractButton*> corners;
        for (WatermarkCorner corner : {WatermarkCorner::TopLeft, WatermarkCorner::TopRight, WatermarkCorner::BottomLeft,
                                       WatermarkCorner::BottomRight})
            corners << &placement->cornerButton(corner);
        for (WatermarkCorner corner : {WatermarkCorner::TopRight, WatermarkCorner::BottomLeft}) {
            pressAccessibly(placement->cornerButton(corner));
            ASSERT_TRUE(waitUntil([&] { return placement->selectedCorner() == corner; }));
            EXPECT_EQ(joined(choiceFaults(corners, &placement->cornerButton(corner), radio)), "");
        }

        model.select(0, TrackType::Zoom);
        ASSERT_TRUE(waitUntil([&] { return sidebar().zoomPanel() != nullptr; }));
        ZoomConfigPanel& zoom = *sidebar().zoomPanel();
        for (const bool manual : {true, false}) {
            pressAccessibly(manual ? *zoom.manualButton() : *zoom.autoButton());
            ASSERT_TRUE(waitUntil([&] { return scene->scenes()[0].isManual == manual; }));
            EXPECT_TRUE(waitUntil([&] {
                return choiceFaults({zoom.autoButton(), zoom.manualButton()},
                                    manual ? zoom.manualButton() : zoom.autoButton(), radio)
                    .isEmpty();
            })) << joined(choiceFaults({zoom.autoButton(), zoom.manualButton()},
                                       manual ? zoom.manualButton() : zoom.autoButton(), radio));
        }

        model.select(0, TrackType::Layout);
        ASSERT_TRUE(waitUntil([&] { return sidebar().layoutPanel() != nullptr; }));
        LayoutConfigPanel& layout = *sidebar().layoutPanel();
        QList<QAbstractButton*> layoutKinds;
        for (LayoutGroupType type : LayoutConfigPanel::tabTypes)
            layoutKinds << layout.tabButton(type);
        for (LayoutGroupType type : {LayoutGroupType::Fullscreen, LayoutGroupType::Normal}) {
            pressAccessibly(*layout.tabButton(type));
            ASSERT_TRUE(waitUntil([&] { return scene->layoutGroups()[0].layoutType == type; }));
            EXPECT_EQ(joined(choiceFaults(layoutKinds, layout.tabButton(type), radio)), "");
        }
    }
}

// "Back" pressed from the keyboard on a block's page leaves the keyboard on the sidebar's tab of
// the page that comes back, not on whatever follows the sidebar.
TEST_F(EditorAccessibilityTest, BackLeavesTheKeyboardInTheSidebar) {
    scene->setScenes({test::zoomBlock(0.2, 1.0, 2.0f, QStringLiteral("Z"))});
    scene->setLayoutGroups({test::layoutBlock(1.0, 1.8, LayoutGroupType::Normal, QStringLiteral("L"))});
    TimelineViewModel& model = editor->timelineViewModel();
    for (const TrackType track : {TrackType::Zoom, TrackType::Layout}) {
        SCOPED_TRACE(track == TrackType::Zoom ? "zoom block" : "layout block");
        model.select(0, track);
        QAbstractButton* back = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            back = track == TrackType::Zoom ? (sidebar().zoomPanel() ? sidebar().zoomPanel()->backButton() : nullptr)
                                            : (sidebar().layoutPanel() ? sidebar().layoutPanel()->backButton() : nullptr);
            return back != nullptr;
        }));
        ASSERT_TRUE(tabTo(*back));
        input.key(XK_space);
        ASSERT_TRUE(waitUntil([&] { return sidebar().tabs() != nullptr; }));
        EditSidebar& tabs = *sidebar().tabs();
        EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == tabs.tabButton(tabs.selectedTab()); }))
            << "the keyboard is on "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    }
}

// A round of Tab through the window, with each sidebar page, picker and block panel, stops at
// every control, and each looks otherwise while it has the focus than once it has moved on.
TEST_F(EditorAccessibilityTest, EveryTabStopShowsTheFocus) {
    addShownWatermark();
    scene->setScenes({test::zoomBlock(0.2, 1.0, 2.0f, QStringLiteral("Z"))});
    scene->updateSceneIsManual(0, true);
    scene->setLayoutGroups({test::layoutBlock(1.0, 1.8, LayoutGroupType::Normal, QStringLiteral("L"))});
    TimelineViewModel& model = editor->timelineViewModel();
    std::vector<std::pair<QString, std::function<void()>>> views;
    for (SidebarTab tab : sidebarTabs)
        views.emplace_back(QString::fromLatin1(rawName(tab)), [this, tab] {
            if (tab == SidebarTab::Watermarks)
                chooseWatermark();
            else
                sidebar().tabs()->selectTab(tab);
        });
    for (BackgroundType kind : {BackgroundType::Gradient, BackgroundType::Color, BackgroundType::Custom})
        views.emplace_back(titleKey(kind), [this, kind] {
            sidebar().tabs()->selectTab(SidebarTab::Background);
            backgroundPage()->chooseKind(kind);
        });
    views.emplace_back(QStringLiteral("zoom block"), [&model] { model.select(0, TrackType::Zoom); });
    views.emplace_back(QStringLiteral("layout block"), [&model] { model.select(0, TrackType::Layout); });

    for (const auto& [name, show] : views) {
        SCOPED_TRACE(name.toStdString());
        show();
        QApplication::processEvents();
        const TabRound round = tabRound();
        EXPECT_TRUE(round.closed) << "Tab did not come round";
        EXPECT_TRUE(round.unmarked.isEmpty()) << "no mark of the focus on:\n" << joined(round.unmarked);
        // The sidebar's controls are among the stops, the toolbar's and the title bar's too.
        for (QWidget* control : sidebar().findChildren<QWidget*>())
            if (control->isVisible() && control->isEnabled() && (control->focusPolicy() & Qt::TabFocus))
                EXPECT_TRUE(round.stops.contains(control)) << control->metaObject()->className();
        for (const char* control : {"undoButton", "redoButton", "deleteProjectButton", "editProjectNameButton",
                                    "trackVisibility", "jumpToStart", "playPause", "jumpToEnd", "cutMode", "zoomOut",
                                    "scaleSlider", "zoomIn", "previewRateMenu", "timelineView"}) {
            auto* widget = editor->findChild<QWidget*>(QString::fromLatin1(control));
            ASSERT_TRUE(widget) << control;
            EXPECT_EQ(widget->isEnabled(), round.stops.contains(widget)) << control;
        }
    }
}

// The same in the export sheet and in the editor settings.
TEST_F(EditorAccessibilityTest, TheExportSheetAndTheEditorSettingsShowTheFocus) {
    ExportButton& exportButton = editor->editorLayout()->titleBar().exportButton();
    exportButton.click();
    ExportOptionsSheet* sheet = exportButton.sheet();
    ASSERT_TRUE(sheet && QTest::qWaitForWindowActive(sheet));
    sheet->setFinishedFile(QDir(test::testHome()).filePath(QStringLiteral("Demo.mp4")));
    TabRound round = tabRound(*sheet);
    EXPECT_TRUE(round.closed) << "Tab did not come round the sheet";
    EXPECT_TRUE(round.unmarked.isEmpty()) << "no mark of the focus on:\n" << joined(round.unmarked);
    // Each group of choices is one stop, its chosen button; the arrows choose within it.
    EXPECT_EQ(round.stops.size(), 6) << "resolution, rate, quality, the path, Cancel and Export";
    for (const QPointer<QWidget>& stop : round.stops)
        if (auto* option = qobject_cast<QAbstractButton*>(stop.data()); option && option->group())
            EXPECT_TRUE(option->isChecked()) << "Tab stops at the unchosen " << option->text().toStdString();
    const QList<FrameRateOption>& rates = allFrameRateOptions();
    const qsizetype chosen = rates.indexOf(ExportOptions::stored().frameRate);
    ASSERT_GE(chosen, 0);
    ASSERT_TRUE(tabTo(*sheet->optionButton(buttonLabel(rates[chosen]))));
    const bool onward = chosen + 1 < rates.size();
    input.key(onward ? XK_Right : XK_Left);
    input.key(XK_space);
    EXPECT_TRUE(waitUntil([&] { return ExportOptions::stored().frameRate == rates[onward ? chosen + 1 : chosen - 1]; }))
        << "the arrow and Space do not choose the next rate";
    sheet->setFinishedFile(std::nullopt);
    sheet->reject();

    EditorSettingsPage settings;
    settings.show();
    settings.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&settings));
    round = tabRound(settings);
    EXPECT_TRUE(round.closed);
    EXPECT_TRUE(round.unmarked.isEmpty()) << "no mark of the focus on:\n" << joined(round.unmarked);
    EXPECT_TRUE(round.stops.contains(settings.slider()));
    EXPECT_TRUE(round.stops.contains(settings.field()));
}

// Tab to the wallpapers, an arrow and Space pick one; Shift+Tab to the gradient kind and Space
// show the gradients, the next Tab is on them, and Down and Space pick one. Each pick is one
// step in the history and reaches the project's scene settings; nothing plays meanwhile.
TEST_F(EditorAccessibilityTest, TabArrowsAndSpacePickTheBackground) {
    BackgroundPanel* page = backgroundPage();
    ASSERT_TRUE(page);
    page->chooseKind(BackgroundType::Wallpaper);
    editor->editHistory().clearHistory();
    auto* wallpapers = qobject_cast<WallpaperSelector*>(page->picker());
    ASSERT_TRUE(wallpapers);

    ASSERT_TRUE(tabTo(wallpapers->grid())) << "the wallpapers are no Tab stop";
    // On the chosen one; the next one along its row (or the one before, at the row's end).
    const int chosen = int(wallpapers->values().indexOf(scene->wallpaperName()));
    ASSERT_GE(chosen, 0);
    const bool rowEnd = chosen % SwatchGrid::columns == SwatchGrid::columns - 1;
    input.key(rowEnd ? XK_Left : XK_Right);
    input.key(XK_space);
    const QString wallpaper = wallpapers->values()[chosen + (rowEnd ? -1 : 1)];
    ASSERT_TRUE(waitUntil([&] { return scene->wallpaperName() == wallpaper; }));
    EXPECT_EQ(scene->makeSceneConfig().wallpaperName, wallpaper);
    EXPECT_EQ(editor->editHistory().undoStack().size(), 1);
    test::saveScreenshot(*editor, QStringLiteral("editor_keyboard_wallpaper"));

    PillButton* gradientKind = page->kindButton(BackgroundType::Gradient);
    ASSERT_TRUE(tabTo(*gradientKind, true));
    input.key(XK_space);
    ASSERT_TRUE(waitUntil([&] { return scene->backgroundType() == BackgroundType::Gradient; }));
    EXPECT_EQ(scene->makeSceneConfig().backgroundType, BackgroundType::Gradient);
    auto* gradients = qobject_cast<GradientSelector*>(page->picker());
    ASSERT_TRUE(gradients);
    // The kinds' buttons after it, then the gradients.
    for (int stop = 0; stop < 3 && QApplication::focusWidget() != &gradients->grid(); ++stop)
        input.key(XK_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &gradients->grid()) << "the gradients do not follow their kind";
    ASSERT_TRUE(tabTo(gradients->grid()));
    const int from = int(gradients->values().indexOf(scene->gradientStyleName()));
    ASSERT_GE(from, 0);
    const bool lastRow = from + SwatchGrid::columns >= gradients->values().size();
    input.key(lastRow ? XK_Up : XK_Down);
    input.key(XK_space);
    const QString gradient = gradients->values()[from + (lastRow ? -1 : 1) * SwatchGrid::columns];
    ASSERT_TRUE(waitUntil([&] { return scene->gradientStyleName() == gradient; }));
    EXPECT_EQ(scene->makeSceneConfig().gradientStyleName, gradient);
    EXPECT_EQ(editor->editHistory().undoStack().size(), 3);
    EXPECT_FALSE(editor->timelineViewModel().isPlaying());
    test::saveScreenshot(*editor, QStringLiteral("editor_keyboard_gradient"));

    // Undo is a Tab stop too, and Space presses it.
    QToolButton& undo = editor->editorLayout()->titleBar().undoButton();
    ASSERT_TRUE(tabTo(undo));
    input.key(XK_space);
    ASSERT_TRUE(waitUntil([&] { return scene->gradientStyleName() != gradient; }));
    EXPECT_EQ(editor->editHistory().undoStack().size(), 2);
    EXPECT_FALSE(editor->timelineViewModel().isPlaying());
}

// The timeline is one Tab stop whose tracks and blocks a screen reader reads by name in the
// interface's language; the arrows walk them, Space selects the focused block without playing,
// and Delete removes it as it removes a block selected by a click.
TEST_F(EditorAccessibilityTest, TabArrowsSpaceAndDeleteWorkTheTimeline) {
    auto* view = editor->findChild<TimelineView*>();
    ASSERT_TRUE(view);
    TimelineViewModel& model = editor->timelineViewModel();
    for (const AppLanguage language : {AppLanguage::English, AppLanguage::Chinese}) {
        SCOPED_TRACE(rawValue(language).toStdString());
        LanguageManager::shared().setSelectedLanguage(language);
        scene->setScenes({test::zoomBlock(0, 1.0, 2.0f, QStringLiteral("Z"))});
        scene->setLayoutGroups({test::layoutBlock(1.0, 1.8, LayoutGroupType::Normal, QStringLiteral("L"))});
        model.clearSelection();
        model.seekToStart();
        ASSERT_TRUE(tabTo(*view)) << "the timeline is no Tab stop";

        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(view);
        ASSERT_TRUE(accessible);
        ASSERT_GE(accessible->childCount(), 5) << "three tracks and their blocks";
        QStringList names;
        for (int index = 0; index < accessible->childCount(); ++index)
            names << accessible->child(index)->text(QAccessible::Name);
        EXPECT_FALSE(names.contains(QString())) << joined(names);
        if (language == AppLanguage::Chinese)
            for (const QString& name : names)
                EXPECT_TRUE(test::latinWords(name, {}).isEmpty()) << name.toStdString();
        // What the timeline shows reads as shown (no "offscreen", which drops AT-SPI's SHOWING and
        // VISIBLE): a screen reader skips the rest.
        const QRect onScreen(view->viewport()->mapToGlobal(QPoint(0, 0)), view->viewport()->size());
        int shown = 0;
        for (int index = 0; index < accessible->childCount(); ++index) {
            QAccessibleInterface* cell = accessible->child(index);
            if (!onScreen.intersects(cell->rect()))
                continue;
            ++shown;
            EXPECT_FALSE(cell->state().offscreen) << cell->text(QAccessible::Name).toStdString();
            EXPECT_FALSE(cell->state().invisible) << cell->text(QAccessible::Name).toStdString();
        }
        EXPECT_EQ(shown, accessible->childCount()) << "the whole short recording is on screen";
        ASSERT_TRUE(accessible->focusChild());
        const QString segment = accessible->focusChild()->text(QAccessible::Name);
        EXPECT_EQ(names.indexOf(segment), 1) << "on the segment at the start: " << segment.toStdString();

        input.key(XK_Down);
        ASSERT_EQ(view->keyFocus().blockId, QStringLiteral("Z"));
        // After the video track and its segments, the zoom track and its block.
        EXPECT_EQ(accessible->focusChild()->text(QAccessible::Name), names.value(2 + int(scene->timeline().size())));
        input.key(XK_space);
        ASSERT_EQ(model.selectedZoomGroupId(), QStringLiteral("Z"));
        EXPECT_FALSE(model.isPlaying());
        input.key(XK_Delete);
        ASSERT_TRUE(waitUntil([&] { return scene->scenes().isEmpty(); }, 3s));
        EXPECT_TRUE(view->hasFocus());
        ASSERT_TRUE(accessible->focusChild());
        EXPECT_FALSE(accessible->focusChild()->text(QAccessible::Name).isEmpty());
        EXPECT_FALSE(model.isPlaying());
    }
}

// Delete and Backspace remove a block that has the keyboard's focus but is not selected, as its
// menu's "Remove" says, and no other block.
TEST_F(EditorAccessibilityTest, DeleteAndBackspaceRemoveTheFocusedBlockUnselected) {
    auto* view = editor->findChild<TimelineView*>();
    ASSERT_TRUE(view);
    TimelineViewModel& model = editor->timelineViewModel();
    for (const auto& [key, layout] : {std::pair{XK_Delete, false}, std::pair{XK_BackSpace, true}}) {
        SCOPED_TRACE(layout ? "Backspace on a layout block" : "Delete on a zoom block");
        scene->setScenes({test::zoomBlock(0, 1.0, 2.0f, QStringLiteral("Z"))});
        scene->setLayoutGroups({test::layoutBlock(0, 1.8, LayoutGroupType::Normal, QStringLiteral("L"))});
        model.clearSelection();
        model.seekToStart();
        ASSERT_TRUE(tabTo(*view));
        // Up to the video track, then down to the block.
        input.key(XK_Up);
        input.key(XK_Up);
        input.key(XK_Down);
        if (layout)
            input.key(XK_Down);
        ASSERT_EQ(view->keyFocus().blockId, layout ? QStringLiteral("L") : QStringLiteral("Z"));
        ASSERT_TRUE(model.selectedZoomGroupId().isEmpty() && model.selectedLayoutGroupId().isEmpty());
        input.key(key);
        EXPECT_TRUE(waitUntil([&] { return (layout ? scene->layoutGroups().isEmpty() : scene->scenes().isEmpty()); }, 5s))
            << "the key left the focused block";
        EXPECT_EQ(scene->scenes().size(), layout ? 1 : 0);
        EXPECT_EQ(scene->layoutGroups().size(), layout ? 0 : 1);
        EXPECT_TRUE(view->hasFocus());
    }
    // A block the user clicked stays the one Delete removes, whether the keyboard or the click
    // brought the focus to the timeline: never the segment under the keyboard's cursor.
    for (const bool tabbedFirst : {true, false}) {
        SCOPED_TRACE(tabbedFirst ? "after Tab" : "focused by the click");
        scene->setScenes({test::zoomBlock(0, 1.0, 2.0f, QStringLiteral("Z"))});
        scene->setLayoutGroups({});
        model.clearSelection();
        model.seekToStart();
        if (tabbedFirst) {
            ASSERT_TRUE(tabTo(*view));
        } else {
            view->clearFocus();
        }
        const qsizetype segments = scene->timeline().size();
        const TimelineLayout::Block* zoom = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (zoom = view->layout().block(TrackType::Zoom, 0)) != nullptr; }));
        const QPointF offset(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, (zoom->rect.center() - offset).toPoint());
        ASSERT_TRUE(waitUntil([&] { return model.selectedZoomGroupId() == QStringLiteral("Z"); }));
        input.key(XK_Delete);
        EXPECT_TRUE(waitUntil([&] { return scene->scenes().isEmpty(); }, 5s)) << "the clicked block stayed";
        EXPECT_EQ(scene->timeline().size(), segments);
    }
}

} // namespace
} // namespace qv
