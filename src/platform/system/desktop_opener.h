#pragma once

#include <QString>

#include <functional>

class QObject;
class QUrl;

namespace qv {

// Opens places, web pages and the sound settings through the user's desktop. Desktops offer
// different openers, so each request tries the usual ones in turn: the file manager's bus service
// where a file is to be shown selected, then xdg-open, gio, the desktop's own openers and file
// managers, then Qt's. Each is a program started with an argument list, never through a shell. One
// that exits successfully, or still runs after a moment (it is the window itself), has opened the
// place; one missing, failing or exiting with an error passes the request on. A place that is not
// on disk is told as such without asking any opener: some would open a window that only says so.
// Main thread only.
class DesktopOpener {
public:
    enum class Outcome {
        opened,
        // The folder to open, or the one holding the file to show, does not exist.
        placeMissing,
        // No program on this desktop opened it.
        nothingOpened,
    };
    // Called once, on the main thread, with how the request ended; not called when `context`
    // (if given) is gone by then.
    using Done = std::function<void(Outcome outcome)>;

    // Shows the file or folder selected in its folder
    // (org.freedesktop.FileManager1.ShowItems); without that service, opens its folder.
    static void reveal(const QString& path, const QObject* context, Done done);
    // Opens the folder in the file manager.
    static void openFolder(const QString& folder, const QObject* context, Done done);
    // The web page in the user's browser. Qt's own opener is not tried: it starts the same
    // programs without learning whether they opened the page.
    static void openAddress(const QUrl& address, const QObject* context, Done done);
    // The desktop's sound settings, where the microphones are chosen and allowed.
    static void openSoundSettings(const QObject* context, Done done);
};

} // namespace qv
