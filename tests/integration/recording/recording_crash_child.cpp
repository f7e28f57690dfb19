// Records the X display given on the command line, with its pointer and keys, until it is
// killed; prints the project folder and the recording's start (monotonic nanoseconds, the
// capture time of its first frame) once the recording has started.
#include "base/notification_center.h"
#include "base/settings_keys.h"
#include "recording/mouse_tracker.h"
#include "recording/record_engine.h"
#include "recording/recording_state_manager.h"
#include "recording/support/test_window_registry.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 3)
        return 2;
    using namespace qv;
    UserDefaults::registerLaunchDefaults();
    UserDefaults::setValue(QStringLiteral("frameRate"), 30);
    SettingsKeys::storageWarningThreshold.write(0.0);
    test::TestWindowRegistry registry;
    RecordEngine& engine = RecordEngine::shared();
    engine.setXDisplay(QString::fromLocal8Bit(argv[1]));
    OptionalSources sources;
    sources.inputTracker = [](const RecordingSession& session) -> std::unique_ptr<InputTracking> {
        return MouseTracker::create(session);
    };
    engine.setOptionalSources(std::move(sources));
    NotificationCenter::defaultCenter().addObserver(NotificationName::recordingStarted, &application, [&](const Notification&) {
        std::printf("%s\n%lld\n", qPrintable(engine.currentProjectDirectory().value_or(QString())),
                    static_cast<long long>(RecordingStateManager::shared().recordingTime().value_or(0)));
        std::fflush(stdout);
    });
    RecordingConfig config;
    config.displayId = QString::fromLocal8Bit(argv[2]);
    config.recordSystemAudio = true;
    engine.startRecording(config);
    return engine.isRecording() ? QCoreApplication::exec() : 1;
}
