// The editor preview's sound through a real sound server: Play starts it at once, the first
// time too, right after the player is made.

#include "audio/private_pulse_server.h"
#include "export/export_fixture.h"
#include "export/preview_audio_mix_player.h"
#include "project/project_manager.h"
#include "scene/scene3d.h"
#include "support/test_support.h"

#include <QDir>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

namespace qv {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The stream takes 60 ms before it plays; the sound has moved once the server asks for more.
constexpr double movedPosition = 0.15;
// Well below the two seconds a sink that renders ahead of a new stream makes it wait, well above
// what a busy machine adds to the 90 ms the sound takes to get there.
constexpr double startBound = 0.5;

QString makeProject() {
    static int count = 0;
    const QString parent = QDir(test::testHome()).filePath(QStringLiteral("preview-sound-%1").arg(++count));
    QDir().mkpath(parent);
    return test::makeExportFixtureProject(parent, {.seconds = 4});
}

// Seconds from play() until the server has taken sound past what was queued before it, if it did
// within two and a half seconds.
std::optional<double> secondsUntilTheSoundMoves(PreviewAudioMixPlayer& sound) {
    sound.seek(0);
    const Clock::time_point pressed = Clock::now();
    sound.play();
    while (Clock::now() - pressed < 2500ms) {
        if (sound.position() >= movedPosition)
            return std::chrono::duration<double>(Clock::now() - pressed).count();
        std::this_thread::sleep_for(2ms);
    }
    return std::nullopt;
}

QString sinkStates(const test::PrivatePulseServer& server) {
    return server.pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")});
}

// The test desktop's output, as a sound card: the player's stream is new, its sink has not
// rendered a thing for it yet.
TEST(PreviewSound, TheFirstPlayRightAfterOpeningStartsAtOnce) {
    const QString project = makeProject();
    const auto scene = Scene3D::forOpenedProject(project, ProjectManager::loadVideoConfig(project));
    const auto sound = PreviewAudioMixPlayer::create(*scene);
    ASSERT_NE(sound, nullptr) << "no sound server";
    const std::optional<double> started = secondsUntilTheSoundMoves(*sound);
    sound->pause();
    ASSERT_TRUE(started) << "the sound did not start";
    EXPECT_LT(*started, startBound);
}

// A desktop's output that was suspended while nothing played wakes for the first play at once.
TEST(PreviewSound, APlayWakesAnOutputSuspendedForIdlenessAtOnce) {
    test::PrivatePulseServer server(false);
    ASSERT_TRUE(server.isRunning());
    ASSERT_FALSE(server.pactl({QStringLiteral("load-module"), QStringLiteral("module-suspend-on-idle"),
                               QStringLiteral("timeout=1")})
                     .isNull());
    const QString project = makeProject();
    const auto scene = Scene3D::forOpenedProject(project, ProjectManager::loadVideoConfig(project));
    const auto sound = PreviewAudioMixPlayer::create(*scene);
    ASSERT_NE(sound, nullptr);
    // The new stream wakes the sink; paused, it lets the sink fall asleep again.
    ASSERT_TRUE(test::waitUntil([&] { return sinkStates(server).contains(QStringLiteral("SUSPENDED")); }, 10s))
        << sinkStates(server).toStdString();
    const std::optional<double> started = secondsUntilTheSoundMoves(*sound);
    sound->pause();
    ASSERT_TRUE(started) << "the sound did not start";
    EXPECT_LT(*started, startBound);
}

} // namespace
} // namespace qv
