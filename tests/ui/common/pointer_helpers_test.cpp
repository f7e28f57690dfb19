// The wheel capture and the cursor overlay: what they turn, what they let through, and that
// neither takes the keyboard focus from the field that holds it.

#include "ui/common/vertical_wheel_capture.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>

using namespace qv;

namespace {

// A wide area that records what reaches its own handlers.
class WideArea : public QAbstractScrollArea {
public:
    WideArea() {
        horizontalScrollBar()->setRange(0, 5000);
        horizontalScrollBar()->setSingleStep(20);
        resize(400, 120);
    }
    int presses = 0;
    int wheels = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        ++presses;
        event->accept();
    }
    void wheelEvent(QWheelEvent* event) override {
        ++wheels;
        event->accept();
    }
};

void sendWheel(QWidget* target, QPoint angle, QPoint pixel = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QPointF inside(100, 50);
    QWheelEvent wheel(inside, target->mapToGlobal(inside), pixel, angle, Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &wheel);
}

void sendPress(QWidget* target, QPoint at) {
    QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
}

} // namespace

TEST(VerticalWheelCaptureTest, TurnsOnlyPurelyVerticalMovementSideways) {
    using Deltas = VerticalWheelCapture::Deltas;
    struct Case {
        QPoint angle;
        QPoint pixel;
        std::optional<Deltas> expected;
    };
    const Case cases[] = {
        {{0, -30}, {}, Deltas{{-3, 0}, {}}},             // a tenth of the step, its sign kept
        {{0, 120}, {0, 14}, Deltas{{12, 0}, {1.4, 0}}}, // a touchpad swipe down, pixels included
        {{1, -240}, {}, std::nullopt},                   // a tiny sideways part: passes unchanged
        {{0, -240}, {1, -30}, std::nullopt},            // the same, seen only in pixels
        {{90, 0}, {}, std::nullopt},                    // already sideways
        {{0, 0}, {}, std::nullopt},                     // no movement at all
    };
    for (const Case& c : cases)
        EXPECT_EQ(VerticalWheelCapture::sideways(c.angle, c.pixel), c.expected)
            << c.angle.x() << "," << c.angle.y() << " px " << c.pixel.x() << "," << c.pixel.y();
}

TEST(VerticalWheelCaptureTest, ScrollsSidewaysLetsClicksThroughAndLeavesFocusAlone) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    auto* area = new WideArea;
    layout->addWidget(field);
    layout->addWidget(area);
    window.show();
    QApplication::setActiveWindow(&window);
    field->setFocus();
    ASSERT_TRUE(field->hasFocus());

    VerticalWheelCapture::install(area);
    EXPECT_TRUE(field->hasFocus());

    // Wheel down: the area moves right, its own wheel handler never sees the turned event.
    sendWheel(area->viewport(), {0, -120});
    const int afterDown = area->horizontalScrollBar()->value();
    EXPECT_GT(afterDown, 0);
    sendWheel(area->viewport(), {0, 120});
    EXPECT_LT(area->horizontalScrollBar()->value(), afterDown);
    EXPECT_EQ(area->wheels, 0);

    // A vertical notch moves a tenth as far as a sideways notch does.
    area->horizontalScrollBar()->setPageStep(1000); // no step here is cut to a page
    area->horizontalScrollBar()->setValue(0);
    sendWheel(area->horizontalScrollBar(), {-120, 0}); // a sideways notch, as the bar takes it
    const int sideways = area->horizontalScrollBar()->value();
    ASSERT_GT(sideways, 0);
    area->horizontalScrollBar()->setValue(0);
    sendWheel(area->viewport(), {0, -120});
    EXPECT_EQ(area->horizontalScrollBar()->value() * 10, sideways);
    // Steps finer than a unit add up instead of vanishing.
    area->horizontalScrollBar()->setValue(0);
    for (int step = 0; step < 10; ++step)
        sendWheel(area->viewport(), {0, -12});
    EXPECT_EQ(area->horizontalScrollBar()->value() * 10, sideways);

    // Movement with a sideways part, and Ctrl+wheel, reach the area as they are.
    sendWheel(area->viewport(), {3, -120});
    sendWheel(area->viewport(), {0, 120}, {}, Qt::ControlModifier);
    EXPECT_EQ(area->wheels, 2);

    // Clicks reach the content, and the field keeps the keyboard throughout.
    sendPress(area->viewport(), {50, 40});
    EXPECT_EQ(area->presses, 1);
    EXPECT_TRUE(field->hasFocus());
}

TEST(VerticalWheelCaptureTest, NamesEachWindowItShowsInAndWhetherItHoldsTheKeyboard) {
    const auto shown = [](const std::function<void()>& show) {
        testing::internal::CaptureStdout();
        show();
        QApplication::processEvents();
        return QString::fromStdString(testing::internal::GetCapturedStdout()).split(u'\n', Qt::SkipEmptyParts);
    };
    QWidget first;
    first.setObjectName(QStringLiteral("firstWindow"));
    auto* area = new WideArea;
    (new QVBoxLayout(&first))->addWidget(area);
    VerticalWheelCapture::install(area);

    QStringList lines = shown([&] { first.show(); });
    ASSERT_EQ(lines.size(), 2) << lines.join(u'|').toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("View moved to window: QWidget(0x"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("firstWindow"))) << lines[0].toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("Is first responder: false"));

    // Shown again in the same window: nothing new to say.
    first.hide();
    EXPECT_EQ(shown([&] { first.show(); }), QStringList());

    // In another window, where it holds the keyboard.
    QWidget second;
    second.setObjectName(QStringLiteral("secondWindow"));
    (new QVBoxLayout(&second))->addWidget(area);
    area->setFocus();
    lines = shown([&] { second.show(); });
    ASSERT_EQ(lines.size(), 2) << lines.join(u'|').toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("secondWindow"))) << lines[0].toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("Is first responder: true"));
}
