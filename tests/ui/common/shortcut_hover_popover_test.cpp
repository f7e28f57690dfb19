// The shortcut popover: what it shows and when.
#include "support/test_support.h"
#include "ui/common/shortcut_hover_popover.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace qv;

namespace {

TEST(ShortcutHoverPopover, ShortcutsReadAsKeyCaps) {
    const std::pair<QKeySequence, const char*> cases[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_Z), "Ctrl + Z"},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), "Ctrl + Shift + Z"},
        {QKeySequence(Qt::META | Qt::ALT | Qt::Key_F4), "Alt + Meta + F4"},
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), "Ctrl + +"},
        {QKeySequence(Qt::Key_Z), "Z"},
        {QKeySequence(), ""},
    };
    for (const auto& [shortcut, text] : cases)
        EXPECT_EQ(ShortcutHoverPopover::formattedShortcut(shortcut), QString::fromLatin1(text)) << text;
}

void enter(QWidget& control) {
    const QPointF inside(control.rect().center());
    QEnterEvent event(inside, inside, control.mapToGlobal(inside));
    QCoreApplication::sendEvent(&control, &event);
}

void leave(QWidget& control) {
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(&control, &event);
}

TEST(ShortcutHoverPopover, ShowsOnlyAfterThePointerRestsAndGoesWhenItLeaves) {
    QWidget window;
    window.resize(200, 100);
    auto* button = new QToolButton(&window);
    button->setGeometry(80, 10, 28, 24);
    auto* hover = new ShortcutHoverPopover(*button, QKeySequence(Qt::CTRL | Qt::Key_Z));
    hover->setDescription(QStringLiteral("Undo"));
    window.show();

    // A pass that leaves before 0.3 s shows nothing, also after the delay. The times are read on
    // the clock: a busy machine may hold the test up past the delay, and then there is no such pass.
    QElapsedTimer rested;
    rested.start();
    enter(*button);
    QTest::qWait(100);
    const bool leftEarly = rested.elapsed() < 300;
    leave(*button);
    QTest::qWait(400);
    if (leftEarly)
        EXPECT_FALSE(hover->isVisible());

    rested.restart();
    enter(*button);
    QTest::qWait(150);
    if (rested.elapsed() < 300)
        EXPECT_FALSE(hover->isVisible());
    EXPECT_TRUE(test::waitUntil([&] { return hover->isVisible(); }));
    EXPECT_EQ(hover->keyCap()->text(), QStringLiteral("Ctrl + Z"));
    EXPECT_TRUE(hover->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(hover->windowFlags().testFlag(Qt::WindowTransparentForInput));
    QTest::qWait(500);
    EXPECT_TRUE(hover->isVisible()); // until the pointer leaves
    leave(*button);
    EXPECT_FALSE(hover->isVisible());
}

// Under the control, and above it where the screen ends below: whole on the screen either way.
TEST(ShortcutHoverPopover, StandsWholeOnTheScreenBelowOrAboveItsControl) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (const bool low : {false, true}) {
        SCOPED_TRACE(low ? "a control at the bottom of the screen" : "a control at the top");
        QWidget window(nullptr, Qt::FramelessWindowHint);
        window.setGeometry(QRect(screen.left() + 100, low ? screen.bottom() + 1 - 60 : screen.top(), 200, 60));
        auto* button = new QToolButton(&window);
        button->setGeometry(80, 20, 28, 24);
        auto* hover = new ShortcutHoverPopover(*button, QKeySequence(Qt::Key_Space));
        hover->setDescription(QStringLiteral("Play"));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        enter(*button);
        ASSERT_TRUE(test::waitUntil([&] { return hover->isVisible(); }));
        const QRect control(button->mapToGlobal(QPoint(0, 0)), button->size());
        const QRect shown = hover->frameGeometry();
        EXPECT_TRUE(screen.contains(shown)) << "cut by the screen's edge";
        if (low)
            EXPECT_LT(shown.bottom(), control.top());
        else
            EXPECT_GT(shown.top(), control.bottom());
        leave(*button);
    }
}

// Given room (a translucent window under a compositing manager), the card casts a soft black
// shadow of 10 % moved 2 points down; the card stands where it would without the room.
TEST(ShortcutHoverPopover, CastsItsShadowTwoDown) {
    QWidget window;
    auto* button = new QToolButton(&window);
    auto* hover = new ShortcutHoverPopover(*button, QKeySequence(Qt::CTRL | Qt::Key_Z));
    hover->setDescription(QStringLiteral("Undo"));
    const QSize card = hover->shadowMargin() ? QSize() : hover->size();
    hover->castShadow();
    const int m = hover->shadowMargin();
    ASSERT_GT(m, 0);
    if (card.isValid())
        EXPECT_EQ(hover->size(), card + QSize(2 * m, 2 * m));
    const QImage picture = hover->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const qreal ratio = picture.devicePixelRatio();
    const auto alphaAt = [&](int x, int y) { return qAlpha(picture.pixel(QPoint(x, y) * ratio)); };
    const int middle = hover->width() / 2;
    const int bottom = hover->height() - m; // first row under the card
    EXPECT_EQ(alphaAt(middle, hover->height() / 2), 255);
    // A gaussian of 4 points whose edge lies 2 points inside this row: about 0.69 of 0.1.
    EXPECT_NEAR(alphaAt(middle, bottom), 0.1 * 0.69 * 255, 6);
    EXPECT_LT(alphaAt(middle, m - 1), alphaAt(middle, bottom));
    EXPECT_LT(alphaAt(0, 0), 2);
}

} // namespace
