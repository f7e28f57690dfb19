#include "user_path_fixture.h"

#include "base/settings_keys.h"
#include "platform/media/media_probe.h"
#include "project/file_path_manager.h"
#include "project/keyboard_shortcuts.h"
#include "recording/audio_device_manager.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qv::test {

using namespace std::chrono_literals;

double tonePower(const std::vector<float>& samples, int rate, double hz) {
    const double coefficient = 2 * std::cos(2 * std::numbers::pi * hz / rate);
    double previous = 0, beforePrevious = 0;
    for (float sample : samples) {
        const double current = sample + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    const double power = previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
    return power / double(samples.size() * samples.size());
}

QStringList folderEntries(const QString& folder, const QStringList& filters) {
    return QDir(folder).entryList(filters, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
}

QString UserPathTest::newProject(const QStringList& before) {
    const QString projects = FilePathManager::shared().projectsDirectory();
    QStringList added = folderEntries(projects);
    for (const QString& earlier : before)
        added.removeAll(earlier);
    return added.size() == 1 ? QDir(projects).filePath(added.first()) : QString();
}

void UserPathTest::SetUp() {
    for (const char* tool : {"xdotool", "pacat"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << "needs " << tool;
    if (qEnvironmentVariableIsEmpty("DISPLAY") || qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        GTEST_SKIP() << "needs the test's own display and sound server (scripts/test-env)";
    ASSERT_TRUE(m_input.isOpen());
    UserDefaults::setValue(AudioSettingsKey::isSystemAudioEnabled, true);
    KeyboardShortcuts::write(KeyboardShortcuts::stop, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
    KeyboardShortcuts::write(KeyboardShortcuts::pauseResume, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P));
    SettingsKeys::storageWarningThreshold.write(0.0);
    // No area remembered from an earlier test: a drag that starts on its corner would resize it.
    UserDefaults::removeValue(QStringLiteral("savedArea"));
    m_videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
}

void UserPathTest::TearDown() {
    if (m_tone.state() != QProcess::NotRunning) {
        m_tone.kill();
        m_tone.waitForFinished(3000);
    }
}

void UserPathTest::playTone(double hz) {
    TearDown();
    QFile raw(m_scratch.filePath(QStringLiteral("tone-%1.raw").arg(hz)));
    ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
    QByteArray data;
    const int frames = toneRate * 60;
    data.resize(frames * 2);
    auto* pcm = reinterpret_cast<qint16*>(data.data());
    for (int i = 0; i < frames; ++i)
        pcm[i] = qint16(std::lround(0.4 * 32767 * std::sin(2 * std::numbers::pi * hz * i / toneRate)));
    raw.write(data);
    raw.close();
    m_tone.start(QStringLiteral("pacat"), {QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                                           QStringLiteral("--rate=48000"), QStringLiteral("--channels=1"),
                                           // as desktop players ask: pacat's default 2 s makes the
                                           // sink render that far ahead of what a new capture hears
                                           QStringLiteral("--latency-msec=40"), raw.fileName()});
    ASSERT_TRUE(m_tone.waitForStarted());
}

QPoint UserPathTest::at(const QRect& frame, int fromLeft, int fromTop) {
    return {fromLeft >= 0 ? frame.left() + fromLeft : frame.right() + fromLeft,
            fromTop >= 0 ? frame.top() + fromTop : frame.bottom() + fromTop};
}

void UserPathTest::startRecordingFromTheLauncher() {
    const auto launcher = AppSession::waitForWindow(QStringLiteral("^Quorvex$"));
    ASSERT_TRUE(launcher) << "no launcher";
    QTest::qWait(500);
    AppSession::saveDisplayScreenshot(QStringLiteral("e2e_launcher"));
    // A click before the launcher can start anything starts nothing: it is clicked again. A click
    // that started the recording closes the launcher, on a busy machine a few seconds later; one
    // more then would land on whatever came up beneath.
    ASSERT_TRUE(waitUntil(
        [&] {
            m_input.click(at(*launcher, launcher->width() / 2, -16 - 25));
            return AppSession::waitUntilGone(QStringLiteral("^Quorvex$"), 5s);
        },
        AppSession::windowTimeout))
        << "the recording did not start";
}

double UserPathTest::appScale() {
    bool ok = false;
    const double scale = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    return ok && scale > 0 ? scale : 1.0;
}

void UserPathTest::startAnAreaRecording(QRect area, const QString& screenshot) {
    const double scale = appScale();
    const auto launcher = AppSession::waitForWindow(QStringLiteral("^Quorvex$"));
    ASSERT_TRUE(launcher) << "no launcher";
    const auto selectionShown = [] {
        const QList<QRect> windows = AppSession::windowGeometries(QStringLiteral("^Quorvex$"));
        return std::any_of(windows.cbegin(), windows.cend(), [](const QRect& w) { return w.topLeft() == QPoint(0, 0); });
    };
    ASSERT_TRUE(waitUntil(
        [&] {
            m_input.click(at(*launcher, int(261 * scale), int(336 * scale)));
            return waitUntil(selectionShown, 1500ms);
        },
        30s))
        << "no area selection";
    // The area bar stands centred just below the area drawn. On a busy machine a drag can come
    // before the selection takes the pointer, leaving its first area: then it is drawn again.
    std::optional<QRect> bar;
    const auto barBelowTheArea = [&] {
        bar.reset();
        for (const QRect& window : AppSession::windowGeometries(QStringLiteral("^Quorvex$")))
            if (window.height() < 100 * scale)
                bar = window;
        return bar && std::abs(bar->center().x() - area.center().x()) <= 4 * scale &&
               std::abs(bar->top() - (area.y() + area.height())) <= 30 * scale;
    };
    ASSERT_TRUE(waitUntil(
        [&] {
            m_input.drag(area.topLeft(), area.topLeft() + QPoint(area.width(), area.height()), 12);
            return waitUntil(barBelowTheArea, 1500ms);
        },
        20s))
        << "no area control bar below the area drawn";
    if (!screenshot.isEmpty())
        AppSession::saveDisplayScreenshot(screenshot);
    m_input.click(at(*bar, int(-95 * scale), bar->height() / 2));
    ASSERT_TRUE(AppSession::waitForWindow(QStringLiteral("^Recording Control$"), 20s)) << "the recording did not start";
}

void UserPathTest::openFirstRecentProject(const QRect& launcher, const QString& screenshot,
                                          const std::function<void()>& whileListed) {
    m_input.click(at(launcher, 85, 8));
    QTest::qWait(400);
    m_input.key(XK_Down);
    m_input.key(XK_Down);
    m_input.key(XK_Right);
    QTest::qWait(300);
    if (!screenshot.isEmpty())
        AppSession::saveDisplayScreenshot(screenshot);
    if (whileListed)
        whileListed();
    m_input.key(XK_Return);
}

void UserPathTest::exportFromTheTitleBar(QPoint exportButton, QString& exported) {
    const QStringList before = folderEntries(m_videos, {QStringLiteral("*.mp4")});
    m_input.click(exportButton);
    const QString exportWindows = QStringLiteral("^Export$");
    ASSERT_TRUE(AppSession::waitForWindow(exportWindows, 10s));
    ASSERT_TRUE(AppSession::focusNewestWindow(exportWindows));
    AppSession::saveDisplayScreenshot(QStringLiteral("e2e_export_options"));
    m_input.key(XK_Return);
    ASSERT_TRUE(waitUntil([&] { return AppSession::windowCount(exportWindows) == 2; }, 10s));
    ASSERT_TRUE(AppSession::focusNewestWindow(exportWindows));
    QTest::qWait(300);
    AppSession::saveDisplayScreenshot(QStringLiteral("e2e_export_save"));
    m_input.key(XK_Return);
    ASSERT_TRUE(waitUntil(
        [&] {
            QStringList files = folderEntries(m_videos, {QStringLiteral("*.mp4")});
            for (const QString& earlier : before)
                files.removeAll(earlier);
            if (files.size() != 1)
                return false;
            exported = QDir(m_videos).filePath(files.first());
            const auto info = MediaProbe::probe(exported);
            return info && info->video && info->audio;
        },
        120s))
        << "no finished export in " << m_videos.toStdString() << ": " << folderEntries(m_videos).join(' ').toStdString();
    // The sheet stays on the editor, holding it, until it is closed; while the export ends it
    // cannot be closed yet.
    ASSERT_TRUE(waitUntil(
        [&] {
            if (AppSession::windowCount(exportWindows) == 0)
                return true;
            if (AppSession::focusNewestWindow(exportWindows))
                m_input.key(XK_Escape);
            return AppSession::windowCount(exportWindows) == 0;
        },
        30s))
        << "the export sheet stayed open";
}

void UserPathTest::closeEditorByQuitting(const QString& question) {
    const QString editors = QStringLiteral("\\.qvrx$");
    ASSERT_TRUE(AppSession::focusNewestWindow(editors));
    m_input.pressKeys({XK_Control_L, XK_q});
    ASSERT_TRUE(AppSession::waitForWindow(question, 10s)) << "no question on quitting";
    ASSERT_TRUE(AppSession::focusNewestWindow(question));
    AppSession::saveDisplayScreenshot(QStringLiteral("e2e_quit"));
    m_input.key(XK_Return);
    ASSERT_TRUE(AppSession::waitUntilGone(editors, 60s)) << "the editor stayed open";
}

} // namespace qv::test
