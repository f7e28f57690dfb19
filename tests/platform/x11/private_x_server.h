#pragma once

#include <QColor>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <xcb/xcb.h>

#include <sys/types.h>

namespace qv::test {

// An Xvfb of the test's own, so tests can paint its screen and change its monitors without
// disturbing other tests; stopped when the object goes. Also a client of it for painting.
class PrivateXServer {
public:
    explicit PrivateXServer(QSize size = QSize(1280, 800), const QStringList& extraArguments = {});
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    bool isRunning() const { return m_connection != nullptr; }
    // ":N"
    const QString& displayName() const { return m_displayName; }
    // The server's process.
    pid_t pid() const { return m_pid; }

    // Paints the root window (the desktop background) in one colour.
    void fillRoot(QColor colour);
    // Maps an override-redirect window of one colour; returns its id. Unmapped when `map` is
    // false, for mapWindow() later.
    xcb_window_t showWindow(const QRect& geometry, QColor colour, bool map = true);
    void mapWindow(xcb_window_t window);
    // Fills a rectangle of a window (window coordinates).
    void fillWindow(xcb_window_t window, const QRect& rect, QColor colour);
    // A wallpaper as desktops set one: the root's background pixmap, published in
    // _XROOTPMAP_ID; its left half in one colour, its right half in the other.
    void setWallpaper(QColor left, QColor right);
    // Sets _NET_WM_WINDOW_TYPE, e.g. to "_NET_WM_WINDOW_TYPE_DESKTOP".
    void setWindowType(xcb_window_t window, const char* type);
    void destroyWindow(xcb_window_t window);
    // Sets the X resource database (RESOURCE_MANAGER of the root window), e.g. "Xft.dpi:\t192\n".
    void setResources(const QByteArray& resources);
    // Adds a RandR monitor without outputs, as a second display.
    void addMonitor(const QString& name, const QRect& geometry);
    // Turns the screen's output off and gives the X screen a new size, as a change of the
    // display layout does.
    void resizeScreen(QSize size);
    // Waits until the server has handled every request sent so far.
    void sync();

private:
    uint32_t pixel(QColor colour) const;
    xcb_atom_t atom(const char* name);

    pid_t m_pid = -1;
    QString m_displayName;
    xcb_connection_t* m_connection = nullptr;
    xcb_screen_t* m_screen = nullptr;
};

// The BGRX pixel of a colour as screen frames hold it.
inline bool pixelHasColour(const uchar* pixel, QColor colour) {
    return pixel[0] == colour.blue() && pixel[1] == colour.green() && pixel[2] == colour.red();
}

} // namespace qv::test
