// The editor's single keys against the widgets that take keys themselves: the text fields of
// the editor, and the grids and the drop zone that answer Backspace or Return while focused.
// One window holds them with the editor's key commands and the playback controls, as the
// editor window does.
#include "timeline_fixture.h"

#include "library/watermark_position_preset.h"
#include "ui/common/text_field_focus_manager.h"
#include "ui/editor/editor_key_commands.h"
#include "ui/editor/project_name_editor.h"
#include "ui/library/swatch_grid.h"
#include "ui/library/watermark_drop_zone.h"
#include "ui/library/watermark_grid.h"
#include "ui/library/watermark_presets_section.h"
#include "ui/sidebar/camera_position_grid.h"
#include "ui/timeline/block_menus.h"
#include "ui/timeline/playback_controls.h"

#include <QApplication>
#include <QLineEdit>
#include <QAction>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using namespace qv;
using namespace qv::test;

namespace {

class EditorKeysTest : public TimelineTest {
public:
    void SetUp() override {
        TimelineTest::SetUp();
        window = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(window.get());
        controls = new PlaybackControls(*viewModel, window.get());
        presets = new WatermarkPresetsSection(presetManager, window.get());
        watermarks = new WatermarkGrid(window.get());
        CustomWatermark mark;
        mark.id = QStringLiteral("W");
        mark.filename = QStringLiteral("logo.png");
        watermarks->setWatermarks({mark}, std::nullopt);
        positions = new CameraPositionGrid(window.get());
        dropZone = new WatermarkDropZone(window.get());
        swatches = new SwatchGrid(Qt::white, Qt::gray, true, window.get());
        swatches->setCells({SwatchGrid::Cell{[](QPainter&, const QRectF&) {}, false, {}}});
        for (QWidget* part : std::initializer_list<QWidget*>{controls, presets, watermarks, positions, dropZone, swatches})
            column->addWidget(part);
        new EditorKeyCommands(*window, *viewModel, history);
        window->resize(400, 900);
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void TearDown() override {
        window.reset();
        TextFieldFocusManager::shared().setTextFieldFocused(false);
        TimelineTest::TearDown();
    }

    // Selects zoom block Z2 and segment V1 again, so that a stray key would delete or cut.
    void selectBlocks() {
        viewModel->setSelectedVideoGroupId(QStringLiteral("V1"));
        viewModel->setSelectedZoomGroupId(QStringLiteral("Z2"));
        viewModel->setCurrentTime(1.0);
    }
    QString edit() const { return blocksText(scene->scenes()) + QLatin1Char('/') + segmentsText(scene->timeline()); }

    std::unique_ptr<QWidget> window;
    WatermarkPositionPresetManager presetManager;
    PlaybackControls* controls = nullptr;
    WatermarkPresetsSection* presets = nullptr;
    WatermarkGrid* watermarks = nullptr;
    CameraPositionGrid* positions = nullptr;
    WatermarkDropZone* dropZone = nullptr;
    SwatchGrid* swatches = nullptr;
};

} // namespace

TEST_F(EditorKeysTest, TypingIntoTheEditorsFieldsNeitherCutsDeletesNorPlays) {
    selectBlocks();
    const QString before = edit();
    // The keys typed: the editor's single keys, Space and a deletion.
    const auto typeKeys = [](QWidget* field) {
        QTest::keyClicks(field, QStringLiteral("c d 1 0"));
        QTest::keyClick(field, Qt::Key_Backspace);
    };

    // The preset name of the watermark placement.
    presets->beginPresetNameEntry();
    QLineEdit* name = &presets->nameField();
    name->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return name->hasFocus(); }));
    EXPECT_TRUE(TextFieldFocusManager::shared().isTextFieldFocused());
    typeKeys(name);
    EXPECT_EQ(name->text(), QStringLiteral("c d 1 "));

    // The project's rename field, in its own dialog over the editor.
    RenameProjectDialog rename(QStringLiteral("Demo"), window.get());
    rename.show();
    QApplication::setActiveWindow(&rename);
    rename.field().setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rename.field().hasFocus(); }));
    EXPECT_TRUE(TextFieldFocusManager::shared().isTextFieldFocused());
    rename.field().clear();
    typeKeys(&rename.field());
    EXPECT_EQ(rename.field().text(), QStringLiteral("c d 1 "));
    rename.close();

    EXPECT_EQ(edit(), before);
    EXPECT_EQ(history.undoStack().size(), 0);
    EXPECT_FALSE(viewModel->isPlaying());

    // Off the fields the flag is down and the same keys edit again.
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    if (QWidget* focus = QApplication::focusWidget())
        focus->clearFocus();
    EXPECT_FALSE(TextFieldFocusManager::shared().isTextFieldFocused());
    QTest::keyClick(window.get(), Qt::Key_D);
    EXPECT_TRUE(scene->scenes()[1].isDisabled);
    QTest::keyClick(window.get(), Qt::Key_Space);
    EXPECT_TRUE(viewModel->isPlaying());
}

// A PC keyboard has both Delete and Backspace; either removes the selected block or segment.
TEST_F(EditorKeysTest, DeleteAndBackspaceRemoveTheSelection) {
    struct Case {
        const char* selection;
        void (TimelineViewModel::*select)(const QString&);
        const char* id;
        const char* command;
    };
    const Case cases[] = {
        {"zoom block", &TimelineViewModel::setSelectedZoomGroupId, "Z2", "Remove scene at index 1"},
        {"layout block", &TimelineViewModel::setSelectedLayoutGroupId, "L2", "Remove layout at index 1"},
        {"segment", &TimelineViewModel::setSelectedVideoGroupId, "V1", "Skip timeline segment V1"},
    };
    const auto state = [this] { return edit() + QLatin1Char('/') + layoutsText(scene->layoutGroups()); };
    if (QWidget* focus = QApplication::focusWidget())
        focus->clearFocus();
    for (const Qt::Key key : {Qt::Key_Delete, Qt::Key_Backspace}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.selection) + (key == Qt::Key_Delete ? " Delete" : " Backspace"));
            const QString before = state();
            (viewModel.get()->*c.select)(QString::fromLatin1(c.id));
            QTest::keyClick(window.get(), key);
            ASSERT_EQ(history.undoStack().size(), 1);
            EXPECT_EQ(lastCommand(), QString::fromLatin1(c.command));
            EXPECT_NE(state(), before);
            history.undo();
            history.clearHistory();
            viewModel->clearSelection();
            history.clearHistory();
            ASSERT_EQ(state(), before);
        }
    }
}

TEST_F(EditorKeysTest, AFocusedWidgetKeepsTheKeysItAnswers) {
    struct Case {
        const char* widget;
        QWidget* target;
        int key;
        QSignalSpy answered;
    };
    Case cases[] = {
        {"watermark grid", watermarks, Qt::Key_Backspace, QSignalSpy(watermarks, &WatermarkGrid::deleteRequested)},
        {"watermark grid", watermarks, Qt::Key_Return, QSignalSpy(watermarks, &WatermarkGrid::watermarkClicked)},
        {"camera position grid", positions, Qt::Key_Return, QSignalSpy(positions, &CameraPositionGrid::positionClicked)},
        {"drop zone", dropZone, Qt::Key_Return, QSignalSpy(dropZone, &WatermarkDropZone::clicked)},
        {"background swatches", swatches, Qt::Key_Backspace, QSignalSpy(swatches, &SwatchGrid::deleteRequested)},
        {"background swatches", swatches, Qt::Key_Return, QSignalSpy(swatches, &SwatchGrid::cellActivated)},
    };
    for (Case& c : cases) {
        selectBlocks();
        const QString before = edit();
        c.target->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return c.target->hasFocus(); })) << c.widget;
        QTest::keyClick(c.target, Qt::Key(c.key));
        EXPECT_EQ(c.answered.count(), 1) << c.widget << " " << c.key;
        EXPECT_EQ(edit(), before) << c.widget << " " << c.key;
        EXPECT_FALSE(viewModel->isPlaying()) << c.widget << " " << c.key;
    }
    EXPECT_EQ(history.undoStack().size(), 0);

    // Focused by the program (or a click, below), Space is no widget's: it plays and pauses
    // whichever of them has the focus.
    struct SpaceCase {
        const char* widget;
        QWidget* target;
        QSignalSpy chosen;
    };
    SpaceCase spaces[] = {
        {"watermark grid", watermarks, QSignalSpy(watermarks, &WatermarkGrid::watermarkClicked)},
        {"camera position grid", positions, QSignalSpy(positions, &CameraPositionGrid::positionClicked)},
        {"drop zone", dropZone, QSignalSpy(dropZone, &WatermarkDropZone::clicked)},
        {"background swatches", swatches, QSignalSpy(swatches, &SwatchGrid::cellActivated)},
    };
    for (SpaceCase& c : spaces) {
        c.target->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return c.target->hasFocus(); })) << c.widget;
        QTest::keyClick(c.target, Qt::Key_Space);
        EXPECT_TRUE(viewModel->isPlaying()) << c.widget;
        QTest::keyClick(c.target, Qt::Key_Space);
        EXPECT_FALSE(viewModel->isPlaying()) << c.widget;
        EXPECT_EQ(c.chosen.count(), 0) << c.widget;
    }

    // Focused by Tab, Space is the widget's: it picks, or presses the button, and nothing plays.
    viewModel->setCurrentTime(1.0);
    SpaceCase tabbed[] = {
        {"watermark grid", watermarks, QSignalSpy(watermarks, &WatermarkGrid::watermarkClicked)},
        {"camera position grid", positions, QSignalSpy(positions, &CameraPositionGrid::positionClicked)},
        {"drop zone", dropZone, QSignalSpy(dropZone, &WatermarkDropZone::clicked)},
        {"background swatches", swatches, QSignalSpy(swatches, &SwatchGrid::cellActivated)},
        {"go to start", controls->findChild<QToolButton*>(QStringLiteral("jumpToStart")),
         QSignalSpy(controls->findChild<QToolButton*>(QStringLiteral("jumpToStart")), &QToolButton::clicked)},
    };
    for (SpaceCase& c : tabbed) {
        window->setFocus();
        c.target->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return c.target->hasFocus(); })) << c.widget;
        QTest::keyClick(c.target, Qt::Key_Space);
        EXPECT_EQ(c.chosen.count(), 1) << c.widget;
        EXPECT_FALSE(viewModel->isPlaying()) << c.widget;
        // Held with a modifier it is the video's again.
        QTest::keyClick(c.target, Qt::Key_Space, Qt::ShiftModifier);
        EXPECT_TRUE(viewModel->isPlaying()) << c.widget;
        viewModel->pause();
    }
    EXPECT_EQ(viewModel->currentTime(), 0) << "Space pressed the button";

    // Keys the focused widget leaves alone are still the editor's.
    watermarks->setFocus();
    QTest::keyClick(watermarks, Qt::Key_D);
    EXPECT_TRUE(scene->scenes()[1].isDisabled);
    QTest::keyClick(watermarks, Qt::Key_Backspace, Qt::NoModifier);
    EXPECT_EQ(scene->scenes().size(), 3) << "Backspace stays the grid's";
    positions->setFocus();
    QTest::keyClick(positions, Qt::Key_Backspace);
    EXPECT_EQ(scene->scenes().size(), 2) << "the camera grid takes no Backspace: the block goes";
}

// A pick with the mouse leaves the focus in the grid; the next Space plays the video rather than
// picking the same item again, and the grid keeps its arrows and Return.
TEST_F(EditorKeysTest, SpacePlaysAfterAPickWithTheMouse) {
    struct Case {
        const char* widget;
        QWidget* target;
        QPoint item;
        QSignalSpy picked;
    };
    Case cases[] = {
        {"watermark grid", watermarks, WatermarkGrid::squareRect(0, watermarks->width()).center(),
         QSignalSpy(watermarks, &WatermarkGrid::watermarkClicked)},
        {"camera position grid", positions, positions->cellRect(4).center(),
         QSignalSpy(positions, &CameraPositionGrid::positionClicked)},
        {"background swatches", swatches, SwatchGrid::cellRect(0).center(), QSignalSpy(swatches, &SwatchGrid::cellActivated)},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.widget);
        // Even where Tab brought the focus first.
        c.target->setFocus(Qt::TabFocusReason);
        QTest::mouseClick(c.target, Qt::LeftButton, Qt::NoModifier, c.item);
        ASSERT_EQ(c.picked.count(), 1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return c.target->hasFocus(); })) << "a click gives the grid the keys";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        EXPECT_TRUE(viewModel->isPlaying());
        EXPECT_EQ(c.picked.count(), 1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        EXPECT_FALSE(viewModel->isPlaying());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(c.picked.count(), 2) << "Return picks the focused item";
        EXPECT_FALSE(viewModel->isPlaying());
    }
}

// A digit or a letter with Ctrl or Alt is a menu's shortcut (Open Recent's Ctrl+Alt+1 …), never
// the editor's zoom or cut, while the editor has the keyboard.
TEST_F(EditorKeysTest, ChordsWithCtrlOrAltReachTheMenusShortcuts) {
    QAction shortcut;
    shortcut.setShortcutContext(Qt::ApplicationShortcut);
    window->addAction(&shortcut);
    QSignalSpy triggered(&shortcut, &QAction::triggered);
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool editorKey; // else the shortcut's
    } cases[] = {
        {Qt::Key_1, Qt::ControlModifier | Qt::AltModifier, false},
        {Qt::Key_5, Qt::ControlModifier | Qt::AltModifier, false},
        {Qt::Key_3, Qt::AltModifier, false},
        {Qt::Key_D, Qt::ControlModifier, false},
        {Qt::Key_Delete, Qt::ControlModifier, false},
        {Qt::Key_0, Qt::NoModifier, true},
        {Qt::Key_D, Qt::NoModifier, true},
    };
    if (QWidget* focus = QApplication::focusWidget())
        focus->clearFocus();
    for (const auto& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key | c.modifiers).toString().toStdString());
        selectBlocks();
        shortcut.setShortcut(QKeySequence(c.key | c.modifiers));
        triggered.clear();
        const QString before = edit();
        QTest::keyClick(window.get(), c.key, c.modifiers);
        EXPECT_EQ(triggered.size(), c.editorKey ? 0 : 1);
        EXPECT_EQ(edit() != before, c.editorKey) << edit().toStdString();
        while (history.canUndo())
            history.undo();
        history.clearHistory();
        ASSERT_EQ(edit(), before);
    }
}

TEST_F(EditorKeysTest, MenusShowTheKeysTheEditorAnswers) {
    const std::unique_ptr<QMenu> menus[] = {
        std::unique_ptr<QMenu>(makeZoomBlockMenu(*viewModel, scene->scenes()[1], 1, window.get())),
        std::unique_ptr<QMenu>(makeLayoutBlockMenu(*viewModel, scene->layoutGroups()[0], 0, window.get())),
        std::unique_ptr<QMenu>(makeVideoBlockMenu(*viewModel, scene->timeline()[0], 0, window.get())),
    };
    int shown = 0;
    for (const auto& menu : menus) {
        QList<QAction*> entries = menu->actions();
        for (qsizetype i = 0; i < entries.size(); ++i) {
            if (QMenu* sub = entries[i]->menu())
                entries.append(sub->actions());
            const QKeySequence key = entries[i]->shortcut();
            if (key.isEmpty())
                continue;
            ++shown;
            // The key a user reads, pressed: the editor answers it.
            const QKeyEvent press(QEvent::KeyPress, key[0].key(), key[0].keyboardModifiers());
            EXPECT_TRUE(EditorKeyCommands::keyOf(press)) << entries[i]->objectName().toStdString() << " shows "
                                                         << key.toString().toStdString();
        }
        const QAction* remove = menu->findChild<QAction*>(QStringLiteral("remove"));
        ASSERT_TRUE(remove);
        ASSERT_FALSE(remove->shortcut().isEmpty());
        EXPECT_EQ(EditorKeyCommands::keyOf(QKeyEvent(QEvent::KeyPress, remove->shortcut()[0].key(), Qt::NoModifier)),
                  EditorKeyCommands::Key::remove);
    }
    EXPECT_GE(shown, 5);
}
