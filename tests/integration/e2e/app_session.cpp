#include "app_session.h"

#include "support/test_support.h"

#include <QDir>

#include <algorithm>
#include <QStandardPaths>

namespace qv::test {
namespace {

QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

AppSession::AppSession() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

AppSession::~AppSession() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool AppSession::start(const QStringList& arguments) {
    m_process.start(QStringLiteral(QV_APP_PATH), arguments);
    return m_process.waitForStarted();
}

QStringList AppSession::windowIds(const QString& titlePattern) {
    return run(QStringLiteral("xdotool"),
               {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), titlePattern})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

int AppSession::windowCount(const QString& titlePattern) {
    return int(windowIds(titlePattern).size());
}

std::optional<QRect> AppSession::windowGeometry(const QString& titlePattern) {
    const QStringList ids = windowIds(titlePattern);
    if (ids.isEmpty())
        return std::nullopt;
    // X=…, Y=…, WIDTH=…, HEIGHT=… of the window's frame on the root.
    QRect frame;
    const QString shell = run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), ids.first()});
    for (const QString& line : shell.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString name = line.section(QLatin1Char('='), 0, 0);
        const int value = line.section(QLatin1Char('='), 1).toInt();
        if (name == QLatin1String("X"))
            frame.moveLeft(value);
        else if (name == QLatin1String("Y"))
            frame.moveTop(value);
        else if (name == QLatin1String("WIDTH"))
            frame.setWidth(value);
        else if (name == QLatin1String("HEIGHT"))
            frame.setHeight(value);
    }
    if (frame.isEmpty())
        return std::nullopt;
    return frame;
}

std::optional<QRect> AppSession::waitForWindow(const QString& titlePattern, std::chrono::milliseconds timeout) {
    std::optional<QRect> found;
    waitUntil([&] { return (found = windowGeometry(titlePattern)).has_value(); }, timeout);
    return found;
}

bool AppSession::waitUntilGone(const QString& titlePattern, std::chrono::milliseconds timeout) {
    return waitUntil([&] { return !windowGeometry(titlePattern).has_value(); }, timeout);
}

bool AppSession::focusNewestWindow(const QString& titlePattern) {
    QStringList sorted = windowIds(titlePattern);
    if (sorted.isEmpty())
        return false;
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return a.toULong() < b.toULong(); });
    QProcess focus;
    focus.start(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), sorted.last()});
    return focus.waitForFinished(10000) && focus.exitCode() == 0;
}

void AppSession::saveDisplayScreenshot(const QString& name) {
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
        return;
    const QString folder = QStringLiteral(QV_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    QProcess grab;
    grab.start(QStringLiteral("ffmpeg"),
               {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                QStringLiteral("x11grab"), QStringLiteral("-i"), qEnvironmentVariable("DISPLAY"),
                QStringLiteral("-frames:v"), QStringLiteral("1"), folder + QLatin1Char('/') + name + QStringLiteral(".png")});
    grab.waitForFinished(10000);
}

} // namespace qv::test
