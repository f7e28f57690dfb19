#include "shell/auto_active_keyboard_view.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace qv;

namespace {

// A window with the keyboard view, a text field and a plain widget that takes the focus.
struct EditorLikeWindow {
    QWidget window;
    QWidget* canvas = new QWidget(&window);
    QLineEdit* field = new QLineEdit(&window);
    QList<Qt::KeyboardModifiers> presses;
    int keysReachingCanvas = 0;

    explicit EditorLikeWindow(bool passthrough) {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(canvas);
        layout->addWidget(field);
        canvas->setFocusPolicy(Qt::StrongFocus);
        new AutoActiveKeyboardView({{Qt::Key_Space, [this](Qt::KeyboardModifiers m) { presses << m; }}}, passthrough,
                                   &window);
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        canvas->setFocus();
        canvas->installEventFilter(&counter);
        counter.target = this;
    }
    struct Counter : QObject {
        EditorLikeWindow* target = nullptr;
        bool eventFilter(QObject*, QEvent* event) override {
            // Modifier keys pressed on their own are not counted.
            if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() != Qt::Key_Shift)
                ++target->keysReachingCanvas;
            return false;
        }
    } counter;
};

TEST(AutoActiveKeyboardViewTest, ActsInTheActiveWindowOutsideTextFields) {
    EditorLikeWindow editor(false);
    QTest::keyClick(editor.canvas, Qt::Key_Space);
    QTest::keyClick(editor.canvas, Qt::Key_Space, Qt::ShiftModifier);
    ASSERT_EQ(editor.presses.size(), 2);
    EXPECT_EQ(editor.presses[1], Qt::ShiftModifier);
    EXPECT_EQ(editor.keysReachingCanvas, 0); // consumed

    QTest::keyClick(editor.canvas, Qt::Key_A); // not in the table: passes on
    EXPECT_EQ(editor.keysReachingCanvas, 1);

    editor.field->setFocus();
    QTest::keyClick(editor.field, Qt::Key_Space); // typed into the field
    EXPECT_EQ(editor.presses.size(), 2);
    EXPECT_EQ(editor.field->text(), QStringLiteral(" "));

    // Once the window is closed the key no longer acts.
    editor.window.close();
    QTest::keyClick(editor.canvas, Qt::Key_Space);
    EXPECT_EQ(editor.presses.size(), 2);
}

TEST(AutoActiveKeyboardViewTest, PassthroughLetsTheKeyGoOn) {
    EditorLikeWindow editor(true);
    QTest::keyClick(editor.canvas, Qt::Key_Space);
    EXPECT_EQ(editor.presses.size(), 1);
    EXPECT_EQ(editor.keysReachingCanvas, 1);
}

} // namespace
