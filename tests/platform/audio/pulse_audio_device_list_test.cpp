#include "platform/audio/pulse_audio_device_list.h"

#include "audio/private_pulse_server.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

namespace qv {
namespace {

// The change signals of one list, and whether each arrived on the main thread.
struct Changes {
    QList<AudioInputDevice> added;
    QList<AudioInputDevice> removed;
    QStringList defaults;
    int offMainThread = 0;

    explicit Changes(PulseAudioDeviceList& list) {
        QObject::connect(&list, &PulseAudioDeviceList::devicesChanged, [this](const auto& newDevices, const auto& gone) {
            added += newDevices;
            removed += gone;
            offMainThread += QThread::currentThread() != QCoreApplication::instance()->thread();
        });
        QObject::connect(&list, &PulseAudioDeviceList::defaultDeviceChanged, [this](const QString& id) {
            defaults << id;
            offMainThread += QThread::currentThread() != QCoreApplication::instance()->thread();
        });
    }
};

TEST(PulseAudioDeviceListTest, FollowsMicrophonesAndTheDefault) {
    test::PrivatePulseServer server(false);
    ASSERT_TRUE(server.isRunning());
    PulseAudioDeviceList list;
    Changes changes(list);
    ASSERT_TRUE(list.start());
    // Only the null sink's monitor exists: monitors are not microphones.
    EXPECT_TRUE(list.devices().isEmpty());
    EXPECT_TRUE(list.defaultDeviceId().isEmpty());

    const QString module = server.pactl({QStringLiteral("load-module"), QStringLiteral("module-null-source"),
                                         QStringLiteral("source_name=quorvex_test_mic"),
                                         QStringLiteral("description=QuorvexTestMic")})
                               .trimmed();
    ASSERT_FALSE(module.isEmpty());
    const AudioInputDevice microphone{QStringLiteral("quorvex_test_mic"), QStringLiteral("QuorvexTestMic")};
    ASSERT_TRUE(test::waitUntil([&] { return !changes.added.isEmpty(); }));
    EXPECT_EQ(changes.added, QList<AudioInputDevice>{microphone});
    EXPECT_EQ(list.devices(), QList<AudioInputDevice>{microphone});

    server.pactl({QStringLiteral("set-default-source"), microphone.id});
    ASSERT_TRUE(test::waitUntil([&] { return !changes.defaults.isEmpty(); }));
    EXPECT_EQ(changes.defaults, QStringList{microphone.id});
    EXPECT_EQ(list.defaultDeviceId(), microphone.id);

    server.pactl({QStringLiteral("unload-module"), module});
    ASSERT_TRUE(test::waitUntil([&] { return !changes.removed.isEmpty() && changes.defaults.size() == 2; }));
    EXPECT_EQ(changes.removed, QList<AudioInputDevice>{microphone});
    EXPECT_EQ(changes.defaults.last(), QString());
    EXPECT_TRUE(list.devices().isEmpty());
    EXPECT_EQ(changes.added.size(), 1);
    EXPECT_EQ(changes.offMainThread, 0);
}

TEST(PulseAudioDeviceListTest, ListsPresentMicrophonesAtStartAndLosesThemWithTheServer) {
    auto server = std::make_unique<test::PrivatePulseServer>(false);
    ASSERT_TRUE(server->isRunning());
    for (const char* name : {"quorvex_first_mic", "quorvex_second_mic"})
        server->pactl({QStringLiteral("load-module"), QStringLiteral("module-null-source"),
                       QStringLiteral("source_name=") + QLatin1String(name)});
    PulseAudioDeviceList list;
    Changes changes(list);
    ASSERT_TRUE(list.start());
    ASSERT_EQ(list.devices().size(), 2);
    EXPECT_EQ(list.devices()[0].id, QStringLiteral("quorvex_first_mic"));
    EXPECT_EQ(list.devices()[1].id, QStringLiteral("quorvex_second_mic"));
    EXPECT_TRUE(changes.added.isEmpty()) << "start() reads the list without announcing it";

    server.reset();
    ASSERT_TRUE(test::waitUntil([&] { return changes.removed.size() == 2; }));
    EXPECT_TRUE(list.devices().isEmpty());
}

TEST(PulseAudioDeviceListTest, NoServerIsAnError) {
    const QByteArray previous = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:/nonexistent/quorvex-pulse");
    PulseAudioDeviceList list;
    const Status status = list.start();
    qputenv("PULSE_SERVER", previous);
    EXPECT_FALSE(status);
    EXPECT_TRUE(list.devices().isEmpty());
}

} // namespace
} // namespace qv
