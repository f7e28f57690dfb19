#include "x11/private_xorg_server.h"

#include <X11/Xlib.h>

#include <X11/XKBlib.h>
#include <X11/Xcursor/Xcursor.h>
#include <X11/extensions/XTest.h>
#include <xcb/xcb_cursor.h>
#include <X11/Xlib-xcb.h>

#include "support/test_support.h"

#include <QElapsedTimer>
#include <QFile>

#include <unistd.h>

namespace qv::test {

PrivateXorgServer::PrivateXorgServer(const QString& size) {
    if (geteuid() != 0)
        return;
    m_server.setProgram(QStringLiteral(QV_XORG_DUMMY_SCRIPT));
    m_server.setArguments({m_folder.path(), size});
    m_server.setProcessChannelMode(QProcess::SeparateChannels);
    m_server.start();
    QElapsedTimer timer;
    timer.start();
    QByteArray output;
    while (!output.contains('\n') && timer.elapsed() < milliseconds(serverStartTimeout) && m_server.state() != QProcess::NotRunning) {
        m_server.waitForReadyRead(100);
        output += m_server.readAllStandardOutput();
    }
    m_displayName = QString::fromLatin1(output.trimmed());
    if (m_displayName.isEmpty())
        return;
    m_display = XOpenDisplay(m_displayName.toLatin1().constData());
}

PrivateXorgServer::~PrivateXorgServer() {
    if (m_display)
        XCloseDisplay(m_display);
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        if (!m_server.waitForFinished(5000))
            m_server.kill();
        m_server.waitForFinished(2000);
    }
}

QString PrivateXorgServer::failure() const {
    QFile log(m_folder.filePath(QStringLiteral("xorg.out")));
    if (geteuid() != 0)
        return QStringLiteral("Xorg with a config of our own needs root");
    return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QStringLiteral("no log");
}

namespace {

Window mapWindow(Display* display, const QRect& geometry, Cursor cursor) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = WhitePixel(display, DefaultScreen(display));
    attributes.cursor = cursor;
    const Window window = XCreateWindow(display, DefaultRootWindow(display), geometry.x(), geometry.y(),
                                        unsigned(geometry.width()), unsigned(geometry.height()), 0, CopyFromParent,
                                        InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel | CWCursor,
                                        &attributes);
    XMapRaised(display, window);
    XSync(display, False);
    return window;
}

} // namespace

XWindowId PrivateXorgServer::showWindow(const QRect& geometry, const char* cursorName) {
    return mapWindow(m_display, geometry, XcursorLibraryLoadCursor(m_display, cursorName));
}

XWindowId PrivateXorgServer::showWindow(const QRect& geometry, const QImage& cursorPicture, QPoint hotSpot) {
    const QImage picture = cursorPicture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    XcursorImage* image = XcursorImageCreate(picture.width(), picture.height());
    image->xhot = XcursorDim(hotSpot.x());
    image->yhot = XcursorDim(hotSpot.y());
    for (int y = 0; y < picture.height(); ++y)
        std::memcpy(image->pixels + y * picture.width(), picture.constScanLine(y), size_t(picture.width()) * 4);
    const Cursor cursor = XcursorImageLoadCursor(m_display, image);
    XcursorImageDestroy(image);
    return mapWindow(m_display, geometry, cursor);
}

XWindowId PrivateXorgServer::showWindowWithUnnamedThemeCursor(const QRect& geometry, const char* cursorName) {
    xcb_connection_t* connection = XGetXCBConnection(m_display);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    xcb_cursor_context_t* context = nullptr;
    xcb_cursor_context_new(connection, screen, &context);
    const xcb_cursor_t cursor = xcb_cursor_load_cursor(context, cursorName);
    xcb_cursor_context_free(context);
    return mapWindow(m_display, geometry, cursor);
}

void PrivateXorgServer::reparent(XWindowId window, XWindowId parent, QPoint position) {
    XReparentWindow(m_display, window, parent, position.x(), position.y());
    sync();
}

void PrivateXorgServer::focus(XWindowId window) {
    XSetInputFocus(m_display, window, RevertToParent, CurrentTime);
    sync();
}

void PrivateXorgServer::moveTo(QPoint position) {
    XTestFakeMotionEvent(m_display, DefaultScreen(m_display), position.x(), position.y(), CurrentTime);
    sync();
}

void PrivateXorgServer::button(unsigned int button, bool press) {
    XTestFakeButtonEvent(m_display, button, press, CurrentTime);
    sync();
}

void PrivateXorgServer::key(unsigned long keysym, bool press) {
    XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, keysym), press, CurrentTime);
    sync();
}

void PrivateXorgServer::type(unsigned long keysym) {
    key(keysym, true);
    key(keysym, false);
}

void PrivateXorgServer::sync() {
    XSync(m_display, False);
}

void PrivateXorgServer::setKeyRepeat(std::chrono::milliseconds delay, unsigned rate) {
    XkbSetAutoRepeatRate(m_display, XkbUseCoreKbd, unsigned(delay.count()), 1000 / rate);
    sync();
}

void PrivateXorgServer::setAutoRepeat(bool on) {
    if (on)
        XAutoRepeatOn(m_display);
    else
        XAutoRepeatOff(m_display);
    sync();
}

void PrivateXorgServer::setAutoRepeat(unsigned long keysym, bool on) {
    XKeyboardControl control{};
    control.key = XKeysymToKeycode(m_display, keysym);
    control.auto_repeat_mode = on ? AutoRepeatModeOn : AutoRepeatModeOff;
    XChangeKeyboardControl(m_display, KBKey | KBAutoRepeatMode, &control);
    sync();
}

void PrivateXorgServer::watchKeyPresses() {
    const Window window = mapWindow(m_display, QRect(0, 0, 1, 1), None);
    XSelectInput(m_display, window, KeyPressMask);
    focus(window);
}

std::vector<unsigned> PrivateXorgServer::keyPressesSeen() {
    sync();
    std::vector<unsigned> keyCodes;
    XEvent event;
    while (XCheckTypedEvent(m_display, KeyPress, &event))
        keyCodes.push_back(event.xkey.keycode);
    return keyCodes;
}

} // namespace qv::test
