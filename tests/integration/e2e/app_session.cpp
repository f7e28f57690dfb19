#include "app_session.h"

#include "support/test_support.h"

#include <QDir>
#include <QRegularExpression>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>

namespace qv::test {
namespace {

// One connection of the test process for looking at windows, polled often: cheaper than a tool
// process per look. A window may go between two requests; its errors are not fatal here.
Display* lookupDisplay() {
    static Display* const display = [] {
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        return XOpenDisplay(nullptr);
    }();
    return display;
}

// _NET_WM_NAME where set (some of our windows have only that), else WM_NAME.
QString windowName(Display* display, Window window) {
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    QString name;
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) == Success &&
        data && format == 8)
        name = QString::fromUtf8(reinterpret_cast<const char*>(data), int(count));
    if (data)
        XFree(data);
    if (name.isEmpty()) {
        char* legacy = nullptr;
        if (XFetchName(display, window, &legacy) && legacy) {
            name = QString::fromLocal8Bit(legacy);
            XFree(legacy);
        }
    }
    return name;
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

bool AppSession::waitForExit(std::chrono::milliseconds timeout) {
    return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(int(timeout.count()));
}

bool AppSession::start(const QStringList& arguments) {
    m_process.start(QStringLiteral(QV_APP_PATH), arguments);
    return m_process.waitForStarted();
}

QList<AppSession::ShownWindow> AppSession::stackedWindows() {
    Display* display = lookupDisplay();
    if (!display)
        return {};
    const Window root = DefaultRootWindow(display);
    // A window manager puts each top-level window in a frame of its own and lists the windows.
    QList<Window> order;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, root, XInternAtom(display, "_NET_CLIENT_LIST_STACKING", False), 0, 4096, False,
                           XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
        data && format == 32) {
        const auto* windows = reinterpret_cast<const Window*>(data);
        order = QList<Window>(windows, windows + count);
    }
    if (data)
        XFree(data);
    if (order.isEmpty()) {
        Window rootReturn = 0, parent = 0;
        Window* children = nullptr;
        unsigned childCount = 0;
        if (XQueryTree(display, root, &rootReturn, &parent, &children, &childCount))
            order = QList<Window>(children, children + childCount);
        if (children)
            XFree(children);
    }
    QList<ShownWindow> shown;
    for (const Window window : order) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
            continue;
        if (const auto frame = geometryOf(QString::number(window)))
            shown.append({window, *frame, windowName(display, window)});
    }
    return shown;
}

bool AppSession::isWindowManaged() {
    Display* display = lookupDisplay();
    if (!display)
        return false;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool managed = XGetWindowProperty(display, DefaultRootWindow(display),
                                            XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False), 0, 1, False,
                                            XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
                         data && count == 1;
    if (data)
        XFree(data);
    return managed;
}

bool AppSession::closeWindow(const QString& titlePattern) {
    QStringList ids = windowIds(titlePattern);
    Display* display = lookupDisplay();
    if (ids.isEmpty() || !display)
        return false;
    std::sort(ids.begin(), ids.end(), [](const QString& a, const QString& b) { return a.toULong() < b.toULong(); });
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = Window(ids.last().toULong());
    close.xclient.message_type = XInternAtom(display, "_NET_CLOSE_WINDOW", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = CurrentTime;
    close.xclient.data.l[1] = 2; // as a pager or the user does
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &close);
    XFlush(display);
    return true;
}

QStringList AppSession::windowIds(const QString& titlePattern) {
    const QRegularExpression title(titlePattern);
    QStringList matching;
    for (const ShownWindow& window : stackedWindows())
        if (title.match(window.title).hasMatch())
            matching.append(QString::number(window.id));
    return matching;
}

int AppSession::windowCount(const QString& titlePattern) {
    return int(windowIds(titlePattern).size());
}

std::optional<QRect> AppSession::geometryOf(const QString& windowId) {
    Display* display = lookupDisplay();
    XWindowAttributes attributes;
    if (!display || !XGetWindowAttributes(display, Window(windowId.toULong()), &attributes) || attributes.width <= 0 ||
        attributes.height <= 0)
        return std::nullopt;
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, Window(windowId.toULong()), DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return QRect(x, y, attributes.width, attributes.height);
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
