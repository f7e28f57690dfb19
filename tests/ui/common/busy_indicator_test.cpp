// The shared activity indicator: it turns on its animation's clock, and only while on screen.
#include "ui/common/busy_indicator.h"

#include <QApplication>
#include <QImage>

#include <vector>

#include <gtest/gtest.h>

using namespace qv;

TEST(BusyIndicator, TurnsOnItsClockOnlyWhileOnScreen) {
    QWidget window;
    auto* indicator = new BusyIndicator(20, &window);
    EXPECT_FALSE(indicator->isTurning());
    window.show();
    ASSERT_TRUE(indicator->isTurning());

    // A turn takes its fixed time, round and round; what it draws follows the angle.
    indicator->turn().pause();
    const std::pair<int, double> samples[] = {{0, 0.0},
                                              {BusyIndicator::turnMilliseconds / 4, 90.0},
                                              {BusyIndicator::turnMilliseconds / 2, 180.0},
                                              {BusyIndicator::turnMilliseconds * 9 / 4, 90.0}};
    QImage previous;
    for (const auto& [time, angle] : samples) {
        indicator->turn().setCurrentTime(time);
        EXPECT_NEAR(indicator->angle(), angle, 1e-9) << time << " ms";
        const QImage drawn = indicator->grab().toImage();
        EXPECT_NE(drawn, previous) << time << " ms";
        previous = drawn;
    }
    indicator->turn().resume();

    // Hidden itself or with its window, it rests; shown again, it turns again.
    indicator->hide();
    EXPECT_FALSE(indicator->isTurning());
    indicator->show();
    EXPECT_TRUE(indicator->isTurning());
    window.hide();
    EXPECT_FALSE(indicator->isTurning());
    window.show();
    EXPECT_TRUE(indicator->isTurning());
}

// The open arc of a command that runs: 70 % of the circle from three o'clock, clockwise, turned
// by the indicator's angle, once a second.
TEST(BusyIndicator, OpenArcCoversSeventyPercentFromItsTurnedStart) {
    QWidget window;
    window.resize(40, 40);
    auto* indicator = new BusyIndicator(24, &window, BusyIndicator::Look::OpenArc);
    indicator->setColor(Qt::white);
    window.show();
    ASSERT_TRUE(indicator->isTurning());
    EXPECT_EQ(indicator->turn().duration(), 1000);
    indicator->turn().pause();

    // Points on the arc's line: twelve, three, six and nine o'clock.
    const QPoint twelve(12, 1), three(22, 12), six(11, 22), nine(1, 11);
    struct Case {
        int time;
        std::vector<QPoint> drawn, clear;
    };
    const Case cases[] = {
        {0, {three, six, nine}, {twelve}},
        {250, {six, nine, twelve}, {three}},   // a quarter turn on
        {500, {nine, twelve, three}, {six}},
    };
    for (const Case& c : cases) {
        indicator->turn().setCurrentTime(c.time);
        QImage drawn(indicator->size(), QImage::Format_ARGB32);
        drawn.fill(Qt::black);
        indicator->render(&drawn, {}, {}, QWidget::DrawChildren);
        for (const QPoint& point : c.drawn)
            EXPECT_GT(qGray(drawn.pixel(point)), 160) << c.time << " ms at " << point.x() << "," << point.y();
        for (const QPoint& point : c.clear)
            EXPECT_LT(qGray(drawn.pixel(point)), 40) << c.time << " ms at " << point.x() << "," << point.y();
    }
}
