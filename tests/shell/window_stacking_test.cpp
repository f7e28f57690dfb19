// Where our windows stand on a real display, with and without a window manager (the _openbox
// variant): our dialogs above the launcher, which floats, taking their own clicks, and a modal
// alert that something waits for brought to the front. Checked in the server's stacking order and
// with a click through XTest where the dialog's button is on the display.
#include "shell/application_delegate.h"
#include "shell/menu_manager.h"
#include "shell/window_manager.h"

#include "recording/permission_manager.h"
#include "support/test_support.h"
#include "support/x11_stacking.h"
#include "support/xtest_input.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QtGui/qguiapplication_platform.h>

#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

using namespace qv;

namespace {

using test::moveOver;
using test::onDisplay;
using test::settledCentreOf;
using test::standsAboveAndStays;

// The update window's kind: a floating panel, shown by the shell without taking the focus.
constexpr Qt::WindowFlags updateWindowFlags =
    Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint;


using namespace std::chrono_literals;

// The launcher as far as stacking goes: a floating window that counts the clicks it takes.
class Launcher : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// An editor as ours: its alerts and questions are sheets, modal to it, that it opens itself; asked
// to close, it asks first.
class Editor : public QWidget, public AsksBeforeClosing {
public:
    QMessageBox* openSheet(const QString& question, const QString& answer) {
        auto* sheet = new QMessageBox(QMessageBox::Question, question, question, QMessageBox::NoButton, this);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->addButton(answer, QMessageBox::DestructiveRole);
        sheet->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
        sheet->open();
        return sheet;
    }

    bool isCloseInQuestion() const override { return closeQuestion; }
    void whenCloseQuestionEnds(std::function<void(bool)> ended) override { m_waiters.push_back(std::move(ended)); }

    QPointer<QMessageBox> closeQuestion;

protected:
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        if (closeQuestion)
            return;
        closeQuestion = openSheet(QStringLiteral("Save this recording?"), QStringLiteral("Don't Save"));
        connect(closeQuestion, &QMessageBox::finished, this, [this] {
            for (const auto& ended : std::exchange(m_waiters, {}))
                ended(false);
        });
    }

private:
    std::vector<std::function<void(bool)>> m_waiters;
};

xcb_connection_t* connection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

QAbstractButton* buttonTitled(QWidget& dialog, const QString& text) {
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

// Counts the presses any widget of a window takes.
class PressCounter : public QObject {
public:
    explicit PressCounter(QWidget& window) : m_window(&window) { qApp->installEventFilter(this); }
    ~PressCounter() override { qApp->removeEventFilter(this); }
    int presses = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType() && m_window &&
            static_cast<QWidget*>(watched)->window() == m_window)
            ++presses;
        return false;
    }

private:
    QPointer<QWidget> m_window;
};

class WindowStackingTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!connection())
            GTEST_SKIP() << "needs an X11 display";
        manager.setLauncherMaker([this] {
            auto* launcher = new Launcher;
            launcher->setProperty("qvRegistryOwned", true);
            launched = launcher;
            return launcher;
        });
    }

    void TearDown() override {
        for (const QString& identifier : manager.identifiers())
            manager.closeWindow(identifier);
        QApplication::processEvents();
    }

    WindowManager& manager = WindowManager::shared();
    QPointer<Launcher> launched;
    test::XTestInput input;
};

// Whichever comes first, the launcher or the dialog, however the launcher comes (back after a
// project was deleted, again from the tray) and whichever dialog it is (a question, a sheet that
// is not modal, the question a quit asks), the dialog stands above the launcher and a click on its
// button is the dialog's: the launcher, put right over that button, takes none.
TEST_F(WindowStackingTest, OurDialogsStandAboveTheLauncherAndTakeTheirClicks) {
    PermissionManager permissions([] {
        X11Capabilities granted;
        granted.connected = granted.getImage = granted.xinput2 = granted.xtest = true;
        return granted;
    });
    ApplicationDelegate delegate(permissions);
    const QString deleteQuestion = QStringLiteral("Delete this project?");
    struct Case {
        const char* name;
        QString answer;
        std::function<QWidget*(Editor&)> show;
    };
    const Case cases[] = {
        {"a question asked over the launcher that came back", QStringLiteral("Delete Project"),
         [&](Editor& editor) -> QWidget* {
             manager.showMainWindow();
             EXPECT_TRUE(QTest::qWaitForWindowExposed(manager.window(WindowRegistry::mainWindow)));
             return editor.openSheet(deleteQuestion, QStringLiteral("Delete Project"));
         }},
        {"the launcher coming back over a question", QStringLiteral("Delete Project"),
         [&](Editor& editor) -> QWidget* {
             QWidget* sheet = editor.openSheet(deleteQuestion, QStringLiteral("Delete Project"));
             EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet));
             manager.showMainWindow();
             return sheet;
         }},
        {"the launcher asked for again over a question", QStringLiteral("Delete Project"),
         [&](Editor& editor) -> QWidget* {
             manager.showMainWindow();
             EXPECT_TRUE(QTest::qWaitForWindowExposed(manager.window(WindowRegistry::mainWindow)));
             QWidget* sheet = editor.openSheet(deleteQuestion, QStringLiteral("Delete Project"));
             EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet));
             QTest::qWait(200);
             manager.showMainWindow();
             return sheet;
         }},
        {"the export sheet, which is not modal", QStringLiteral("Export"),
         [&](Editor& editor) -> QWidget* {
             manager.showMainWindow();
             EXPECT_TRUE(QTest::qWaitForWindowExposed(manager.window(WindowRegistry::mainWindow)));
             auto* sheet = new QDialog(&editor);
             sheet->setAttribute(Qt::WA_DeleteOnClose);
             auto* layout = new QVBoxLayout(sheet);
             auto* exportButton = new QPushButton(QStringLiteral("Export"), sheet);
             QObject::connect(exportButton, &QPushButton::clicked, sheet, &QDialog::accept);
             layout->addWidget(exportButton);
             sheet->resize(400, 300);
             sheet->show();
             return sheet;
         }},
        {"the question of a quit from the tray", QStringLiteral("Don't Save"),
         [&](Editor& editor) -> QWidget* {
             delegate.showMainOrPermissionWindow(); // the tray's Start Recording
             EXPECT_TRUE(QTest::qWaitForWindowExposed(manager.window(WindowRegistry::mainWindow)));
             EXPECT_TRUE(delegate.requestQuit());
             return editor.closeQuestion.data();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto editor = std::make_unique<Editor>();
        editor->resize(900, 600);
        editor->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
        QPointer<QWidget> dialog = c.show(*editor);
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        ASSERT_TRUE(launched && QTest::qWaitForWindowExposed(launched));
        QAbstractButton* answer = buttonTitled(*dialog, c.answer);
        ASSERT_NE(answer, nullptr);
        bool answered = false;
        QObject::connect(answer, &QAbstractButton::clicked, [&] { answered = true; });

        // The launcher right over the answer, as it may stand on the desktop.
        std::optional<QPoint> target;
        ASSERT_TRUE(test::waitUntil([&] {
            target = onDisplay(*answer, answer->rect().center());
            return target && onDisplay(*dialog).contains(*target);
        })) << "the dialog did not settle on the display";
        launched->move(launched->pos() + (*target - onDisplay(*launched).center()) / launched->devicePixelRatio());
        ASSERT_TRUE(test::waitUntil([&] { return onDisplay(*launched).contains(*target); }))
            << "the launcher did not come over the answer";

        EXPECT_TRUE(standsAboveAndStays(*dialog, *launched)) << "the launcher covers the dialog";
        input.click(*target);
        EXPECT_TRUE(test::waitUntil([&] { return answered; })) << "the dialog's button took no click";
        EXPECT_EQ(launched->presses, 0) << "the click went to the launcher";

        if (dialog)
            dialog->close();
        manager.closeWindow(WindowRegistry::mainWindow);
        QApplication::processEvents();
    }
}

// An alert that shows after a modal one waits for it; that one, hidden behind another editor,
// comes to the front where its click is taken, and the waiting window shows once it is answered.
TEST_F(WindowStackingTest, AWindowWaitingForAModalAlertBringsItToTheFront) {
    Editor damaged;
    damaged.resize(700, 500);
    damaged.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&damaged));
    // The editor's alert about a recording it cannot read in full, as the editor shows it.
    QPointer<QMessageBox> alert = new QMessageBox(QMessageBox::Warning, QStringLiteral("Part of the recording cannot be read"),
                                                  QString(), QMessageBox::NoButton, &damaged);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    QAbstractButton* ok = alert->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    manager.showAfterModals(alert, [alert] { alert->open(); });
    ASSERT_TRUE(QTest::qWaitForWindowExposed(alert));

    // Another project opened over it.
    Editor other;
    other.resize(1000, 700);
    other.show();
    other.raise();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    ASSERT_TRUE(test::waitUntil([&] { return test::standsAbove(other, *alert); }))
        << "the other editor did not come over the alert";

    // The tray's Check for Updates… shows its window once no modal alert is on screen.
    QWidget update(nullptr, updateWindowFlags);
    update.setAttribute(Qt::WA_ShowWithoutActivating);
    update.resize(320, 240);
    manager.showInFront(&update);
    EXPECT_FALSE(update.isVisible()) << "shown while a modal alert is on screen";
    EXPECT_TRUE(standsAboveAndStays(*alert, other)) << "the alert waited for stays hidden";
    EXPECT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == alert; }))
        << "the alert waited for did not take the keyboard";

    std::optional<QPoint> target;
    ASSERT_TRUE(test::waitUntil([&] {
        target = onDisplay(*ok, ok->rect().center());
        return target && onDisplay(*alert).contains(*target);
    }));
    input.click(*target);
    EXPECT_TRUE(test::waitUntil([&] { return !alert; })) << "the alert took no click";
    EXPECT_TRUE(test::waitUntil([&] { return update.isVisible(); })) << "the update window did not follow";
    update.close();
}

// Every floating window of ours, not only the launcher, steps below an editor's question: the
// update window left in the middle of the screen, and a settings window that a tray action opened
// once the modal alert it waited for was answered. A click on the question's Cancel, where that
// window stood, is the question's.
TEST_F(WindowStackingTest, AnyFloatingWindowOfOursStepsBelowAnEditorsQuestion) {
    struct Case {
        const char* name;
        // Shows the floating windows over the editor; returns the one to put over the question.
        std::function<QWidget*(Editor&, QWidget&)> show;
    };
    const Case cases[] = {
        {"the update window saying there is no feed",
         [this](Editor&, QWidget& update) -> QWidget* {
             manager.showInFront(&update);
             return &update;
         }},
        {"a settings window opened by a tray action that waited for a modal alert",
         [this](Editor& editor, QWidget& update) -> QWidget* {
             manager.showInFront(&update);
             EXPECT_TRUE(QTest::qWaitForWindowExposed(&update));
             auto* alert = new QMessageBox(QMessageBox::Warning, QStringLiteral("Part of the recording cannot be read"),
                                           QString(), QMessageBox::Ok, &editor);
             alert->setAttribute(Qt::WA_DeleteOnClose);
             alert->open();
             EXPECT_TRUE(QTest::qWaitForWindowExposed(alert));
             MenuManager::shared().handlePreferencesAction();
             QTest::qWait(300);
             EXPECT_FALSE(manager.isWindowVisible(WindowRegistry::settingsWindow)) << "shown over a modal alert";
             alert->done(QMessageBox::Ok);
             EXPECT_TRUE(test::waitUntil([&] { return manager.isWindowVisible(WindowRegistry::settingsWindow); }));
             QWidget* settings = manager.window(WindowRegistry::settingsWindow);
             EXPECT_TRUE(settings && QTest::qWaitForWindowExposed(settings));
             return settings;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Editor editor;
        editor.resize(900, 600);
        editor.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
        QWidget update(nullptr, updateWindowFlags);
        update.setAttribute(Qt::WA_ShowWithoutActivating);
        update.resize(320, 240);
        QPointer<QWidget> floating = c.show(editor, update);
        ASSERT_TRUE(floating && QTest::qWaitForWindowExposed(floating));

        // The edited recording's editor is closed.
        editor.close();
        QPointer<QMessageBox> question = editor.closeQuestion;
        ASSERT_TRUE(question && QTest::qWaitForWindowExposed(question));
        QAbstractButton* cancel = buttonTitled(*question, QStringLiteral("Cancel"));
        ASSERT_NE(cancel, nullptr);
        bool cancelled = false;
        QObject::connect(cancel, &QAbstractButton::clicked, [&] { cancelled = true; });
        const std::optional<QPoint> target = settledCentreOf(*cancel);
        ASSERT_TRUE(target) << "the question did not settle on the display";
        ASSERT_TRUE(moveOver(*floating, *target))
            << "the floating window did not come over Cancel: " << onDisplay(*floating).x() << ","
            << onDisplay(*floating).y() << " " << onDisplay(*floating).width() << "x" << onDisplay(*floating).height()
            << " target " << target->x() << "," << target->y();

        EXPECT_TRUE(standsAboveAndStays(*question, *floating)) << "the floating window covers the question";
        PressCounter floatingPresses(*floating);
        input.click(*target);
        EXPECT_TRUE(test::waitUntil([&] { return cancelled; })) << "Cancel took no click";
        EXPECT_EQ(floatingPresses.presses, 0) << "the click went to the floating window";

        if (question)
            question->close();
        update.close();
        manager.closeWindow(WindowRegistry::settingsWindow);
        QApplication::processEvents();
    }
}

// An editor's sheet, modal to it, as the export options are: `accept` names its one button.
QDialog* openSheet(QWidget& editor, const QString& accept) {
    auto* sheet = new QDialog(&editor);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(sheet);
    auto* button = new QPushButton(accept, sheet);
    QObject::connect(button, &QPushButton::clicked, sheet, &QDialog::accept);
    layout->addWidget(button);
    sheet->resize(420, 320);
    sheet->open();
    return sheet;
}

// The note that nothing could open a place, shown by a widget of the editor over its export sheet:
// it stands in front of the sheet, takes its clicks and Escape, and holds back nothing, not even an
// alert of a recording that stops meanwhile. The sheet, a modal dialog but no alert, holds that
// alert back neither.
TEST_F(WindowStackingTest, ANoteStandsInFrontOfItsWindowsSheetAndHoldsNothingBack) {
    Editor editor;
    editor.resize(900, 600);
    auto* titleBar = new QWidget(&editor);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    QPointer<QDialog> sheet = openSheet(editor, QStringLiteral("Export"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));

    const auto showNote = [&] {
        auto* note = new QMessageBox(QMessageBox::Warning, QStringLiteral("Quorvex"),
                                     QStringLiteral("No File Manager Could Open It"), QMessageBox::NoButton, titleBar);
        note->setAttribute(Qt::WA_DeleteOnClose);
        note->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        note->setWindowModality(Qt::NonModal);
        note->show();
        return QPointer<QMessageBox>(note);
    };
    struct Case {
        const char* name;
        bool byKey; // answered with Escape, else by a click on OK
    };
    for (const Case c : {Case{"clicked", false}, Case{"escaped", true}}) {
        SCOPED_TRACE(c.name);
        QPointer<QMessageBox> note = showNote();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(note));
        QAbstractButton* ok = buttonTitled(*note, QStringLiteral("OK"));
        ASSERT_NE(ok, nullptr);
        // Right over the sheet's middle, where the sheet's own button is.
        std::optional<QPoint> sheetMiddle = onDisplay(*sheet).center();
        ASSERT_TRUE(moveOver(*note, *sheetMiddle));
        const std::optional<QPoint> target = settledCentreOf(*ok);
        ASSERT_TRUE(target);
        ASSERT_TRUE(onDisplay(*sheet).contains(*target)) << "the note does not overlap the sheet";
        EXPECT_TRUE(standsAboveAndStays(*note, *sheet)) << "the note stands behind the sheet";
        if (c.byKey) {
            // The note was just shown and has the keyboard, as a shown note has.
            note->activateWindow();
            EXPECT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == note; }))
                << "the note cannot take the keyboard";
            input.key(XK_Escape);
        } else {
            input.click(*target);
        }
        EXPECT_TRUE(test::waitUntil([&] { return !note; })) << "the note took no answer";
        ASSERT_TRUE(sheet && sheet->isVisible()) << "the answer went to the sheet";
    }

    // A recording stops with a full disk while the sheet and a note are open: its alert shows at once.
    QPointer<QMessageBox> note = showNote();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(note));
    QPointer<QMessageBox> alert = new QMessageBox(QMessageBox::Warning, QStringLiteral("The disk is full"), QString(),
                                                  QMessageBox::Ok);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    manager.showInFront(alert);
    EXPECT_TRUE(alert->isVisible()) << "the alert waits for the sheet or the note";
    EXPECT_TRUE(QTest::qWaitForWindowExposed(alert));
    EXPECT_TRUE(standsAboveAndStays(*alert, *sheet));
    if (alert)
        alert->close();

    // The sheet closes: the note stands in front of its editor again, also once the editor is clicked.
    sheet->close();
    ASSERT_TRUE(note);
    EXPECT_TRUE(test::waitUntil([&] { return note && note->windowHandle()->transientParent() == editor.windowHandle(); }))
        << "the note still stands on the closed sheet";
    const QRect noteOnDisplay = onDisplay(*note);
    const QRect editorOnDisplay = onDisplay(editor);
    QPoint editorCorner = editorOnDisplay.topLeft() + QPoint(20, 20);
    if (noteOnDisplay.contains(editorCorner))
        editorCorner = editorOnDisplay.bottomRight() - QPoint(20, 20);
    ASSERT_FALSE(noteOnDisplay.contains(editorCorner));
    input.click(editorCorner);
    EXPECT_TRUE(standsAboveAndStays(*note, editor)) << "the editor came over its note";
    if (note)
        note->close();
}

// A window the tray asks for while an editor's export sheet is open, alone or with the note that
// stands on it, comes in front of the editor and the sheet, where the user sees what they type
// into; the settings window takes the keyboard. The note still stands in front of its sheet.
TEST_F(WindowStackingTest, ATrayWindowComesInFrontOfAnEditorsSheet) {
    manager.setSettingsMaker([](const std::optional<QString>&) {
        auto* settings = new QWidget;
        auto* layout = new QVBoxLayout(settings);
        layout->addWidget(new QLineEdit(settings));
        settings->resize(500, 400);
        return settings;
    });
    const auto noSettingsMaker = qScopeGuard([this] { manager.setSettingsMaker({}); });
    struct Case {
        const char* name;
        bool note;
        bool save; // the sheet's save dialog, modal to it, is open
        QString identifier; // of the window asked for
    };
    const Case cases[] = {
        {"Start Recording over the sheet", false, false, WindowRegistry::mainWindow},
        {"Start Recording over the sheet and its note", true, false, WindowRegistry::mainWindow},
        {"Start Recording over the sheet's save dialog", false, true, WindowRegistry::mainWindow},
        {"Settings over the sheet", false, false, WindowRegistry::settingsWindow},
        {"Settings over the sheet and its note", true, false, WindowRegistry::settingsWindow},
        {"Settings over the sheet's save dialog", false, true, WindowRegistry::settingsWindow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Editor editor;
        editor.resize(900, 600);
        auto* titleBar = new QWidget(&editor);
        editor.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
        QPointer<QDialog> sheet = openSheet(editor, QStringLiteral("Export"));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
        QPointer<QMessageBox> note;
        if (c.note) {
            note = new QMessageBox(QMessageBox::Warning, QStringLiteral("Quorvex"),
                                   QStringLiteral("No File Manager Could Open It"), QMessageBox::NoButton, titleBar);
            note->setAttribute(Qt::WA_DeleteOnClose);
            note->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
            note->setWindowModality(Qt::NonModal);
            note->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(note));
            ASSERT_TRUE(standsAboveAndStays(*note, *sheet));
        }
        QPointer<QFileDialog> save;
        if (c.save) {
            save = new QFileDialog(sheet, QStringLiteral("Export Video"));
            save->setAttribute(Qt::WA_DeleteOnClose);
            save->setOption(QFileDialog::DontUseNativeDialog);
            save->setAcceptMode(QFileDialog::AcceptSave);
            save->open();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(save));
        }
        // The user works in the sheet, its note or its save dialog.
        QWidget* working = note ? static_cast<QWidget*>(note) : save ? static_cast<QWidget*>(save) : sheet.data();
        working->activateWindow();
        ASSERT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == working; }));
        ASSERT_TRUE(standsAboveAndStays(*sheet, editor));

        if (c.identifier == WindowRegistry::mainWindow)
            manager.showMainWindow();
        else
            manager.showSettings(QStringLiteral("general"));
        QPointer<QWidget> asked = manager.window(c.identifier);
        ASSERT_TRUE(asked && QTest::qWaitForWindowExposed(asked));
        EXPECT_TRUE(standsAboveAndStays(*asked, *sheet)) << "the window asked for is behind the sheet";
        EXPECT_TRUE(standsAboveAndStays(*asked, editor)) << "the window asked for is behind the editor";
        if (c.identifier == WindowRegistry::settingsWindow)
            EXPECT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == asked; }))
                << "the settings window did not take the keyboard";
        if (note)
            EXPECT_TRUE(standsAboveAndStays(*note, *sheet)) << "the note went behind its sheet";
        if (save)
            EXPECT_TRUE(standsAboveAndStays(*save, *sheet)) << "the save dialog went behind its sheet";

        manager.closeWindow(c.identifier);
        if (save)
            save->close();
        if (note)
            note->close();
        if (sheet)
            sheet->close();
        QApplication::processEvents();
    }
}

// The save dialog an export sheet opens stays in front of the sheet when the sheet is clicked, and
// takes its own clicks there.
TEST_F(WindowStackingTest, ASaveDialogStaysInFrontOfItsSheetWhenTheSheetIsClicked) {
    Editor editor;
    editor.resize(1000, 700);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    QPointer<QDialog> sheet = openSheet(editor, QStringLiteral("Export"));
    sheet->resize(600, 500);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    QPointer<QFileDialog> save = new QFileDialog(sheet, QStringLiteral("Export Video"));
    save->setAttribute(Qt::WA_DeleteOnClose);
    save->setOption(QFileDialog::DontUseNativeDialog);
    save->setAcceptMode(QFileDialog::AcceptSave);
    save->setWindowModality(Qt::NonModal);
    save->resize(400, 300);
    save->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(save));
    QAbstractButton* cancel = nullptr;
    for (QAbstractButton* button : save->findChildren<QAbstractButton*>())
        if (button->isVisible() && button->text().remove(QLatin1Char('&')) == QStringLiteral("Cancel"))
            cancel = button;
    ASSERT_NE(cancel, nullptr);
    // The save dialog's Cancel over the sheet's middle; the sheet clicked at a corner it shows.
    const QRect sheetOnDisplay = onDisplay(*sheet);
    const std::optional<QPoint> cancelAt = settledCentreOf(*cancel);
    ASSERT_TRUE(cancelAt);
    save->move(save->pos() + (sheetOnDisplay.center() - *cancelAt) / save->devicePixelRatio());
    std::optional<QPoint> target;
    ASSERT_TRUE(test::waitUntil([&] {
        target = onDisplay(*cancel, cancel->rect().center());
        return target && sheetOnDisplay.contains(*target) && onDisplay(*save).contains(*target) &&
               (*target - sheetOnDisplay.center()).manhattanLength() < 8;
    })) << "the save dialog did not come over the sheet";
    const QRect saveOnDisplay = onDisplay(*save);
    QPoint sheetCorner = sheetOnDisplay.topLeft() + QPoint(12, 12);
    if (saveOnDisplay.contains(sheetCorner))
        sheetCorner = sheetOnDisplay.bottomRight() - QPoint(12, 12);
    ASSERT_FALSE(saveOnDisplay.contains(sheetCorner));

    input.click(sheetCorner);
    EXPECT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == sheet; })) << "the sheet took no click";
    EXPECT_TRUE(standsAboveAndStays(*save, *sheet)) << "the save dialog went behind the sheet";
    bool cancelled = false;
    QObject::connect(save, &QFileDialog::rejected, [&] { cancelled = true; });
    input.click(*target);
    EXPECT_TRUE(test::waitUntil([&] { return cancelled; })) << "the save dialog's Cancel took no click";
    if (save)
        save->close();
    if (sheet)
        sheet->close();
}

// Every window of ours fits the screen it opens on, its frame included, also below the smallest
// size it asks for: the editor, the settings window of a fixed size, a dialog.
TEST_F(WindowStackingTest, EveryWindowOfOursFitsTheScreenItOpensOn) {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry();
    const QSize larger = area.size() + QSize(100, 80);
    QPointer<QWidget> editorMade;
    manager.setProjectWindowMaker([&](const QString&, const std::optional<QString>&, const QString&) -> QWidget* {
        auto* editor = new QWidget;
        editor->setProperty("qvRegistryOwned", true);
        editor->setMinimumSize(larger.width(), 500);
        editorMade = editor;
        return editor;
    });
    manager.setSettingsMaker([&](const std::optional<QString>&) -> QWidget* {
        auto* settings = new QWidget;
        settings->setFixedSize(larger);
        return settings;
    });
    QTemporaryDir projects;
    struct Case {
        const char* name;
        std::function<QWidget*()> show;
    };
    const Case cases[] = {
        {"the editor",
         [&]() -> QWidget* {
             manager.openProjectWindow(projects.filePath(QStringLiteral("Wide.qvrx")), std::nullopt);
             return editorMade.data();
         }},
        {"the settings window", [&]() -> QWidget* {
             manager.showSettings(std::nullopt);
             return manager.window(WindowRegistry::settingsWindow);
         }},
        {"a dialog shown by itself", [&]() -> QWidget* {
             auto* dialog = new QDialog;
             dialog->setAttribute(Qt::WA_DeleteOnClose);
             dialog->setMinimumSize(larger);
             dialog->show();
             return dialog;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<QWidget> window = c.show();
        ASSERT_TRUE(window && QTest::qWaitForWindowExposed(window));
        // Framed by a window manager, the frame is known once the window is on screen.
        EXPECT_TRUE(test::waitUntil([&] { return window && area.contains(window->frameGeometry()); }))
            << c.name << " stands at " << window->frameGeometry().x() << "," << window->frameGeometry().y() << " "
            << window->frameGeometry().width() << "x" << window->frameGeometry().height() << " in "
            << area.width() << "x" << area.height();
        EXPECT_TRUE(area.contains(onDisplay(*window))) << "its inside leaves the screen";
        if (window)
            window->close();
        for (const QString& identifier : manager.identifiers())
            manager.closeWindow(identifier);
        QApplication::processEvents();
    }
    manager.setProjectWindowMaker({});
    manager.setSettingsMaker({});
}

} // namespace
