// Where our windows stand on a real display, with and without a window manager (the _openbox
// variant): our dialogs above the launcher, which floats, taking their own clicks, and a modal
// alert that something waits for brought to the front. Checked in the server's stacking order and
// with a click through XTest where the dialog's button is on the display.
#include "shell/application_delegate.h"
#include "shell/window_manager.h"

#include "recording/permission_manager.h"
#include "support/test_support.h"
#include "support/x11_stacking.h"
#include "support/xtest_input.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

using namespace qv;

namespace {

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

// Where `local` of the widget is on the display, in its pixels, as the X server has the window
// (a window manager places windows where it likes).
std::optional<QPoint> onDisplay(QWidget& widget, QPoint local) {
    xcb_connection_t* x11 = connection();
    QWidget* window = widget.window();
    if (!x11)
        return std::nullopt;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x11)).data->root;
    xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(
        x11, xcb_translate_coordinates(x11, xcb_window_t(window->winId()), root, 0, 0), nullptr);
    if (!reply)
        return std::nullopt;
    const QPoint origin(reply->dst_x, reply->dst_y);
    free(reply);
    return origin + widget.mapTo(window, local) * window->devicePixelRatio();
}

QRect onDisplay(QWidget& window) {
    const std::optional<QPoint> origin = onDisplay(window, QPoint());
    return origin ? QRect(*origin, window.size() * window.devicePixelRatio()) : QRect();
}

QAbstractButton* buttonTitled(QWidget& dialog, const QString& text) {
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

// The dialog stands above `below` on the display, and stays so once the windows have settled.
bool standsAboveAndStays(QWidget& dialog, QWidget& below) {
    if (!test::waitUntil([&] { return test::standsAbove(dialog, below); }, 5s))
        return false;
    QTest::qWait(300);
    return test::standsAbove(dialog, below);
}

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
        }, 5s)) << "the dialog did not settle on the display";
        launched->move(launched->pos() + (*target - onDisplay(*launched).center()) / launched->devicePixelRatio());
        ASSERT_TRUE(test::waitUntil([&] { return onDisplay(*launched).contains(*target); }, 5s))
            << "the launcher did not come over the answer";

        EXPECT_TRUE(standsAboveAndStays(*dialog, *launched)) << "the launcher covers the dialog";
        input.click(*target);
        EXPECT_TRUE(test::waitUntil([&] { return answered; }, 5s)) << "the dialog's button took no click";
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
    ASSERT_TRUE(test::waitUntil([&] { return test::standsAbove(other, *alert); }, 5s))
        << "the other editor did not come over the alert";

    // The tray's Check for Updates… shows its window once no modal alert is on screen.
    QWidget update(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    update.setAttribute(Qt::WA_ShowWithoutActivating);
    update.resize(320, 240);
    manager.showInFront(&update);
    EXPECT_FALSE(update.isVisible()) << "shown while a modal alert is on screen";
    EXPECT_TRUE(standsAboveAndStays(*alert, other)) << "the alert waited for stays hidden";
    EXPECT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == alert; }, 5s))
        << "the alert waited for did not take the keyboard";

    std::optional<QPoint> target;
    ASSERT_TRUE(test::waitUntil([&] {
        target = onDisplay(*ok, ok->rect().center());
        return target && onDisplay(*alert).contains(*target);
    }, 5s));
    input.click(*target);
    EXPECT_TRUE(test::waitUntil([&] { return !alert; }, 5s)) << "the alert took no click";
    EXPECT_TRUE(test::waitUntil([&] { return update.isVisible(); }, 5s)) << "the update window did not follow";
    update.close();
}

} // namespace
