#include "platform/x11/x11_display_list.h"

#include "x11/private_x_server.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(X11DisplayListTest, ListsTheDisplayOfTheSessionServer) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run under scripts/test-env";
    const auto displays = X11DisplayList::displays();
    ASSERT_TRUE(displays) << displays.error().message.toStdString();
    ASSERT_FALSE(displays->isEmpty());
    // scripts/test-env starts Xvfb at 1280x800.
    EXPECT_EQ(displays->first().geometry, QRect(0, 0, 1280, 800));
    EXPECT_FALSE(displays->first().id.isEmpty());
    EXPECT_EQ(std::count_if(displays->cbegin(), displays->cend(), [](const PlatformDisplay& d) { return d.isPrimary; }), 1);
}

TEST(X11DisplayListTest, ListsEveryMonitorWithItsGeometry) {
    test::PrivateXServer server(QSize(1280, 800));
    ASSERT_TRUE(server.isRunning());
    server.addMonitor(QStringLiteral("quorvex-right"), QRect(640, 0, 640, 800));

    const auto displays = X11DisplayList::displays(server.displayName());
    ASSERT_TRUE(displays) << displays.error().message.toStdString();
    ASSERT_EQ(displays->size(), 2);
    const auto right = std::find_if(displays->cbegin(), displays->cend(),
                                    [](const PlatformDisplay& d) { return d.id == QStringLiteral("quorvex-right"); });
    ASSERT_NE(right, displays->cend());
    EXPECT_EQ(right->geometry, QRect(640, 0, 640, 800));
    EXPECT_DOUBLE_EQ(right->scaleFactor, 1.0);
}

// The engine finds the display of a window through QScreen::name(); the ids must be Qt's names.
TEST(X11DisplayListTest, IdsAreTheNamesQtGivesItsScreens) {
    test::PrivateXServer server(QSize(1280, 800));
    ASSERT_TRUE(server.isRunning());
    server.addMonitor(QStringLiteral("quorvex-right"), QRect(640, 0, 640, 800));

    QProcess qt;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), server.displayName());
    qt.setProcessEnvironment(environment);
    qt.start(QStringLiteral(QV_QT_SCREEN_NAMES), {});
    ASSERT_TRUE(qt.waitForFinished(10000));
    ASSERT_EQ(qt.exitCode(), 0) << qt.readAllStandardError().toStdString();
    QStringList fromQt = QString::fromUtf8(qt.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);

    const auto displays = X11DisplayList::displays(server.displayName());
    ASSERT_TRUE(displays);
    QStringList ours;
    for (const PlatformDisplay& display : *displays) {
        const QRect& g = display.geometry;
        ours << QStringLiteral("%1 %2 %3 %4 %5").arg(display.id).arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height());
    }
    fromQt.sort();
    ours.sort();
    EXPECT_EQ(ours, fromQt);
}

TEST(X11DisplayListTest, ScaleFactorFollowsXftDpi) {
    struct Case {
        QByteArray resources;
        double scaleFactor;
    };
    const Case cases[] = {
        {"", 1.0},
        {"Xft.antialias:\t1\nXft.dpi:\t192\n", 2.0},
        {"Xft.dpi: 144\n", 1.5},
        {"Xft.dpi:\tbroken\n", 1.0},
    };
    test::PrivateXServer server(QSize(800, 600));
    ASSERT_TRUE(server.isRunning());
    for (const Case& c : cases) {
        server.setResources(c.resources);
        const auto displays = X11DisplayList::displays(server.displayName());
        ASSERT_TRUE(displays);
        EXPECT_DOUBLE_EQ(displays->first().scaleFactor, c.scaleFactor) << c.resources.toStdString();
    }
}

TEST(X11DisplayListTest, UnreachableServerIsAnError) {
    const auto displays = X11DisplayList::displays(QStringLiteral(":65000"));
    ASSERT_FALSE(displays);
    EXPECT_TRUE(displays.error().message.contains(QStringLiteral(":65000")));
}

} // namespace
} // namespace qv
