#include "platform/system/sleep_inhibitor.h"

#include "support/test_support.h"
#include "system/desktop_services.h"

#include <QDBusUnixFileDescriptor>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace qv::test {

// logind's manager: hands out the write end of a pipe as the inhibitor lock, as logind does.
class FakeLoginManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    ~FakeLoginManager() override {
        if (readEnd >= 0)
            close(readEnd);
    }
    // Whether the lock handed out is still held by someone.
    bool lockHeld() const {
        pollfd descriptor{readEnd, POLLIN, 0};
        return readEnd >= 0 && poll(&descriptor, 1, 0) == 0;
    }
    QString request;

public slots:
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why, const QString& mode) {
        request = QStringList{what, who, why, mode}.join(QLatin1Char(' '));
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return {};
        readEnd = fds[0];
        QDBusUnixFileDescriptor lock(fds[1]); // duplicates it
        close(fds[1]);
        return lock;
    }

private:
    int readEnd = -1;
};

TEST(SleepInhibitorTest, DegradesWithoutABus) {
    SleepInhibitor inhibitor{QString(), QString()};
    const Status status = inhibitor.inhibit(QStringLiteral("Screen recording in progress"));
    ASSERT_FALSE(status);
    EXPECT_TRUE(status.error().message.contains(QStringLiteral("no bus")));
    EXPECT_FALSE(inhibitor.isActive());
    inhibitor.release();
    EXPECT_EQ(inhibitor.method(), SleepInhibitor::Method::none);
}

TEST(SleepInhibitorTest, DegradesWithABusButNoService) {
    PrivateBus bus;
    ASSERT_FALSE(bus.address.isEmpty());
    SleepInhibitor inhibitor{bus.address, bus.address};
    const Status status = inhibitor.inhibit(QStringLiteral("Screen recording in progress"));
    ASSERT_FALSE(status);
    EXPECT_TRUE(status.error().message.contains(QStringLiteral("logind")));
    EXPECT_FALSE(inhibitor.isActive());
}

TEST(SleepInhibitorTest, HoldsOneScreenSaverInhibitionAtATime) {
    PrivateBus bus;
    auto* screenSaver = new FakeScreenSaver;
    ASSERT_TRUE(bus.services().offer(screenSaver, QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver")));
    {
        SleepInhibitor inhibitor{bus.address, QString()};
        ASSERT_TRUE(inhibitor.inhibit(QStringLiteral("Screen recording in progress")));
        EXPECT_EQ(inhibitor.method(), SleepInhibitor::Method::screenSaver);
        ASSERT_TRUE(inhibitor.inhibit(QStringLiteral("again")));
        inhibitor.release();
        inhibitor.release();
        EXPECT_FALSE(inhibitor.isActive());
        ASSERT_TRUE(inhibitor.inhibit(QStringLiteral("next recording")));
    } // the destructor releases
    EXPECT_EQ(screenSaver->takeCalls(),
              (QStringList{QStringLiteral("Inhibit Quorvex Screen recording in progress"), QStringLiteral("UnInhibit 42"),
                           QStringLiteral("Inhibit Quorvex next recording"), QStringLiteral("UnInhibit 42")}));
}

// A desktop whose screen-saver service went away meanwhile cannot take the inhibition back: the
// release says so and the inhibition is forgotten all the same.
TEST(SleepInhibitorTest, ReportsAReleaseTheDesktopCannotTake) {
    PrivateBus bus;
    auto* screenSaver = new FakeScreenSaver;
    ASSERT_TRUE(bus.services().offer(screenSaver, QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver")));
    SleepInhibitor inhibitor{bus.address, QString()};
    ASSERT_TRUE(inhibitor.inhibit(QStringLiteral("Screen recording in progress")));
    bus.services().withdraw();
    const Status released = inhibitor.release();
    ASSERT_FALSE(released);
    EXPECT_FALSE(released.error().message.isEmpty());
    EXPECT_FALSE(inhibitor.isActive());
    EXPECT_TRUE(inhibitor.release()) << "nothing held: nothing to give back";
}

TEST(SleepInhibitorTest, FallsBackToALogindIdleLock) {
    PrivateBus bus;
    auto* login = new FakeLoginManager;
    ASSERT_TRUE(bus.services().offer(login, QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1")));
    SleepInhibitor inhibitor{QString(), bus.address};
    ASSERT_TRUE(inhibitor.inhibit(QStringLiteral("Screen recording in progress")));
    EXPECT_EQ(inhibitor.method(), SleepInhibitor::Method::logind);
    EXPECT_EQ(login->request, QStringLiteral("idle Quorvex Screen recording in progress block"));
    EXPECT_TRUE(login->lockHeld());
    inhibitor.release();
    // The bus daemon and the service thread close their copies of the descriptor on their own time.
    EXPECT_TRUE(waitUntil([&] { return !login->lockHeld(); }));
}

// The test's environment points both buses at nothing (CMakeLists.txt), as on a headless machine.
TEST(SleepInhibitorTest, DegradesWhenTheEnvironmentHasNoBus) {
    ASSERT_TRUE(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS").contains(QStringLiteral("nonexistent")));
    ASSERT_TRUE(qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS").contains(QStringLiteral("nonexistent")));
    SleepInhibitor inhibitor;
    EXPECT_FALSE(inhibitor.inhibit(QStringLiteral("Screen recording in progress")));
    EXPECT_FALSE(inhibitor.isActive());
}

} // namespace qv::test

#include "sleep_inhibitor_test.moc"
