// The shared activity indicator: it turns on its animation's clock, and only while on screen.
#include "ui/common/busy_indicator.h"

#include <QApplication>
#include <QImage>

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
