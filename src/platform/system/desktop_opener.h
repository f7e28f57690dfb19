#pragma once

#include <QString>

#include <functional>

class QObject;

namespace qv {

// Opens places and the sound settings through the user's desktop. Desktops offer different
// openers, so each request tries the usual ones in turn: the file manager's bus service where a
// file is to be shown selected, then xdg-open, gio, the desktop's own openers and file managers,
// then Qt's. Each is a program started with an argument list, never through a shell. One that
// exits successfully, or still runs after a moment (it is the window itself), has opened the
// place; one missing, failing or exiting with an error passes the request on. Main thread only.
class DesktopOpener {
public:
    // Called once, on the main thread, with whether something opened the request; not called
    // when `context` (if given) is gone by then.
    using Done = std::function<void(bool opened)>;

    // Shows the file or folder selected in its folder
    // (org.freedesktop.FileManager1.ShowItems); without that service, opens its folder.
    static void reveal(const QString& path, const QObject* context, Done done);
    // Opens the folder in the file manager.
    static void openFolder(const QString& folder, const QObject* context, Done done);
    // The desktop's sound settings, where the microphones are chosen and allowed.
    static void openSoundSettings(const QObject* context, Done done);
};

} // namespace qv
