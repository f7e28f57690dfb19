#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace qv {

// What the recording side needs of the application's window registry: finding the display
// under a window (never the one a recording records: the request names that), opening the
// editor, closing the recorder windows, and the recent files. The application shell implements
// it and installs it with setShared() at start-up; tests install their own. Only used on the
// main thread.
class WindowRegistry {
public:
    // Window identifiers.
    static inline const QString mainWindow = QStringLiteral("main");
    static inline const QString settingsWindow = QStringLiteral("settings");
    static inline const QString permissionWindow = QStringLiteral("permission");
    static inline const QString loginWindow = QStringLiteral("login");
    static inline const QString cameraPreview = QStringLiteral("cameraPreview");
    static inline const QString recordingControlBar = QStringLiteral("recordingControlBar");
    static inline const QString areaSelection = QStringLiteral("areaSelection");
    static inline const QString areaSelectorPanel = QStringLiteral("areaSelectorPanel");

    // The settings page of the recording settings.
    static inline const QString recordingSettingsPage = QStringLiteral("recording");

    virtual ~WindowRegistry() = default;

    // The installed registry; null before the shell installs one.
    static WindowRegistry* shared();
    static void setShared(WindowRegistry* registry);

    // The display (PlatformDisplay::id, which is QScreen::name()) the registered window stands
    // on; none when nothing is registered under the identifier or the window is on no screen.
    virtual std::optional<QString> displayIdOfWindow(const QString& identifier) const = 0;
    virtual bool hasWindow(const QString& identifier) const = 0;
    // Registered and shown.
    virtual bool isWindowVisible(const QString& identifier) const = 0;
    // X11 window ids of the windows a recording leaves out: the registered windows whose
    // identifier contains one of "cameraPreview", "main", "recordingControlBar", "areaSelection",
    // "areaSelectorPanel", and every shown top-level window of ours that is registered under no
    // identifier (lists, menus, tool tips, popovers, drag pictures, alerts).
    virtual QList<quint32> registeredWindowNumbers() const = 0;
    // Runs the observer whenever one of those windows is registered, shown, hidden or
    // unregistered, so a running capture keeps them out; an empty observer ends that.
    void setBlockedWindowsObserver(std::function<void()> observer) { m_blockedWindowsObserver = std::move(observer); }
    void blockedWindowsChanged() const {
        if (m_blockedWindowsObserver)
            m_blockedWindowsObserver();
    }

    // Opens (or brings forward) the editor of a project; no original file for a new recording.
    virtual void openProjectWindow(const QString& projectDirectory, const std::optional<QString>& originalFile) = 0;
    // Shows (or brings forward) the launcher.
    virtual void showMainWindow() = 0;
    // Shows the settings window, on the page when one is given.
    virtual void showSettings(const std::optional<QString>& page) = 0;
    // Closes a registered window; nothing when none is registered.
    virtual void closeWindow(const QString& identifier) = 0;
    virtual void closeCameraPreview() = 0;
    // Adds the project to the recent files and rebuilds the recent-files menu.
    virtual void addRecentFile(const QString& projectDirectory) = 0;

private:
    std::function<void()> m_blockedWindowsObserver;
};

} // namespace qv
