// The export sheet with its save dialog and the note that nothing could show the exported file, on a
// display of their own, without a window manager and (the _openbox variant) under openbox: clicked
// with real clicks through XTest, the dialog stays in front of the sheet, which takes no input
// meanwhile, and the note stays in front of the sheet whatever the tray opens.
#include "editing/timeline_view_model.h"
#include "export/export_options.h"
#include "project/localized_text.h"
#include "shell/menu_manager.h"
#include "shell/window_manager.h"
#include "ui/common/not_opened_alert.h"
#include "ui/common/own_keys.h"
#include "ui/editor/export_button.h"
#include "ui/editor/export_options_sheet.h"

#include "support/test_support.h"
#include "support/x11_stacking.h"
#include "support/xtest_input.h"
#include "ui/editor/open_save_panel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <X11/keysym.h>

#include <gtest/gtest.h>

namespace qv {
namespace {

using namespace std::chrono_literals;
using test::onDisplay;
using test::settledCentreOf;
using test::standsAboveAndStays;

using test::openSavePanel;

QMessageBox* notOpenedNote() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QStringLiteral("notOpenedAlert") && widget->isVisible())
            return qobject_cast<QMessageBox*>(widget);
    return nullptr;
}

class ExportSheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!input.isOpen())
            GTEST_SKIP() << "needs an X11 display with XTest";
        // The registry and the stacking of our windows, as the application has them from its start.
        WindowManager::shared();
        ExportOptions::store(VideoQuality::high);
        button->setSource(16.0 / 9.0, QSizeF(1920, 1080));
        editor.resize(1100, 700);
        editor.move(20, 20);
        editor.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
        button->click();
        sheet = button->sheet();
        ASSERT_TRUE(sheet && QTest::qWaitForWindowExposed(sheet));
    }

    void TearDown() override {
        WindowManager& windows = WindowManager::shared();
        for (const QString& identifier : windows.identifiers())
            windows.closeWindow(identifier);
        QApplication::processEvents();
    }

    // The option button of the sheet labelled `label`, where a click on the display lands on it.
    std::optional<QPoint> centreOf(const QString& label) {
        QAbstractButton* option = sheet->optionButton(label);
        return option ? settledCentreOf(*option) : std::nullopt;
    }

    test::XTestInput input;
    QTemporaryDir folder;
    TimelineViewModel model{0, nullptr, QStringLiteral("export-sheet-test"), folder.path(), std::nullopt};
    QWidget editor;
    ExportButton* button = new ExportButton(model, &editor);
    QPointer<ExportOptionsSheet> sheet;
};

// The save dialog moved aside: clicks on the sheet, one after another, leave the dialog in front
// and change none of the sheet's options; the sheet's Cancel takes no click while the dialog is
// open, and the dialog's Save exports with the options the sheet showed.
TEST_F(ExportSheetTest, TheSaveDialogStaysInFrontOfItsSheetAndHoldsItsInput) {
    QSignalSpy requested(button, &ExportButton::renderRequested);
    sheet->exportButton()->click();
    QPointer<QFileDialog> dialog = openSavePanel();
    ASSERT_TRUE(dialog && QTest::qWaitForWindowExposed(dialog));
    dialog->setDirectory(folder.path());
    // Aside, to the right: the sheet's left half, with its Cancel and its first options, shows.
    const QRect sheetOnDisplay = onDisplay(*sheet);
    dialog->move(dialog->pos() + QPoint(sheetOnDisplay.center().x() + 40 - onDisplay(*dialog).left(),
                                        sheetOnDisplay.top() - onDisplay(*dialog).top()));
    ASSERT_NE(sheet->optionButton(localizedText("low")), nullptr);
    std::optional<QPoint> option;
    std::optional<QPoint> cancel;
    ASSERT_TRUE(test::waitUntil([&] {
        option = centreOf(localizedText("low"));
        cancel = settledCentreOf(*sheet->cancelButton());
        const QRect dialogOnDisplay = onDisplay(*dialog);
        return option && cancel && !dialogOnDisplay.contains(*option) && !dialogOnDisplay.contains(*cancel) &&
               dialogOnDisplay.intersects(onDisplay(*sheet));
    })) << "the save dialog did not move aside";
    ASSERT_TRUE(standsAboveAndStays(*dialog, *sheet)) << "the save dialog opened behind its sheet";

    for (int click = 1; click <= 3; ++click) {
        SCOPED_TRACE(testing::Message() << "click " << click);
        input.click(*option);
        EXPECT_TRUE(standsAboveAndStays(*dialog, *sheet)) << "the sheet came over its save dialog";
        EXPECT_EQ(ExportOptions::stored().quality, VideoQuality::high) << "the sheet took a click";
    }

    input.click(*cancel);
    QTest::qWait(300);
    EXPECT_TRUE(dialog && dialog->isVisible());
    EXPECT_TRUE(sheet->isVisible()) << "the sheet took its Cancel while the dialog was open";
    ASSERT_TRUE(dialog && standsAboveAndStays(*dialog, *sheet));

    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    QPushButton* save = buttons->button(QDialogButtonBox::Save);
    if (!save)
        save = buttons->button(QDialogButtonBox::Open);
    ASSERT_NE(save, nullptr);
    const std::optional<QPoint> saveAt = settledCentreOf(*save);
    ASSERT_TRUE(saveAt);
    input.click(*saveAt);
    ASSERT_TRUE(test::waitUntil([&] { return requested.size() == 1; })) << "Save took no click";
    EXPECT_TRUE(requested.first().at(0).toString().startsWith(QDir(folder.path()).filePath(QStringLiteral("recording_"))));
    EXPECT_DOUBLE_EQ(requested.first().at(3).toDouble(), rawValue(VideoQuality::high));
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(button->isPreparing());
}

// The note that nothing could show the exported file, over the sheet: the tray's Start Recording
// and Settings bring their windows without putting the sheet over the note, and Escape closes it.
TEST_F(ExportSheetTest, TheNotOpenedNoteStaysInFrontOfItsSheetAndEscapeClosesIt) {
    test::FakePrograms nothing; // no file manager, no opener
    auto* titleBar = new QWidget(&editor);
    revealOrShowPath(QDir(folder.path()).filePath(QStringLiteral("demo.mp4")), titleBar);
    QPointer<QMessageBox> note;
    ASSERT_TRUE(test::waitUntil([&] { return (note = notOpenedNote()) != nullptr; }, 10s));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(note));
    ASSERT_TRUE(test::moveOver(*note, onDisplay(*sheet).center()));
    ASSERT_TRUE(standsAboveAndStays(*note, *sheet)) << "the note opened behind the sheet";

    const std::pair<const char*, QString> actions[] = {{"start recording", WindowRegistry::mainWindow},
                                                       {"settings", WindowRegistry::settingsWindow}};
    for (const auto& [name, identifier] : actions) {
        SCOPED_TRACE(name);
        if (identifier == WindowRegistry::mainWindow)
            MenuManager::shared().handleStartRecordingAction();
        else
            MenuManager::shared().handlePreferencesAction();
        WindowManager& windows = WindowManager::shared();
        ASSERT_TRUE(test::waitUntil([&] {
            return windows.isWindowVisible(identifier) || windows.isWindowVisible(WindowRegistry::permissionWindow);
        }));
        QWidget* shown = windows.window(identifier) ? windows.window(identifier) : windows.window(WindowRegistry::permissionWindow);
        ASSERT_TRUE(shown && QTest::qWaitForWindowExposed(shown));
        ASSERT_TRUE(note);
        EXPECT_TRUE(standsAboveAndStays(*note, *sheet)) << "the sheet came over the note";
    }

    note->activateWindow();
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == note; }))
        << "the note cannot take the keyboard";
    input.key(XK_Escape);
    EXPECT_TRUE(test::waitUntil([&] { return !note; })) << "Escape left the note open";
    EXPECT_TRUE(sheet->isVisible()) << "Escape went to the sheet";
}

// Export, reached by Tab, opens the sheet; an export runs to its end meanwhile, which disables
// the button and so moves the editor's focus on. Escape closes the finished sheet and the keyboard
// is back on Export, as Tab brought it there: Space opens the sheet again.
TEST_F(ExportSheetTest, EscapeAfterAFinishedExportGivesTheFocusBackToExport) {
    followKeyboardFocus();
    auto* next = new QPushButton(QStringLiteral("Next"), &editor); // after Export in the focus chain
    next->move(0, 100);
    next->show();
    sheet->reject();
    ASSERT_TRUE(test::waitUntil([&] { return !sheet->isVisible(); }));
    editor.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    next->setFocus();
    // Under a window manager the keyboard may still be handed on for a moment after Qt reports
    // the window active, and a key sent then is lost: one more Tab until Export has it.
    ASSERT_TRUE(test::waitUntil([&] {
        if (!next->hasFocus())
            return hasKeyboardFocus(*button);
        input.key(XK_Tab);
        return test::waitUntil([&] { return hasKeyboardFocus(*button); }, 1s);
    })) << "Tab did not come to Export";
    input.key(XK_space);
    ASSERT_TRUE(test::waitUntil([&] { return sheet->isVisible() && QApplication::activeWindow() == sheet; }))
        << "the sheet did not take the keyboard";

    const QString path = QDir(folder.path()).filePath(QStringLiteral("done.mp4"));
    button->exportTo(path, ExportOptions::stored());
    button->exportStarted();
    EXPECT_NE(editor.focusWidget(), button) << "a disabled button kept the editor's focus";
    button->setProgress(1);
    button->exportSucceeded(path);
    button->setRendering(false);
    ASSERT_EQ(sheet->finishedText().isEmpty(), false);

    input.key(XK_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return !sheet->isVisible(); })) << "Escape left the finished sheet open";
    EXPECT_EQ(editor.focusWidget(), button);
    // A window manager gives the editor the keyboard back; without one, the test does.
    if (!test::waitUntil([&] { return editor.isActiveWindow(); }, 2s))
        editor.activateWindow();
    EXPECT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == button; }))
        << "the focus went to " << (QApplication::focusWidget() ? qPrintable(QApplication::focusWidget()->objectName() + QLatin1Char(' ') + QApplication::focusWidget()->metaObject()->className()) : "nothing");
    EXPECT_TRUE(hasKeyboardFocus(*button)) << "Space would not press it";
    input.key(XK_space);
    EXPECT_TRUE(test::waitUntil([&] { return sheet->isVisible(); })) << "Space on Export did not open the sheet";
}

} // namespace
} // namespace qv
