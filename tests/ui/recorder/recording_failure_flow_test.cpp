// What the user is told when a recording goes wrong, through the real windows, engine and
// devices (a synthetic camera stands in for the machine's missing one), in English and in
// Simplified and Traditional Chinese.
#include "base/settings_keys.h"
#include "platform/audio/pulse_audio_source.h"
#include "platform/x11/x11_screen_source.h"
#include "platform/media/video_frame_reader.h"
#include "project/file_path_manager.h"
#include "project/input_event_files.h"
#include "project/localization_tables.h"
#include "project/localized_text.h"
#include "project/video_config.h"
#include "recording/audio_manager.h"
#include "recording/camera_manager.h"
#include "recording/camera_recorder.h"
#include "recording/microphone_recorder.h"
#include "recording/mouse_tracker.h"
#include "recording/record_engine.h"
#include "recording/recording_state_manager.h"
#include "recording/sc_context.h"
#include "recording/support/blank_screen.h"
#include "recording/support/media_analysis.h"
#include "recording/synthetic_camera_source.h"
#include "shell/window_manager.h"
#include "support/screenshots.h"
#include "support/test_support.h"
#include "recorder_windows.h"
#include "support/xtest_input.h"
#include "ui/recorder/area_geometry.h"
#include "ui/recorder/bar_button.h"
#include "ui/recorder/launcher_window.h"
#include "ui/recorder/recording_alerts.h"
#include "ui/recorder/recording_control_bar.h"
#include "ui/recorder/recording_starter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include <sys/mount.h>

#include <X11/keysym.h>

namespace qv {
namespace {

template <class Condition>
bool waitFor(Condition condition, int milliseconds = test::milliseconds(test::busyMachineTimeout)) {
    return QTest::qWaitFor(condition, milliseconds);
}

QPoint centreOf(QWidget* widget) {
    return widget->mapToGlobal(widget->rect().center());
}

// The newest visible alert whose title is the text.
QMessageBox* alertTitled(const QString& title) {
    QMessageBox* found = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible() && box->text() == title)
            found = box;
    return found;
}

// The titles and texts of the alerts on screen, for a failure's message.
QString visibleAlerts() {
    QStringList shown;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            shown << box->text() + ": " + box->informativeText();
    return shown.join(QStringLiteral(" | "));
}

// Fresh noise over the display at every frame: the recording grows as fast as it can.
class Noise : public QWidget {
public:
    Noise() : QWidget(nullptr, Qt::FramelessWindowHint) {
        setGeometry(QGuiApplication::primaryScreen()->geometry());
        test::keepInRecordings(*this);
        connect(&m_timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
        m_timer.start(16);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QImage image(size() / 4, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
            QRandomGenerator::global()->fillRange(line, image.width());
        }
        QPainter(this).drawImage(rect(), image);
    }

private:
    QTimer m_timer;
};

// Each case runs in one language: its name, and a word its failure alerts must show.
struct Language {
    const char* table;
    const char* diskFull;
    const char* camera;
};

class RecordingFailureFlowTest : public ::testing::TestWithParam<Language> {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs an X display (scripts/test-env)";
        test::installRecorderWindows(m_openedProjects);
        OptionalSources sources;
        sources.camera = [this]() -> std::shared_ptr<CameraRecording> { return m_camera; };
        sources.inputTracker = [](const RecordingSession& session) -> std::unique_ptr<InputTracking> {
            return MouseTracker::create(session);
        };
        RecordEngine::shared().setOptionalSources(std::move(sources));
        RecordingAlerts::install();
        m_tables.setTableName(QString::fromLatin1(GetParam().table));
        QCoreApplication::installTranslator(&m_tables);
        SettingsKeys::storageWarningThreshold.write(0.0);
        CameraManager::shared().selectCamera(std::nullopt);
        ASSERT_TRUE(m_input.isOpen());
    }

    void TearDown() override {
        QCoreApplication::removeTranslator(&m_tables);
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox*>(widget))
                widget->close();
        WindowManager& windows = WindowManager::shared();
        for (const QString& id : windows.identifiers())
            windows.closeWindow(id);
        ProjectSettingsKeys::customRecordingDirectory.write(QString());
        QTest::qWait(100);
        if (!m_mountPoint.isEmpty())
            ::umount2(m_mountPoint.toLocal8Bit().constData(), MNT_DETACH);
    }

    // A Chinese alert shows no English: the engine's messages stay in the log. A path it shows
    // is the user's own.
    void expectNoEnglish(const QMessageBox& alert, const QStringList& paths = {}) const {
        if (GetParam().table == std::string("en"))
            return;
        const QString shown = alert.windowTitle() + '\n' + alert.text() + '\n' + alert.informativeText();
        EXPECT_TRUE(test::latinWords(shown, paths + QStringList{QStringLiteral("Quorvex")}).isEmpty()) << shown.toStdString();
    }

    QString screenshotName(const char* alert) const {
        return QStringLiteral("%1_%2").arg(QString::fromLatin1(alert), QString::fromLatin1(GetParam().table));
    }

    // Starts a recording from the launcher: the alert that tells it could not start, if one came.
    QMessageBox* startExpectingFailure() {
        LauncherWindow* launcher = test::openLauncher();
        if (!launcher)
            return nullptr;
        m_input.click(centreOf(launcher->mainButton()));
        QMessageBox* alert = nullptr;
        waitFor([&] { return (alert = alertTitled(localizedText("recording_start_failed_title"))) != nullptr; }, 15000);
        return alert;
    }

    // Mounts a file system of its own as the recording folder; false when this process may not.
    bool mountSmallDisk(int megabytes, QString* why) {
        m_mountPoint = m_folder.filePath(QStringLiteral("disk"));
        QDir().mkpath(m_mountPoint);
        const QByteArray options = QByteArray("size=") + QByteArray::number(megabytes) + "m";
        if (::mount("tmpfs", m_mountPoint.toLocal8Bit().constData(), "tmpfs", 0, options.constData()) != 0) {
            *why = QString::fromLocal8Bit(std::strerror(errno));
            m_mountPoint.clear();
            return false;
        }
        ProjectSettingsKeys::customRecordingDirectory.write(m_mountPoint);
        return true;
    }

    LocalizationTables m_tables;
    test::XTestInput m_input;
    QTemporaryDir m_folder;
    QString m_mountPoint;
    QStringList m_openedProjects;
    std::shared_ptr<CameraRecorder> m_camera;
};

TEST_P(RecordingFailureFlowTest, AFullDiskStopsTheRecordingTellsWhatWasKeptAndOpensIt) {
    QString why;
    if (!mountSmallDisk(48, &why))
        GTEST_SKIP() << "a small file system for the recording cannot be mounted here (" << why.toStdString()
                     << "); it needs root or CAP_SYS_ADMIN";
    // Leave about 10 MB: a few seconds of noise.
    {
        QFile filler(QDir(m_mountPoint).filePath(QStringLiteral("filler")));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(1024 * 1024, 'x');
        for (int megabyte = 0; megabyte < 38; ++megabyte)
            filler.write(block);
    }
    Noise noise;
    ASSERT_TRUE(test::showAsDesktop(noise));
    LauncherWindow* launcher = test::openLauncher();
    ASSERT_TRUE(launcher);
    m_input.click(centreOf(launcher->mainButton()));
    ASSERT_TRUE(waitFor([] { return RecordEngine::shared().isRecording(); }));

    QMessageBox* alert = nullptr;
    ASSERT_TRUE(waitFor([&] { return (alert = alertTitled(localizedText("recording_stopped_title"))) != nullptr; }, 30000));
    noise.hide();
    ASSERT_EQ(m_openedProjects.size(), 1);
    const QString shown = alert->informativeText();
    EXPECT_TRUE(shown.contains(localizedText("recording_disk_full"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QString::fromUtf8(GetParam().diskFull))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(localizedText("recorded_part_screen"))) << shown.toStdString();
    expectNoEnglish(*alert);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(alert));
    test::saveScreenshot(*alert, screenshotName("disk_full_alert"));

    // The part recorded until the disk filled is there to edit.
    auto reader = VideoFrameReader::open(QDir(m_openedProjects.first()).filePath(QStringLiteral("recorded_output.mp4")));
    ASSERT_TRUE(reader) << reader.error().message.toStdString();
    auto frame = (*reader)->readFrame();
    ASSERT_TRUE(frame && *frame);
}

// Asks the test's sound server; its answer, or empty when it refused (the reason on stderr).
QString pactl(const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral("pactl"), arguments);
    if (!process.waitForFinished(10000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Suspends the test's only sound output: its system sound delivers nothing (as on a machine whose
// sound server answers late) until the object goes. False when the sound server refused.
class SilentSoundOutput {
public:
    SilentSoundOutput() {
        pactl({QStringLiteral("suspend-sink"), sink, QStringLiteral("1")});
        const QString sinks = pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")});
        m_suspended = sinks.contains(QStringLiteral("SUSPENDED"));
    }
    ~SilentSoundOutput() { pactl({QStringLiteral("suspend-sink"), sink, QStringLiteral("0")}); }
    explicit operator bool() const { return m_suspended; }

private:
    const QString sink = QStringLiteral("quorvex_test_sink");
    bool m_suspended = false;
};

// The paragraph of the alert that holds the text; empty when none does.
QString paragraphWith(const QString& shown, const QString& text) {
    for (const QString& paragraph : shown.split(QStringLiteral("\n\n")))
        if (paragraph.contains(text))
            return paragraph;
    return {};
}

// The disk fills while the screen and the system sound are recorded, before any sound arrived:
// the alert names what is kept and the system sound as lost to the full disk, and never blames
// the source. A disk too full for the screen's first whole fragment records nothing: the user is
// told so, and neither a project nor an editor is left.
TEST_P(RecordingFailureFlowTest, AFullDiskTellsWhatWasKeptAndWhatWasLostWithItsCause) {
    struct Case {
        const char* name;
        qint64 freeBytes; // left on a 30 MB disk
        bool keepsTheScreen;
        bool startsRecording; // false: not even the project can be made
    };
    const Case cases[] = {
        // Some seconds of noise: its first fragment alone may take megabytes.
        {"the disk fills while recording", 10 * 1024 * 1024, true, true},
        {"the disk is full from the start", 160 * 1024, false, true},
        {"the disk has no room for the project", 0, false, false},
    };
    QString why;
    if (!mountSmallDisk(30, &why))
        GTEST_SKIP() << "a small file system for the recording cannot be mounted here (" << why.toStdString()
                     << "); it needs root or CAP_SYS_ADMIN";
    const SilentSoundOutput silent;
    ASSERT_TRUE(silent) << "the test's sound server does not suspend its sink";
    AudioManager::shared().setSystemAudioEnabled(true);
    const auto soundOff = qScopeGuard([] { AudioManager::shared().setSystemAudioEnabled(false); });
    Noise noise;
    ASSERT_TRUE(test::showAsDesktop(noise));
    const QString filler = QDir(m_mountPoint).filePath(QStringLiteral("filler"));
    const QString projects = FilePathManager::shared().projectsDirectory();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_openedProjects.clear();
        QDir(projects).removeRecursively();
        QFile::remove(filler);
        {
            QFile file(filler);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            const QByteArray block(16 * 1024, 'x');
            while (QStorageInfo(m_mountPoint).bytesAvailable() - block.size() >= c.freeBytes && file.write(block) == block.size())
                file.flush();
            // Not a byte left.
            const QByteArray byte(1, 'x');
            while (c.freeBytes == 0 && file.write(byte) == 1 && file.flush()) {
            }
        }
        // Those that start record: the disk holds the project, not the pictures.
        bool recorded = false;
        QObject watch;
        QObject::connect(&RecordEngine::shared(), &RecordEngine::stateChanged, &watch,
                         [&](RecordEngine::State state) { recorded = recorded || state == RecordEngine::State::recording; });
        LauncherWindow* launcher = test::openLauncher();
        ASSERT_TRUE(launcher);
        m_input.click(centreOf(launcher->mainButton()));
        const QString title = localizedText(c.keepsTheScreen ? "recording_stopped_title" : "recording_start_failed_title");
        QMessageBox* alert = nullptr;
        ASSERT_TRUE(waitFor([&] { return (alert = alertTitled(title)) != nullptr; }, 30000))
            << "recorded " << recorded << ", state " << int(RecordEngine::shared().state()) << ", free "
            << QStorageInfo(m_mountPoint).bytesAvailable() << ", alerts: " << visibleAlerts().toStdString();
        EXPECT_EQ(recorded, c.startsRecording);
        const QString shown = alert->informativeText();
        const QString diskFull = localizedText("recording_disk_full");
        EXPECT_TRUE(shown.contains(diskFull)) << shown.toStdString();
        if (!c.keepsTheScreen)
            EXPECT_EQ(shown.count(diskFull), 1) << shown.toStdString();
        // One cause only: a full disk is never also told as a folder that cannot be written to.
        EXPECT_FALSE(shown.contains(localizedFormat("recording_reason_folder_not_writable",
                                                    {QDir::toNativeSeparators(m_mountPoint)})))
            << shown.toStdString();
        if (!c.startsRecording)
            EXPECT_TRUE(shown.contains(localizedText("recording_reason_folder_disk_full"))) << shown.toStdString();
        EXPECT_FALSE(shown.contains(localizedText("recording_reason_nothing_arrived"))) << shown.toStdString();
        expectNoEnglish(*alert);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(alert));
        if (c.keepsTheScreen) {
            const QString kept = localizedText("recorded_part_screen") + localizedText("list_last_separator") +
                                 localizedText("recorded_part_input");
            EXPECT_TRUE(shown.contains(localizedFormat("recording_kept_parts", {kept}))) << shown.toStdString();
            const QString lost = localizedFormat("recording_parts_lost", {localizedText("recorded_part_system_audio"), diskFull});
            EXPECT_TRUE(shown.contains(lost)) << shown.toStdString();
            test::saveScreenshot(*alert, screenshotName("disk_full_parts_alert"));
            EXPECT_EQ(m_openedProjects.size(), 1);
        } else {
            EXPECT_TRUE(shown.contains(localizedText("recording_nothing_recorded"))) << shown.toStdString();
            test::saveScreenshot(*alert, screenshotName("disk_full_nothing_recorded_alert"));
            EXPECT_TRUE(waitFor([&] { return QDir(projects).isEmpty(); })) << "the empty project is left";
            QTest::qWait(300);
            EXPECT_TRUE(m_openedProjects.isEmpty()) << "an editor opened what holds no picture";
        }
        alert->close();
        ASSERT_TRUE(waitFor([] { return RecordEngine::shared().state() == RecordEngine::State::idle; }));
    }
}

TEST_P(RecordingFailureFlowTest, ACameraThatCannotBeOpenedIsToldAndTheRecordingGoesOn) {
    m_camera = std::make_shared<CameraRecorder>([](const CaptureDevice&) {
        auto camera = std::make_unique<test::SyntheticCameraSource>(CameraFormat{320, 240, 30, CameraPixelFormat::yuyv});
        camera->refusal = cameraSystemError(QStringLiteral("The camera does not start"), EBUSY); // another program has it
        return camera;
    });
    CameraManager::shared().selectCamera(CameraDevice{QStringLiteral("test-camera"), QStringLiteral("Test Camera"),
                                                      QStringLiteral("/dev/video0")});
    LauncherWindow* launcher = test::openLauncher();
    ASSERT_TRUE(launcher);
    m_input.click(centreOf(launcher->mainButton()));
    ASSERT_TRUE(waitFor([] { return RecordEngine::shared().isRecording(); }));

    QMessageBox* alert = nullptr;
    ASSERT_TRUE(waitFor([&] { return (alert = alertTitled(localizedText("recording_source_failed_title"))) != nullptr; }));
    const QString shown = alert->informativeText();
    EXPECT_TRUE(shown.contains(localizedText("recording_camera_failed"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QString::fromUtf8(GetParam().camera))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(localizedText("recorded_part_screen"))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(localizedText("recorded_part_camera"))) << shown.toStdString();
    // Why, by the failure's kind (the camera is in use); the device's own message is in the log.
    EXPECT_TRUE(shown.contains(localizedText("recording_reason_access_denied"))) << shown.toStdString();
    EXPECT_FALSE(shown.contains("Device or resource busy")) << shown.toStdString();
    expectNoEnglish(*alert);
    // Left out of the capture like the control bar.
    EXPECT_TRUE(WindowManager::shared().registeredWindowNumbers().contains(quint32(alert->winId())));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(alert));
    test::saveScreenshot(*alert, screenshotName("camera_failed_alert"));
    EXPECT_TRUE(RecordEngine::shared().isRecording());
    alert->close();

    // Stopping keeps the rest, and what was told is not told again.
    auto* bar = qobject_cast<RecordingControlBar*>(WindowManager::shared().window(WindowRegistry::recordingControlBar));
    ASSERT_TRUE(bar);
    EXPECT_TRUE(waitFor([] { return RecordingStateManager::shared().startTime().has_value(); }));
    m_input.click(centreOf(bar->stopButton()));
    ASSERT_TRUE(waitFor([&] { return !m_openedProjects.isEmpty(); }, 20000));
    QTest::qWait(300);
    EXPECT_FALSE(alertTitled(localizedText("recording_problems_title")));
    EXPECT_TRUE(QFileInfo(QDir(m_openedProjects.first()).filePath(QStringLiteral("recorded_output.mp4"))).size() > 0);
    CameraManager::shared().selectCamera(std::nullopt);
}

// The microphone is unplugged while recording (its source goes from the sound server): the alert
// says that part of the recording stopped (not that a permission is needed), stands clear of the
// control bar, is left out of the recording, a click on it is not recorded, and the bar's Stop
// takes a click while it is up.
TEST_P(RecordingFailureFlowTest, AMicrophoneUnpluggedWhileRecordingIsToldBesideTheBarWithoutBlockingIt) {
    const QString microphone = QStringLiteral("quorvex_alert_mic");
    const QString module = pactl({QStringLiteral("load-module"), QStringLiteral("module-null-source"),
                                  QStringLiteral("source_name=") + microphone});
    ASSERT_FALSE(module.isEmpty()) << "the test's sound server took no microphone";
    bool plugged = true;
    const auto unplug = [&] {
        if (std::exchange(plugged, false))
            pactl({QStringLiteral("unload-module"), module});
    };
    const auto cleanUp = qScopeGuard([&] {
        unplug();
        AudioManager::shared().selectMicrophone(std::nullopt);
    });
    AudioManager::shared().selectMicrophone(AudioDevice{microphone, QStringLiteral("QuorvexAlertMic")});
    OptionalSources sources;
    auto recorder = std::make_shared<MicrophoneRecorder>([] { return std::make_unique<PulseAudioSource>(); });
    sources.microphone = [recorder]() -> std::shared_ptr<MicrophoneRecording> { return recorder; };
    sources.inputTracker = [](const RecordingSession& session) -> std::unique_ptr<InputTracking> {
        return MouseTracker::create(session);
    };
    RecordEngine::shared().setOptionalSources(std::move(sources));

    LauncherWindow* launcher = test::openLauncher();
    ASSERT_TRUE(launcher);
    m_input.click(centreOf(launcher->mainButton()));
    ASSERT_TRUE(waitFor([] { return RecordingStateManager::shared().startTime().has_value(); }));
    ASSERT_TRUE(waitFor([&] { return recorder->isCapturing(); }));
    unplug();

    QMessageBox* alert = nullptr;
    ASSERT_TRUE(waitFor([&] { return (alert = alertTitled(localizedText("recording_source_failed_title"))) != nullptr; }));
    EXPECT_EQ(alert->informativeText(), QStringLiteral("Quorvex") + localizedText("permission_request_message"));
    EXPECT_FALSE(alertTitled(localizedText("permission_request")));
    expectNoEnglish(*alert);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(alert));
    auto* bar = qobject_cast<RecordingControlBar*>(WindowManager::shared().window(WindowRegistry::recordingControlBar));
    ASSERT_TRUE(bar);
    // Where a window manager places it, once it has.
    EXPECT_TRUE(waitFor([&] { return !alert->frameGeometry().intersects(bar->frameGeometry()); }))
        << "the alert [" << alert->frameGeometry().x() << "," << alert->frameGeometry().y() << " "
        << alert->frameGeometry().width() << "x" << alert->frameGeometry().height() << "] covers the bar ["
        << bar->frameGeometry().x() << "," << bar->frameGeometry().y() << "]";
    EXPECT_TRUE(WindowManager::shared().registeredWindowNumbers().contains(quint32(alert->winId())));
    test::saveScreenshot(*alert, screenshotName("microphone_unplugged_alert"));

    // A click on the alert (its sign, which does nothing), then Stop on the bar while it is up.
    const QPoint onAlert = alert->mapToGlobal(QPoint(24, 24));
    m_input.click(onAlert);
    QTest::qWait(300);
    ASSERT_TRUE(alert->isVisible());
    m_input.click(centreOf(bar->stopButton()));
    ASSERT_TRUE(waitFor([&] { return !m_openedProjects.isEmpty(); }, 20000)) << "Stop took no click while the alert was up";
    const auto mouse = readMouseEvents(QDir(m_openedProjects.first()).filePath(RecordedFileName::mouseData));
    ASSERT_TRUE(mouse) << mouse.error().message.toStdString();
    for (const RecordedMouseEvent& event : *mouse)
        EXPECT_NE(event.eventType, QStringLiteral("leftMouseDown"))
            << "a click at " << event.position.x() << "," << event.position.y() << " is in the mouse file";
}

// A screen that never gives a picture: the user is told that nothing was recorded and why, the
// empty project is gone, no editor opens and the launcher is back.
TEST_P(RecordingFailureFlowTest, AScreenThatNeverDeliversIsToldAndLeavesNothing) {
    RecordEngine& engine = RecordEngine::shared();
    engine.setScreenSourceFactory([] { return std::make_shared<test::BlankScreen>(); });
    const auto restore = qScopeGuard([&] { engine.setScreenSourceFactory([] { return std::make_shared<X11ScreenSource>(); }); });
    LauncherWindow* launcher = test::openLauncher();
    ASSERT_TRUE(launcher);
    m_input.click(centreOf(launcher->mainButton()));
    ASSERT_TRUE(waitFor([&] { return engine.isRecording(); }));
    const QString directory = engine.currentProjectDirectory().value_or(QString());
    ASSERT_TRUE(QFileInfo(directory).isDir());

    QMessageBox* alert = nullptr;
    ASSERT_TRUE(waitFor([&] { return (alert = alertTitled(localizedText("recording_start_failed_title"))) != nullptr; }, 15000));
    const QString shown = alert->informativeText();
    EXPECT_TRUE(shown.contains(localizedText("recording_nothing_recorded"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(localizedText("recording_reason_nothing_arrived"))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("the screen capture delivered no picture"))) << shown.toStdString();
    expectNoEnglish(*alert);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(alert));
    test::saveScreenshot(*alert, screenshotName("nothing_recorded_alert"));
    EXPECT_TRUE(waitFor([&] { return !QFileInfo::exists(directory); }));
    EXPECT_TRUE(waitFor([] { return WindowManager::shared().window(WindowRegistry::mainWindow) != nullptr; }));
    EXPECT_FALSE(WindowManager::shared().window(WindowRegistry::recordingControlBar));
    QTest::qWait(300);
    EXPECT_TRUE(m_openedProjects.isEmpty());
    EXPECT_FALSE(alertTitled(localizedText("recording_stopped_title")));
}

// Sets the screen's size with xrandr, as a user changing the resolution does: a mode of that size
// on the display's output and a framebuffer to match. True once Qt sees the new size.
bool resizeScreen(QSize size) {
    QScreen* screen = QGuiApplication::primaryScreen();
    const QString output = screen->name();
    const QString mode = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    const auto xrandr = [](const QStringList& arguments) {
        QProcess process;
        process.start(QStringLiteral("xrandr"), arguments);
        return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    };
    // The display's own mode exists; another one is made (once).
    if (!xrandr({QStringLiteral("--output"), output, QStringLiteral("--mode"), mode, QStringLiteral("--fb"), mode})) {
        xrandr({QStringLiteral("--newmode"), mode, QStringLiteral("0"), QString::number(size.width()), QStringLiteral("0"),
                QStringLiteral("0"), QStringLiteral("0"), QString::number(size.height()), QStringLiteral("0"),
                QStringLiteral("0"), QStringLiteral("0")});
        xrandr({QStringLiteral("--addmode"), output, mode});
        if (!xrandr({QStringLiteral("--output"), output, QStringLiteral("--mode"), mode, QStringLiteral("--fb"), mode}))
            return false;
    }
    return waitFor([&] { return QGuiApplication::primaryScreen()->geometry().size() == size; });
}

// The screen shrinks under an area being recorded (its resolution changed): the recording stops,
// keeps what it recorded, and the alert says that the area left the screen and what to do.
TEST_P(RecordingFailureFlowTest, AnAreaThatLeavesTheShrinkingScreenStopsTheRecordingAndSaysWhy) {
    QScreen* screen = QGuiApplication::primaryScreen();
    const QSize original = screen->geometry().size();
    const QSize smaller(800, 600);
    ASSERT_GT(original.width(), smaller.width() + 300);
    // Near the right edge: off the smaller screen.
    const QRectF area = AreaGeometry::fromTopLeft(QRectF(original.width() - 300, 100, 240, 160), original.height());
    std::optional<bool> started;
    RecordingStarter::shared().start(RecordingStarter::configForDevices(screen->name(), StreamType::Area, area),
                                     [&](bool ok) { started = ok; });
    ASSERT_TRUE(waitFor([&] { return started.has_value(); }));
    ASSERT_TRUE(*started);
    ASSERT_TRUE(waitFor([] { return RecordingStateManager::shared().startTime().has_value(); }));
    const auto restore = qScopeGuard([&] { EXPECT_TRUE(resizeScreen(original)); });
    ASSERT_TRUE(resizeScreen(smaller)) << "xrandr cannot resize the test's screen";

    QMessageBox* alert = nullptr;
    ASSERT_TRUE(waitFor([&] { return (alert = alertTitled(localizedText("recording_stopped_title"))) != nullptr; }, 15000));
    const QString shown = alert->informativeText();
    EXPECT_TRUE(shown.contains(localizedText("recording_reason_region_left_screen"))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(localizedText("failure_reason_unknown"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(localizedText("recorded_part_screen"))) << shown.toStdString();
    expectNoEnglish(*alert);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(alert));
    test::saveScreenshot(*alert, screenshotName("area_left_screen_alert"));
    ASSERT_EQ(m_openedProjects.size(), 1);
    EXPECT_GT(QFileInfo(QDir(m_openedProjects.first()).filePath(RecordedFileName::screenVideo)).size(), 0);
}

// A recording folder that cannot be written (a file stands where a folder of its path would be):
// nothing is recorded, and the alert names the folder and what to do, not "a device or a file".
TEST_P(RecordingFailureFlowTest, AnUnwritableRecordingFolderIsToldWithTheFolderAndWhatToDo) {
    QFile file(m_folder.filePath(QStringLiteral("a-file")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("x") == 1);
    file.close();
    const QString folder = m_folder.filePath(QStringLiteral("a-file/Recordings"));
    ProjectSettingsKeys::customRecordingDirectory.write(folder);
    QMessageBox* alert = startExpectingFailure();
    ASSERT_TRUE(alert) << "no alert told the failed start";
    const QString shown = alert->informativeText();
    EXPECT_TRUE(shown.contains(localizedText("recording_nothing_recorded"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(localizedFormat("recording_reason_folder_not_writable", {QDir::toNativeSeparators(folder)})))
        << shown.toStdString();
    EXPECT_FALSE(shown.contains(localizedText("recording_reason_setup_failed"))) << shown.toStdString();
    expectNoEnglish(*alert, {QDir::toNativeSeparators(folder)});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(alert));
    test::saveScreenshot(*alert, screenshotName("folder_not_writable_alert"));
    EXPECT_TRUE(waitFor([] { return WindowManager::shared().window(WindowRegistry::mainWindow) != nullptr; }));
    EXPECT_TRUE(m_openedProjects.isEmpty());
}

// A recording folder on a read-only disk that reports no free space (as a disc or an image
// mounted as it is does): nothing is recorded, and the alert says the folder is on a read-only
// disk, not that the disk is full.
TEST_P(RecordingFailureFlowTest, AReadOnlyRecordingFolderIsToldAsReadOnlyNotAsAFullDisk) {
    QString why;
    if (!mountSmallDisk(1, &why))
        GTEST_SKIP() << "a small file system for the recording cannot be mounted here (" << why.toStdString() << ")";
    {
        QFile filler(QDir(m_mountPoint).filePath(QStringLiteral("filler")));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(64 * 1024, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    const QByteArray mountPoint = m_mountPoint.toLocal8Bit();
    ASSERT_EQ(::mount("tmpfs", mountPoint.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr), 0) << std::strerror(errno);
    QMessageBox* alert = startExpectingFailure();
    ASSERT_TRUE(alert) << "no alert told the failed start";
    const QString shown = alert->informativeText();
    const QString folder = QDir::toNativeSeparators(m_mountPoint);
    EXPECT_TRUE(shown.contains(localizedFormat("recording_reason_folder_read_only", {folder}))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(localizedText("recording_disk_full"))) << shown.toStdString();
    expectNoEnglish(*alert, {folder});
    EXPECT_TRUE(m_openedProjects.isEmpty());
}

// The only sound output goes while the system sound is recorded (its module is unloaded from the
// sound server) and a microphone, not chosen, is there: the alert says the output was removed and
// what to do, the recording goes on, and the system sound never records the microphone.
TEST_P(RecordingFailureFlowTest, TheOnlySoundOutputRemovedWhileRecordingIsToldAndTheRecordingGoesOn) {
    const QString sink = QStringLiteral("quorvex_test_sink");
    QString module;
    for (const QString& line : pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("modules")}).split('\n'))
        if (line.contains(QStringLiteral("sink_name=") + sink))
            module = line.section(QLatin1Char('\t'), 0, 0);
    ASSERT_FALSE(module.isEmpty()) << "the test's sound server has no sink of its own";
    ASSERT_EQ(pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")}).split('\n').size(), 1)
        << "the sink is not the only sound output";
    constexpr double microphoneHz = 400;
    const QString microphone = pactl({QStringLiteral("load-module"), QStringLiteral("module-sine-source"),
                                      QStringLiteral("source_name=quorvex_unchosen_mic"),
                                      QStringLiteral("frequency=%1").arg(microphoneHz)});
    ASSERT_FALSE(microphone.isEmpty()) << "the test's sound server took no microphone";
    AudioManager::shared().setSystemAudioEnabled(true);
    bool removed = false;
    const auto restore = qScopeGuard([&] {
        pactl({QStringLiteral("unload-module"), microphone.trimmed()});
        AudioManager::shared().setSystemAudioEnabled(false);
        if (removed) {
            pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"), QStringLiteral("sink_name=") + sink,
                   QStringLiteral("rate=48000"), QStringLiteral("format=float32le"), QStringLiteral("channels=2")});
            pactl({QStringLiteral("set-default-sink"), sink});
        }
    });
    LauncherWindow* launcher = test::openLauncher();
    ASSERT_TRUE(launcher);
    m_input.click(centreOf(launcher->mainButton()));
    ASSERT_TRUE(waitFor([] { return RecordingStateManager::shared().startTime().has_value(); }));
    ASSERT_TRUE(RecordEngine::shared().currentRecordingConfig() && RecordEngine::shared().currentRecordingConfig()->recordSystemAudio);
    ASSERT_TRUE(waitFor([] { return SCContext::systemAudioTrack() != nullptr; }));
    pactl({QStringLiteral("unload-module"), module});
    removed = true;
    ASSERT_FALSE(pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")}).contains(sink));

    QMessageBox* alert = nullptr;
    ASSERT_TRUE(waitFor([&] { return (alert = alertTitled(localizedText("recording_source_failed_title"))) != nullptr; }));
    const QString shown = alert->informativeText();
    EXPECT_TRUE(shown.contains(localizedText("recording_system_audio_failed"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(localizedText("recording_reason_sound_output_gone"))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(localizedText("failure_reason_unknown"))) << shown.toStdString();
    // What goes on, in the last paragraph, is all but the system sound.
    const QString goesOn = shown.split(QStringLiteral("\n\n")).last();
    EXPECT_TRUE(goesOn.contains(localizedText("recorded_part_screen"))) << shown.toStdString();
    EXPECT_FALSE(goesOn.contains(localizedText("recorded_part_system_audio"))) << shown.toStdString();
    expectNoEnglish(*alert);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(alert));
    test::saveScreenshot(*alert, screenshotName("sound_output_removed_alert"));
    EXPECT_TRUE(RecordEngine::shared().isRecording());

    auto* bar = qobject_cast<RecordingControlBar*>(WindowManager::shared().window(WindowRegistry::recordingControlBar));
    ASSERT_TRUE(bar);
    m_input.click(centreOf(bar->stopButton()));
    ASSERT_TRUE(waitFor([&] { return !m_openedProjects.isEmpty(); }, 20000));
    EXPECT_GT(QFileInfo(QDir(m_openedProjects.first()).filePath(RecordedFileName::screenVideo)).size(), 0);
    EXPECT_LT(test::toneSeconds(QDir(m_openedProjects.first()).filePath(RecordedFileName::systemAudio), microphoneHz), 0.05);
}

// A stop 0.3 s after the start, while the sound output plays nothing to record (its sink is
// suspended): the saved recording names the system sound alone as lost, because no sound arrived
// before the stop, and blames no source for the picture.
TEST_P(RecordingFailureFlowTest, AStopBeforeAnySoundArrivedNamesOnlyTheSystemSoundAsLost) {
    const SilentSoundOutput silent;
    ASSERT_TRUE(silent) << "the test's sound server does not suspend its sink";
    AudioManager::shared().setSystemAudioEnabled(true);
    const auto soundOff = qScopeGuard([] { AudioManager::shared().setSystemAudioEnabled(false); });
    LauncherWindow* launcher = test::openLauncher();
    ASSERT_TRUE(launcher);
    m_input.click(centreOf(launcher->mainButton()));
    ASSERT_TRUE(waitFor([] { return RecordingStateManager::shared().startTime().has_value(); }));
    ASSERT_TRUE(waitFor([] { return SCContext::systemAudioTrack() != nullptr; }));
    QTest::qWait(300);
    auto* bar = qobject_cast<RecordingControlBar*>(WindowManager::shared().window(WindowRegistry::recordingControlBar));
    ASSERT_TRUE(bar);
    m_input.click(centreOf(bar->stopButton()));

    QMessageBox* alert = nullptr;
    ASSERT_TRUE(waitFor([&] { return (alert = alertTitled(localizedText("recording_problems_title"))) != nullptr; }, 20000));
    const QString shown = alert->informativeText();
    const QString noSound = localizedText("recording_reason_no_sound_before_stop");
    EXPECT_EQ(paragraphWith(shown, noSound),
              localizedFormat("recording_parts_lost", {localizedText("recorded_part_system_audio"), noSound}))
        << shown.toStdString();
    EXPECT_FALSE(shown.contains(localizedText("recording_reason_nothing_arrived"))) << shown.toStdString();
    const QString kept = localizedText("recorded_part_screen") + localizedText("list_last_separator") +
                         localizedText("recorded_part_input");
    EXPECT_TRUE(shown.contains(localizedFormat("recording_saved_parts", {kept}))) << shown.toStdString();
    EXPECT_EQ(shown.count(localizedText("recorded_part_system_audio")), 1) << shown.toStdString();
    expectNoEnglish(*alert);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(alert));
    test::saveScreenshot(*alert, screenshotName("no_sound_before_stop_alert"));
    ASSERT_EQ(m_openedProjects.size(), 1);
    EXPECT_GT(QFileInfo(QDir(m_openedProjects.first()).filePath(RecordedFileName::screenVideo)).size(), 0);
}

TEST_P(RecordingFailureFlowTest, TheStorageWarningShowsTheFreeSpaceAndTheThreshold) {
    SettingsKeys::storageWarningThreshold.write(1.0e9);
    LauncherWindow* launcher = test::openLauncher();
    ASSERT_TRUE(launcher);
    m_input.click(centreOf(launcher->mainButton()));
    QMessageBox* alert = nullptr;
    ASSERT_TRUE(waitFor([&] { return (alert = alertTitled(localizedText("storage_insufficient_title"))) != nullptr; }));
    const QString shown = alert->informativeText();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\d+\\.\\d (GB|TB)")).match(shown).hasMatch()) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("1000000000.0 GB"))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QLatin1Char('%'))) << shown.toStdString();
    EXPECT_NE(shown, localizedText("storage_insufficient_message"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(alert));
    // Clear of the control bar that stands for the recording asked for, and left out like it.
    const QWidget* bar = WindowManager::shared().window(WindowRegistry::recordingControlBar);
    ASSERT_TRUE(bar);
    // Where a window manager places it, once it has.
    EXPECT_TRUE(waitFor([&] { return !alert->frameGeometry().intersects(bar->frameGeometry()); }))
        << "the storage warning covers the bar";
    EXPECT_TRUE(WindowManager::shared().registeredWindowNumbers().contains(quint32(alert->winId())));
    test::saveScreenshot(*alert, screenshotName("storage_warning"));
    QAbstractButton* cancel = nullptr;
    for (QAbstractButton* button : alert->buttons())
        if (button->text() == localizedText("cancel_recording"))
            cancel = button;
    ASSERT_TRUE(cancel);
    m_input.click(centreOf(cancel));
    EXPECT_TRUE(waitFor([] { return WindowManager::shared().window(WindowRegistry::mainWindow) != nullptr; }));
}

// The storage question answered from the keyboard, as a user does who reads it and goes on:
// Return is Continue Anyway and the recording starts; Escape is Cancel Recording and the
// launcher comes back with nothing recording.
TEST_P(RecordingFailureFlowTest, TheStorageWarningGoesOnAtReturnAndIsCalledOffAtEscape) {
    const auto lowerAgain = qScopeGuard([] { SettingsKeys::storageWarningThreshold.write(0.0); });
    const auto ask = [this]() -> QMessageBox* {
        SettingsKeys::storageWarningThreshold.write(1.0e9);
        LauncherWindow* launcher = test::openLauncher();
        if (!launcher)
            return nullptr;
        m_input.click(centreOf(launcher->mainButton()));
        QMessageBox* alert = nullptr;
        waitFor([&] { return (alert = alertTitled(localizedText("storage_insufficient_title"))) != nullptr; });
        SettingsKeys::storageWarningThreshold.write(0.0);
        // The key goes where the keyboard is: the alert, its focus on a button. Under a window
        // manager the focus may still be handed on a moment after Qt reports the window active.
        const auto hasKeyboard = [&] {
            return alert->isActiveWindow() && alert->focusWidget() && alert->focusWidget()->hasFocus();
        };
        if (!alert || !QTest::qWaitForWindowExposed(alert) || !waitFor(hasKeyboard))
            return nullptr;
        QTest::qWait(300);
        return waitFor(hasKeyboard, 3000) ? alert : nullptr;
    };

    QMessageBox* alert = ask();
    ASSERT_TRUE(alert) << visibleAlerts().toStdString();
    ASSERT_TRUE(alert->defaultButton());
    EXPECT_EQ(alert->defaultButton()->text(), localizedText("continue_anyway"));
    ASSERT_TRUE(alert->escapeButton());
    EXPECT_EQ(alert->escapeButton()->text(), localizedText("cancel_recording"));
    test::saveScreenshot(*alert, screenshotName("storage_warning_keys"));
    m_input.key(XK_Return);
    ASSERT_TRUE(waitFor([] { return RecordEngine::shared().state() == RecordEngine::State::recording; }, 15000))
        << "Return did not go on with the recording";
    EXPECT_FALSE(alertTitled(localizedText("storage_insufficient_title")));
    auto* bar = qobject_cast<RecordingControlBar*>(WindowManager::shared().window(WindowRegistry::recordingControlBar));
    ASSERT_TRUE(bar);
    ASSERT_TRUE(waitFor([&] { return bar->deleteButton()->isEnabled(); }));
    m_input.click(centreOf(bar->deleteButton()));
    ASSERT_TRUE(waitFor([] { return RecordEngine::shared().state() == RecordEngine::State::idle; }, 20000));

    alert = ask();
    ASSERT_TRUE(alert) << visibleAlerts().toStdString();
    m_input.key(XK_Escape);
    EXPECT_TRUE(waitFor([] { return WindowManager::shared().window(WindowRegistry::mainWindow) != nullptr; }))
        << "Escape did not bring the launcher back";
    EXPECT_TRUE(waitFor([] { return !alertTitled(localizedText("storage_insufficient_title")); }));
    EXPECT_FALSE(WindowManager::shared().window(WindowRegistry::recordingControlBar));
    EXPECT_FALSE(RecordEngine::shared().isRecording());
    EXPECT_EQ(RecordEngine::shared().state(), RecordEngine::State::idle);
}

INSTANTIATE_TEST_SUITE_P(Languages, RecordingFailureFlowTest,
                         ::testing::Values(Language{"en", "disk", "camera"}, Language{"zh-Hans", "磁盘已满", "摄像头"},
                                           Language{"zh-Hant", "磁碟已滿", "攝影機"}),
                         [](const ::testing::TestParamInfo<Language>& info) {
                             const std::string table = info.param.table;
                             return table == "en"        ? std::string("English")
                                    : table == "zh-Hans" ? std::string("SimplifiedChinese")
                                                         : std::string("TraditionalChinese");
                         });

} // namespace
} // namespace qv
