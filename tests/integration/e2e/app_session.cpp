#include "app_session.h"

#include "support/test_support.h"

#include <QDir>
#include <QRegularExpression>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>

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
    // xdotool's own name search misses windows whose title is only in _NET_WM_NAME (the area
    // selection's); getwindowname reads either.
    const QRegularExpression title(titlePattern);
    QStringList matching;
    const QStringList visible = run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                                QStringLiteral("--name"), QString()})
                                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& id : visible)
        if (title.match(run(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), id}).trimmed()).hasMatch())
            matching.append(id);
    return matching;
}

int AppSession::windowCount(const QString& titlePattern) {
    return int(windowIds(titlePattern).size());
}

std::optional<QRect> AppSession::geometryOf(const QString& windowId) {
    // X=…, Y=…, WIDTH=…, HEIGHT=… of the window's frame on the root.
    QRect frame;
    const QString shell = run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), windowId});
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

std::optional<QRect> AppSession::windowGeometry(const QString& titlePattern) {
    const QStringList ids = windowIds(titlePattern);
    if (ids.isEmpty())
        return std::nullopt;
    return geometryOf(ids.first());
}

QList<QRect> AppSession::windowGeometries(const QString& titlePattern) {
    QStringList ids = windowIds(titlePattern);
    std::sort(ids.begin(), ids.end(), [](const QString& a, const QString& b) { return a.toULong() < b.toULong(); });
    QList<QRect> frames;
    for (const QString& id : ids)
        if (const auto frame = geometryOf(id))
            frames.append(*frame);
    return frames;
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
    // A window that has just appeared may not take the focus yet.
    return waitUntil(
        [&] {
            QStringList sorted = windowIds(titlePattern);
            if (sorted.isEmpty())
                return false;
            std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return a.toULong() < b.toULong(); });
            QProcess focus;
            focus.start(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), sorted.last()});
            return focus.waitForFinished(10000) && focus.exitCode() == 0;
        },
        std::chrono::seconds(10));
}

QImage AppSession::grabDisplay() {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return {};
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    QImage image;
    if (XGetWindowAttributes(display, root, &attributes)) {
        if (XImage* grabbed = XGetImage(display, root, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                                        AllPlanes, ZPixmap)) {
            // A 24-bit root is 32 bits per pixel, blue first: Qt's RGB32 on a little-endian host.
            if (grabbed->bits_per_pixel == 32)
                image = QImage(reinterpret_cast<const uchar*>(grabbed->data), grabbed->width, grabbed->height,
                               grabbed->bytes_per_line, QImage::Format_RGB32)
                            .copy();
            XDestroyImage(grabbed);
        }
    }
    XCloseDisplay(display);
    return image;
}

void AppSession::saveDisplayScreenshot(const QString& name) {
    const QString folder = QStringLiteral(QV_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    grabDisplay().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace qv::test
