#pragma once

#include "support/test_support.h"

#include <QImage>
#include <QList>
#include <QProcess>
#include <QRect>
#include <QString>

#include <chrono>
#include <optional>

namespace qv::test {

// The real `quorvex` executable started as a user starts it, with the test process's private
// settings, data and Videos folders, and its top-level windows as the X server knows them.
class AppSession {
public:
    AppSession();
    ~AppSession();
    AppSession(const AppSession&) = delete;
    AppSession& operator=(const AppSession&) = delete;

    bool start(const QStringList& arguments = {});
    QProcess& process() { return m_process; }
    // Whether the application has ended within the timeout. An event loop run since (a wait for a
    // window) may have seen it end already, where QProcess::waitForFinished answers false.
    bool waitForExit(std::chrono::milliseconds timeout);

    // The frame of the visible top-level window whose title matches the regular expression;
    // none when no such window is shown.
    static std::optional<QRect> windowGeometry(const QString& titlePattern);
    // Every visible top-level window whose title matches, oldest first.
    static QList<QRect> windowGeometries(const QString& titlePattern);
    static int windowCount(const QString& titlePattern);
    // How long a window of the application may take to come or go by default.
    static constexpr std::chrono::seconds windowTimeout = applicationStartTimeout;
    static std::optional<QRect> waitForWindow(const QString& titlePattern, std::chrono::milliseconds timeout = windowTimeout);
    static bool waitUntilGone(const QString& titlePattern, std::chrono::milliseconds timeout = windowTimeout);

    // Gives the keyboard focus to the newest visible window whose title matches, as a window
    // manager does for a window that appears (the test display mostly has none).
    static bool focusNewestWindow(const QString& titlePattern);

    // A visible top-level window: its X id, its frame in root coordinates and its title.
    struct ShownWindow {
        unsigned long id = 0;
        QRect frame;
        QString title;
    };
    // The visible top-level windows from the bottom of the display's stacking order to the top:
    // the window manager's (_NET_CLIENT_LIST_STACKING) when one manages the display, else the root
    // window's children.
    static QList<ShownWindow> stackedWindows();
    // Whether a window manager manages the display (_NET_SUPPORTING_WM_CHECK).
    static bool isWindowManaged();
    // Asks the window manager to close the newest visible window whose title matches, as its
    // close button does (_NET_CLOSE_WINDOW).
    static bool closeWindow(const QString& titlePattern);

    // The whole display as the X server holds it (null when it cannot be read).
    static QImage grabDisplay();
    // A PNG of the whole display in the build's screenshots folder.
    static void saveDisplayScreenshot(const QString& name);

private:
    static QStringList windowIds(const QString& titlePattern);
    static std::optional<QRect> geometryOf(const QString& windowId);
    QProcess m_process;
};

} // namespace qv::test
