// A new user's path through the real application: the launcher starts a full-display recording
// with system audio while a tone plays, the recording stops by its global shortcut, the editor
// opens the project and exports it from its title bar, and the application quits. Everything is
// driven by pointer and key input on the test's own display; the results are read from the files.
#include "editor_gestures.h"
#include "user_path_fixture.h"

#include "base/settings_keys.h"
#include "platform/media/audio_file_reader.h"
#include "platform/media/media_probe.h"
#include "project/file_path_manager.h"
#include "project/input_event_files.h"
#include "project/project_info.h"
#include "project/video_config.h"
#include "recording/audio_device_manager.h"
#include "recording/support/media_analysis.h"
#include "support/test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QJsonObject>
#include <QSettings>
#include <QUrl>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>

namespace qv {
namespace {

using namespace std::chrono_literals;

constexpr double toneHz = 660;

using test::folderEntries;
using test::tonePower;
using test::toneRate;
using test::UserPathTest;

QColor meanColour(const QImage& image, const QRect& rect) {
    double red = 0, green = 0, blue = 0;
    qint64 count = 0;
    const QRect inside = rect.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            red += qRed(pixel);
            green += qGreen(pixel);
            blue += qBlue(pixel);
            ++count;
        }
    }
    if (count == 0)
        return {};
    return QColor(int(red / count), int(green / count), int(blue / count));
}

int colourDistance(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

TEST_F(UserPathTest, RecordsWithSystemAudioEditsNothingAndExportsFromTheTitleBar) {
    playTone(toneHz);
    test::AppSession app;
    ASSERT_TRUE(app.start());

    startRecordingFromTheLauncher();
    if (HasFatalFailure())
        return;

    // Recording: the pointer moves over the display while the tone plays.
    const QElapsedTimer recording = [] { QElapsedTimer timer; timer.start(); return timer; }();
    for (int step = 0; step < 10; ++step) {
        m_input.moveTo(QPoint(300 + step * 40, 300 + step * 20));
        QTest::qWait(200);
    }
    test::AppSession::saveDisplayScreenshot(QStringLiteral("e2e_recording"));
    const std::optional<QRect> bar = test::AppSession::windowGeometry(QStringLiteral("^Recording Control$"));
    const QImage displayed = test::AppSession::grabDisplay();
    QTest::qWait(1000);
    m_input.pressKeys({XK_Control_L, XK_Alt_L, XK_s});
    const double recordedSeconds = recording.elapsed() / 1000.0;

    // The editor opens the new project.
    const auto editor = test::AppSession::waitForWindow(QStringLiteral("\\.qvrx$"), 60s);
    ASSERT_TRUE(editor) << "no editor after stopping";
    const QStringList projects = folderEntries(FilePathManager::shared().projectsDirectory());
    ASSERT_EQ(projects.size(), 1);
    const QString project = QDir(FilePathManager::shared().projectsDirectory()).filePath(projects.first());
    const auto projectInfo = MediaProbe::probe(QDir(project).filePath(RecordedFileName::screenVideo));
    ASSERT_TRUE(projectInfo);
    EXPECT_GT(projectInfo->duration, 2.0);
    EXPECT_LT(projectInfo->duration, recordedSeconds + 1.0);

    // The control bar was on the display, and the recording shows what lies beneath it: the
    // desktop as beside the bar.
    ASSERT_TRUE(bar) << "no control bar while recording";
    const QRect beside = bar->translated(bar->width() + 10, 0);
    EXPECT_GT(colourDistance(meanColour(displayed, *bar), meanColour(displayed, beside)), 40);
    const auto frames = test::decodedFrames(QDir(project).filePath(RecordedFileName::screenVideo));
    ASSERT_FALSE(frames.empty());
    const QImage& recorded = frames[frames.size() / 2].second;
    const double scale = double(recorded.width()) / displayed.width();
    const auto scaled = [scale](const QRect& rect) {
        return QRect(int(rect.x() * scale), int(rect.y() * scale), int(rect.width() * scale), int(rect.height() * scale));
    };
    EXPECT_LT(colourDistance(meanColour(recorded, scaled(*bar)), meanColour(recorded, scaled(beside))), 12)
        << "the control bar is in the recording";
    QTest::qWait(1500);
    test::AppSession::saveDisplayScreenshot(QStringLiteral("e2e_editor"));

    // Export from the title bar (its right end, under the menu bar): the options sheet's default
    // button, then the save dialog's proposed name in the Videos folder.
    ASSERT_TRUE(folderEntries(m_videos).isEmpty());
    QString exported;
    exportFromTheTitleBar(at(*editor, -16 - 60, 38), exported);
    if (HasFatalFailure())
        return;
    m_input.moveTo(at(*editor, 200, 200));
    QTest::qWait(1000);
    test::AppSession::saveDisplayScreenshot(QStringLiteral("e2e_exported"));

    // What the user got: H.264 and AAC, as long as the unedited recording, with the tone.
    const auto info = MediaProbe::probe(exported);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->video->codec, "h264");
    EXPECT_EQ(info->audio->codec, "aac");
    EXPECT_NEAR(info->duration, projectInfo->duration, 0.25);
    const auto audio = AudioFileReader::decode(exported, toneRate, 1, 0.5, info->duration - 1.0);
    ASSERT_TRUE(audio);
    ASSERT_GT(audio->frameCount(), toneRate);
    const double tone = tonePower(audio->samples, toneRate, toneHz);
    EXPECT_GT(tone, 100 * tonePower(audio->samples, toneRate, 1000)) << "the tone is missing";
    EXPECT_GT(tone, 0.001);

    // Quit from the keyboard in the editor. The new recording's editor asks whether to keep it;
    // "Save Project" is the default answer and closes the editor with the project kept.
    closeEditorByQuitting(QStringLiteral("^Save this recording\\?$"));
    if (HasFatalFailure())
        return;
    // The quit goes on once the question is answered.
    ASSERT_TRUE(app.waitForExit(20s)) << "the application did not quit";
    EXPECT_EQ(app.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.process().exitCode(), 0);

    // The kept project is the first recent file and still holds its recording.
    QSettings().sync();
    const QList<QJsonObject> recent = SettingsKeys::recentFiles.read();
    ASSERT_FALSE(recent.isEmpty());
    const QString kept = QUrl(recent.first().value(QStringLiteral("url")).toString()).toLocalFile();
    EXPECT_TRUE(QFileInfo::exists(QDir(kept).filePath(RecordedFileName::screenVideo))) << kept.toStdString();
}

// With a microphone switched on (a source that hears what the display's sound output plays) the
// microphone is recorded beside the display, and Stop on the control bar opens the editor, while
// the pointer moves and the microphone delivers.
TEST_F(UserPathTest, RecordsTheMicrophoneAndStopsFromTheControlBar) {
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {"load-module", "module-remap-source", "master=@DEFAULT_MONITOR@",
                                          "source_name=quorvex_e2e_mic", "source_properties=device.description=E2EMic"});
    ASSERT_TRUE(pactl.waitForFinished(10000) && pactl.exitCode() == 0) << pactl.readAllStandardError().toStdString();
    const QString module = QString::fromUtf8(pactl.readAllStandardOutput()).trimmed();
    UserDefaults::setValue(AudioSettingsKey::selectedMicrophoneID, QStringLiteral("quorvex_e2e_mic"));
    UserDefaults::setValue(AudioSettingsKey::micDeviceID, QStringLiteral("quorvex_e2e_mic"));
    UserDefaults::setValue(AudioSettingsKey::isMicrophoneEnabled, true);
    UserDefaults::setValue(AudioSettingsKey::isSystemAudioEnabled, false);
    playTone(toneHz);
    const QStringList before = folderEntries(FilePathManager::shared().projectsDirectory());
    test::AppSession app;
    ASSERT_TRUE(app.start());

    startRecordingFromTheLauncher();
    if (HasFatalFailure())
        return;
    const auto bar = test::AppSession::waitForWindow(QStringLiteral("^Recording Control$"));
    ASSERT_TRUE(bar) << "no control bar";
    for (int step = 0; step < 10; ++step) {
        m_input.moveTo(QPoint(300 + step * 40, 300 + step * 20));
        QTest::qWait(250);
    }
    test::AppSession::saveDisplayScreenshot(QStringLiteral("e2e_microphone_recording"));
    // Stop: the bar's first button, at its top.
    m_input.click(at(*bar, bar->width() / 2, 16 + 16));

    const auto editor = test::AppSession::waitForWindow(QStringLiteral("\\.qvrx$"), 60s);
    ASSERT_TRUE(editor) << "no editor after Stop";
    QStringList projects = folderEntries(FilePathManager::shared().projectsDirectory());
    for (const QString& earlier : before)
        projects.removeAll(earlier);
    ASSERT_EQ(projects.size(), 1);
    const QDir project(QDir(FilePathManager::shared().projectsDirectory()).filePath(projects.first()));
    const auto video = MediaProbe::probe(project.filePath(RecordedFileName::screenVideo));
    const auto voice = MediaProbe::probe(project.filePath(RecordedFileName::microphoneAudio));
    ASSERT_TRUE(video && voice) << folderEntries(project.path()).join(' ').toStdString();
    EXPECT_GT(video->duration, 2.0);
    EXPECT_NEAR(voice->duration, video->duration, 0.2);
    const auto audio = AudioFileReader::decode(project.filePath(RecordedFileName::microphoneAudio), toneRate, 1, 0.5,
                                               voice->duration - 1.0);
    ASSERT_TRUE(audio);
    ASSERT_GT(audio->frameCount(), toneRate);
    const double tone = tonePower(audio->samples, toneRate, toneHz);
    EXPECT_GT(tone, 100 * tonePower(audio->samples, toneRate, 1000)) << "the microphone did not hear the tone";
    EXPECT_GT(tone, 0.001);
    EXPECT_FALSE(QFileInfo::exists(project.filePath(RecordedFileName::systemAudio)));

    // The click on Stop is the application's own, not the user's: the pointer only moved, so
    // the editor makes no automatic zoom block, least of all over the end of the recording,
    // where Stop was clicked.
    test::EditorGestures gestures(m_input, *editor);
    ASSERT_TRUE(test::waitUntil(
        [&] {
            const QImage display = test::AppSession::grabDisplay();
            return test::EditorGestures::isPlainSegment(test::EditorGestures::pixel(display, gestures.videoRow(0.5)));
        },
        30s))
        << "the editor shows no recording";
    gestures.moveAway();
    EXPECT_FALSE(gestures.firstZoomBlockX(test::AppSession::grabDisplay())) << "an automatic zoom block";

    closeEditorByQuitting(QStringLiteral("^Save this recording\\?$"));
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(app.waitForExit(20s)) << "the application did not quit";
    EXPECT_EQ(app.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.process().exitCode(), 0);

    // Nor do the events hold its press, nor the saved project a block.
    const auto mouse = readMouseEvents(project.filePath(RecordedFileName::mouseData));
    ASSERT_TRUE(mouse) << mouse.error().message.toStdString();
    EXPECT_FALSE(mouse->empty());
    for (const RecordedMouseEvent& event : *mouse)
        EXPECT_NE(event.eventType.toStdString(), "leftMouseDown") << "a press at " << event.timestamp << " s";
    const auto saved = readProjectInfo(project.path());
    ASSERT_TRUE(saved) << saved.error().message.toStdString();
    for (const TimelineZoomGroup& block : saved->sceneConfig.scenes)
        EXPECT_LT(block.endTime, video->duration - 1.0)
            << "an automatic zoom block from " << block.startTime << " to " << block.endTime << " s of "
            << video->duration << " s";
    pactl.start(QStringLiteral("pactl"), {"unload-module", module});
    pactl.waitForFinished(10000);
}

// A termination signal during a recording (a logout, systemd) finishes the recording and ends
// the application within seconds, asking nothing; the recording is a finished file in the recent
// files.
TEST_F(UserPathTest, ATerminationSignalFinishesARunningRecording) {
    const QStringList before = folderEntries(FilePathManager::shared().projectsDirectory());
    test::AppSession app;
    ASSERT_TRUE(app.start());
    startRecordingFromTheLauncher();
    if (HasFatalFailure())
        return;
    for (int step = 0; step < 6; ++step) {
        m_input.moveTo(QPoint(300 + step * 40, 300 + step * 20));
        QTest::qWait(250);
    }
    QElapsedTimer ending;
    ending.start();
    app.process().terminate();
    ASSERT_TRUE(app.waitForExit(10s)) << "still running 10 s after SIGTERM";
    EXPECT_LT(ending.elapsed(), 5000);
    EXPECT_EQ(app.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.process().exitCode(), 0);

    QStringList projects = folderEntries(FilePathManager::shared().projectsDirectory());
    for (const QString& earlier : before)
        projects.removeAll(earlier);
    ASSERT_EQ(projects.size(), 1);
    const QDir project(QDir(FilePathManager::shared().projectsDirectory()).filePath(projects.first()));
    const auto video = MediaProbe::probe(project.filePath(RecordedFileName::screenVideo));
    ASSERT_TRUE(video);
    EXPECT_GT(video->duration, 1.0);
    EXPECT_FALSE(QFileInfo::exists(project.filePath(QStringLiteral(".recording.lock"))));
    QSettings().sync();
    const QList<QJsonObject> recent = SettingsKeys::recentFiles.read();
    ASSERT_FALSE(recent.isEmpty());
    EXPECT_EQ(QUrl(recent.first().value(QStringLiteral("url")).toString()).toLocalFile(), project.path());
}

// Killed during a recording after a click: the next launch finishes the media, losing at most
// about a second, and tells the user, whose Open shows the recording as a stopped one opens:
// its automatic zoom block, a display recording's card, and the new recording's question.
TEST_F(UserPathTest, ARecordingKilledMidwayIsRecoveredAndOpensAsANewRecording) {
    playTone(toneHz);
    const QStringList before = folderEntries(FilePathManager::shared().projectsDirectory());
    // Seconds from the click to the kill. On a busy machine the recording's first frame comes a
    // while after the launcher has gone: times are measured from the click as the recording has it.
    double killedAfterTheClick = 0;
    {
        test::AppSession app;
        ASSERT_TRUE(app.start());
        startRecordingFromTheLauncher();
        if (HasFatalFailure())
            return;
        m_input.moveTo(QPoint(300, 300));
        QTest::qWait(2000);
        QElapsedTimer sinceTheClick;
        sinceTheClick.start();
        m_input.click(QPoint(320, 310));
        // Killed some seconds after the click, as a crash would come.
        QTest::qWait(4000);
        killedAfterTheClick = sinceTheClick.elapsed() / 1000.0;
        ::kill(pid_t(app.process().processId()), SIGKILL);
        ASSERT_TRUE(app.waitForExit(10s));
        ASSERT_EQ(app.process().exitStatus(), QProcess::CrashExit);
    }
    QStringList projects = folderEntries(FilePathManager::shared().projectsDirectory());
    for (const QString& earlier : before)
        projects.removeAll(earlier);
    ASSERT_EQ(projects.size(), 1);
    const QString project = QDir(FilePathManager::shared().projectsDirectory()).filePath(projects.first());

    test::AppSession next;
    ASSERT_TRUE(next.start());
    ASSERT_TRUE(test::AppSession::waitForWindow(QStringLiteral("^Quorvex$")));
    const QString notice = QStringLiteral("^Recording Recovered$");
    ASSERT_TRUE(test::AppSession::waitForWindow(notice, 30s)) << "nobody was told of the recovered recording";
    const auto finished = MediaProbe::probe(QDir(project).filePath(RecordedFileName::screenVideo));
    ASSERT_TRUE(finished && finished->duration > 0)
        << "the killed recording's video was not finished: " << folderEntries(project).join(QLatin1Char(' ')).toStdString();
    const auto mouse = readMouseEvents(QDir(project).filePath(RecordedFileName::mouseData));
    ASSERT_TRUE(mouse) << mouse.error().message.toStdString();
    const auto press = std::find_if(mouse->cbegin(), mouse->cend(),
                                    [](const RecordedMouseEvent& event) { return event.eventType == "leftMouseDown"; });
    ASSERT_NE(press, mouse->cend()) << "the click is not in the recovered events";
    const double clickedAt = press->timestamp;
    const double killedAt = clickedAt + killedAfterTheClick;
    EXPECT_GT(finished->duration, killedAt - 1.5) << "more than a second lost";
    EXPECT_LT(finished->duration, killedAt + 0.5);

    // The notice's default answer opens it.
    test::AppSession::saveDisplayScreenshot(QStringLiteral("e2e_recovered_notice"));
    ASSERT_TRUE(test::AppSession::focusNewestWindow(notice));
    m_input.key(XK_Return);
    const auto recovered = test::AppSession::waitForWindow(QStringLiteral("\\.qvrx$"), 30s);
    ASSERT_TRUE(recovered) << "the recovered project did not open";
    // The editor shows the recording on its timeline and in its preview, and the click's zoom
    // block on the zoom row.
    const test::EditorGestures editor(m_input, *recovered);
    EXPECT_TRUE(test::waitUntil(
        [&] {
            const QImage display = test::AppSession::grabDisplay();
            const QColor preview = test::EditorGestures::pixel(display, at(*recovered, 470, 350));
            // Until its first frame the preview is a plain dark grey; then the middle of the card
            // shows the recorded black display.
            const bool drawn = std::abs(preview.red() - 26) + std::abs(preview.green() - 26) + std::abs(preview.blue() - 26) > 6;
            return test::EditorGestures::isPlainSegment(test::EditorGestures::pixel(display, editor.videoRow(0.5))) &&
                   drawn && editor.firstZoomBlockX(display).has_value();
        },
        30s))
        << "the recovered editor shows no recording or no zoom block";
    test::AppSession::saveDisplayScreenshot(QStringLiteral("e2e_recovered"));

    // Quitting asks as for a new recording; saving keeps what it opened with.
    closeEditorByQuitting(QStringLiteral("^Save this recording\\?$"));
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(next.waitForExit(20s)) << "the application did not quit";
    QSettings().sync();
    const QList<QJsonObject> recent = SettingsKeys::recentFiles.read();
    ASSERT_FALSE(recent.isEmpty());
    const QString kept = QUrl(recent.first().value(QStringLiteral("url")).toString()).toLocalFile();
    const auto info = readProjectInfo(kept);
    ASSERT_TRUE(info) << kept.toStdString();
    EXPECT_EQ(info->sceneConfig.cornerRadius, 0.0);
    EXPECT_EQ(info->sceneConfig.scale, 1.0);
    ASSERT_EQ(info->sceneConfig.scenes.size(), 1);
    EXPECT_LT(info->sceneConfig.scenes[0].startTime, clickedAt);
    EXPECT_GT(info->sceneConfig.scenes[0].endTime, clickedAt + 0.5);
    EXPECT_EQ(info->sceneConfig.scenes[0].zoom, 2.0f);
}

} // namespace
} // namespace qv
