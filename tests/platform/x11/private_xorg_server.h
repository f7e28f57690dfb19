#pragma once

#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <vector>

struct _XDisplay;

namespace qv::test {

// An X window id (Xlib stays out of this header: its macros break other headers).
using XWindowId = unsigned long;
// The focus "window" that sends the keys to the window under the pointer (PointerRoot).
inline constexpr XWindowId focusFollowsPointer = 1;

// An Xorg server with the dummy driver of the test's own (scripts/xorg-dummy), for what Xvfb
// cannot show: cursors created by name keep their names, as on a desktop. Also an X client of
// it that opens windows with cursors and drives pointer and keyboard through XTest, as a user
// would. Stopped when the object goes. Needs root; isRunning() is false otherwise.
class PrivateXorgServer {
public:
    explicit PrivateXorgServer(const QString& size = QStringLiteral("1280x800"));
    ~PrivateXorgServer();
    PrivateXorgServer(const PrivateXorgServer&) = delete;
    PrivateXorgServer& operator=(const PrivateXorgServer&) = delete;

    bool isRunning() const { return m_display != nullptr; }
    // ":N"
    const QString& displayName() const { return m_displayName; }
    // Why the server did not start (its log).
    QString failure() const;

    // Maps an override-redirect window showing the theme cursor of that name (created through
    // libXcursor, which names it as desktop toolkits do).
    XWindowId showWindow(const QRect& geometry, const char* cursorName);
    // Maps a window whose cursor is made from a picture of its own (no name).
    XWindowId showWindow(const QRect& geometry, const QImage& cursorPicture, QPoint hotSpot);
    // Same, with a cursor made through xcb-cursor, which leaves it without a name.
    XWindowId showWindowWithUnnamedThemeCursor(const QRect& geometry, const char* cursorName);

    // Puts a window into another at a place of it, as a window manager puts a window into its
    // frame.
    void reparent(XWindowId window, XWindowId parent, QPoint position);
    // Gives the keyboard focus to a window.
    void focus(XWindowId window);

    // XTest input, each followed by a sync.
    void moveTo(QPoint position);
    void button(unsigned int button, bool press);
    void key(unsigned long keysym, bool press);
    void type(unsigned long keysym); // press and release
    void sync();

    // How the server repeats a held key, as xset sets it: first after `delay`, then `rate` times
    // a second; for every key, or for one.
    void setKeyRepeat(std::chrono::milliseconds delay, unsigned rate);
    void setAutoRepeat(bool on);
    void setAutoRepeat(unsigned long keysym, bool on);
    // Maps a window that takes the keyboard focus and keeps the key presses the server sends it,
    // its repeats among them; keyPressesSeen() hands over the key codes of those sent so far.
    void watchKeyPresses();
    std::vector<unsigned> keyPressesSeen();

private:
    QTemporaryDir m_folder;
    QProcess m_server;
    QString m_displayName;
    _XDisplay* m_display = nullptr;
};

} // namespace qv::test
