#pragma once

#include "platform/camera/camera_device.h"
#include "platform/camera/camera_source.h"
#include "recording/window_registry.h"
#include "shell/window_stacking.h"

#include <QHash>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QTimer>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QScreen;
class QWidget;
class QWindow;

namespace qv {

class CameraManager;

// An editor window that normally asks before closing; the registry marks it before closing it
// on the application's behalf, and it then closes without asking.
class ForceClosable {
public:
    virtual ~ForceClosable() = default;
    virtual void markForceClosed() = 0;
};

// A window that may answer a close by asking the user first and then saving or discarding, so
// that the close ends later; the application's quit waits for that answer.
class AsksBeforeClosing {
public:
    virtual ~AsksBeforeClosing() = default;
    // A refused close is waiting for the user's answer or for the save or discard it started.
    virtual bool isCloseInQuestion() const = 0;
    // `ended` runs once, on the main thread, when that wait is over: true once the window has
    // closed, false when it stays open (the user cancelled, or the save or discard failed).
    virtual void whenCloseQuestionEnds(std::function<void(bool closed)> ended) = 0;
    // The name of the project whose running export keeps the window open: it is asked nothing until
    // the export has ended (saving or discarding would move or delete what the export reads). Empty
    // when no export runs.
    virtual QString exportKeepingOpen() const { return {}; }
    // `ended` runs once, on the main thread, when the export exportKeepingOpen() names has ended.
    // A window that never exports never calls it.
    virtual void whenExportEnds(std::function<void()>) {}
};

// Every top-level window of the application is opened, found and closed here under a string
// identifier, at most one window per identifier. Windows of the ui families are made by makers
// the application installs at start-up; without a maker a plain placeholder window stands in.
// Main thread only.
class WindowManager : public QObject, public WindowRegistry {
    Q_OBJECT

public:
    using LauncherMaker = std::function<QWidget*()>;
    using SettingsMaker = std::function<QWidget*(const std::optional<QString>& page)>;
    using LoginMaker = std::function<QWidget*()>;
    using PermissionMaker = std::function<QWidget*()>;
    // Makes the camera preview panel: a window that is a CameraPreview.
    using CameraPreviewMaker = std::function<QWidget*()>;
    using ProjectWindowMaker = std::function<QWidget*(const QString& projectDirectory,
                                                      const std::optional<QString>& originalFile,
                                                      const QString& displayName)>;

    // Identifiers of the windows that leave the registry by themselves when they close.
    static const QStringList autoUnregisterIdentifiers;
    // Identifiers of the registered windows kept out of screen recordings, with the windows
    // registered under them followed by "." and a name of their own ("recordingControlBar.alert.1").
    // Every top-level window of ours that is not registered is kept out too while it is shown
    // (lists, menus, tool tips, popovers, drag pictures, alerts); the tray's icon is the panel's.
    static const QStringList blockIdentifiers;
    // Identifiers of the windows that stand above the area selection while it is open (the
    // selection fills its display, and window managers lift it above other windows).
    static const QStringList aboveAreaSelectionIdentifiers;
    static bool isBlocked(const QString& identifier);

    static WindowManager& shared();
    explicit WindowManager(QObject* parent = nullptr);
    ~WindowManager() override;

    void setLauncherMaker(LauncherMaker maker) { m_launcherMaker = std::move(maker); }
    void setSettingsMaker(SettingsMaker maker) { m_settingsMaker = std::move(maker); }
    void setLoginMaker(LoginMaker maker) { m_loginMaker = std::move(maker); }
    void setPermissionMaker(PermissionMaker maker) { m_permissionMaker = std::move(maker); }
    void setCameraPreviewMaker(CameraPreviewMaker maker) { m_cameraPreviewMaker = std::move(maker); }
    void setProjectWindowMaker(ProjectWindowMaker maker) { m_projectWindowMaker = std::move(maker); }

    // Registers the window under the identifier, replacing an earlier entry under it. Windows
    // of the auto-unregister identifiers leave the registry when they close or are destroyed;
    // every window leaves it when it is destroyed.
    void registerWindow(QWidget* window, const QString& identifier);
    QWidget* window(const QString& identifier) const;
    QStringList identifiers() const;
    // The identifier the window is registered under; empty for none.
    QString identifierOf(const QWidget* window) const;

    bool isAboutToRecord() const { return m_isAboutToRecord; }
    void setAboutToRecord(bool aboutToRecord) { m_isAboutToRecord = aboutToRecord; }

    // Centres the window, the window manager's frame included, in the available area (the desktop's
    // work area) of the display (QScreen::name()), else of the primary screen.
    void center(QWidget* window, const std::optional<QString>& displayId);
    // Sizes a window we open to `size` where that fits the primary screen's available area with
    // the window manager's frame, smaller where it does not, and centres it there.
    void placeInWorkArea(QWidget* window, const QSize& size);
    // The display of the registered window; else of the active window, else of the first
    // top-level window; else the primary screen's.
    QString displayIdOfWindowOrMain(const QString& identifier) const;
    static QScreen* screenOfDisplay(const std::optional<QString>& displayId);

    void showLoginWindow();
    void showPermissionWindow();

    // Shows a window we open (an alert, a dialog, the settings or login window) in front of our
    // other windows, also when the window manager does not give it the keyboard: kept above other
    // applications' windows while one of ours is (it could not cover that one otherwise), standing
    // on the area selection while that is open, else on our highest window, raised and activated.
    // One modal alert of ours at a time: while another is on screen, this waits for it to close (a
    // sheet, a dialog or a note holds nothing back).
    void showInFront(QWidget* window);
    // Runs `show` for the window once no modal alert of ours but its own stands on screen: alerts
    // come one at a time and none covers a modal one, which would take no click from it. The modal
    // alert waited for comes to the front meanwhile, where the user can answer it.
    void showAfterModals(QWidget* window, std::function<void()> show);
    // Shows, raises and, when asked, activates a window of ours; our dialogs that must stand above
    // it stay there (see WindowStacking).
    void bringToFront(QWidget* window, bool activate);

    // The tray's icon: a top-level widget that the tray host holds, which no window manager frames.
    static bool isTrayIcon(const QWidget* window);
    // A window of ours that the window manager can bring forward: not the tray icon, nor a menu
    // or a tool tip.
    static bool isOurs(const QWidget* window);
    // One of them the user sees.
    static bool isShownWindow(const QWidget* window);
    // Makes the window, its window manager's frame included, no larger than the available area of
    // the screen it stands on, also below the smallest size it asks for; shrunk, it is moved to
    // stand whole inside that area. A window fitted so before gets back as much of the size it
    // asked for as the screen holds. Every window of ours is fitted so as it is shown, moved to
    // another display by center() or dragged there, but one that covers its whole screen on purpose.
    void fitOnScreen(QWidget* window);

    // The key of a project's editor window: its folder's canonical path (the cleaned absolute one
    // when it cannot be resolved), so one folder has one editor and a copy of a project, which
    // keeps the original's recording date, opens its own.
    static QString projectIdentifier(const QString& projectDirectory);

    // WindowRegistry
    std::optional<QString> displayIdOfWindow(const QString& identifier) const override;
    bool hasWindow(const QString& identifier) const override;
    bool isWindowVisible(const QString& identifier) const override;
    QList<quint32> registeredWindowNumbers() const override;
    void openProjectWindow(const QString& projectDirectory, const std::optional<QString>& originalFile) override;
    void showMainWindow() override;
    void showSettings(const std::optional<QString>& page) override;
    void closeWindow(const QString& identifier) override;
    void closeCameraPreview() override;
    void addRecentFile(const QString& projectDirectory) override;

    // The camera preview panel "cameraPreview": replaces an open one, opens on the display given,
    // else on the display it was last left on (when still connected), else on the primary one,
    // at the place remembered for that display. Without a maker there is no preview.
    void showCameraPreview(const CameraDevice& device, const std::optional<QString>& displayId);
    // Keeps the preview in step with the camera choice: closed when the manager asks, reopened
    // on the display the launcher stands on (without a launcher, as showCameraPreview() places
    // it without a display).
    void followCameraChoice(CameraManager& cameras);
    // Moves an open preview to the remembered place on the display, else 20 px inside the
    // bottom-left corner of its available area.
    void placeCameraPreview(const std::optional<QString>& displayId);
    std::optional<QPoint> savedCameraWindowPosition(const QString& displayId) const;
    // At least a 50 px strip of the panel stays inside the visible area both ways.
    static bool isPositionVisible(const QPoint& topLeft, const QRect& visibleArea);
    void saveCameraWindowPosition(QWidget* panel);
    // The number under which the settings remember a display: a stable hash of its name, never 0.
    static quint32 displayNumber(const QString& displayId);
    // How the preview opens a camera (V4L2 unless a test installs its own).
    using CameraSourceMaker = std::function<std::unique_ptr<CameraSource>(const CameraDevice&)>;
    void setCameraSourceMaker(CameraSourceMaker maker) { m_cameraSourceMaker = std::move(maker); }

    // What the windows' restart buttons do (the application's relaunch, which asks the editors,
    // closes the second-launch listener and then starts the new process). The handler runs
    // `dropped` when the application goes on running after all (the user kept an editor open).
    using RestartHandler = std::function<void(std::function<void()> dropped)>;
    void setRestartHandler(RestartHandler handler) { m_restartHandler = std::move(handler); }
    void relaunchApplication(std::function<void()> dropped = {});

    // Where addRecentFile() hands the projects (the recent-files list, installed at start-up).
    void setRecentFileHandler(std::function<void(const QString& projectDirectory)> handler) {
        m_recentFileHandler = std::move(handler);
    }

signals:
    void windowRegistered(const QString& identifier);
    void windowUnregistered(const QString& identifier);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void windowDestroyed(QObject* object);

private:
    // fitOnScreen() on the given screen.
    void fitTo(QWidget* window, const QScreen& screen);
    // Sees every top-level window of the application shown or hidden, however it was made.
    class TopLevelWatch : public QObject {
    public:
        explicit TopLevelWatch(WindowManager& registry) : m_registry(registry) {}

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override;

    private:
        WindowManager& m_registry;
    };

    // The registered window that the top-level window shows; null for one of no registered window.
    QWidget* registeredWindowOf(const QWindow* window) const;
    void unregister(const QString& identifier);
    void windowWillClose(QWidget* window);
    // Shows, raises and activates a registered window; true when one is registered.
    bool bringForward(const QString& identifier, bool activate = true);
    QWidget* makePlaceholder(const QString& identifier, const QString& titleKey);

    QHash<QString, QPointer<QWidget>> m_windows;
    QHash<QWidget*, QString> m_windowIdentifiers;
    QSet<QWidget*> m_closing;
    bool m_isAboutToRecord = false;

    LauncherMaker m_launcherMaker;
    SettingsMaker m_settingsMaker;
    LoginMaker m_loginMaker;
    PermissionMaker m_permissionMaker;
    CameraPreviewMaker m_cameraPreviewMaker;
    ProjectWindowMaker m_projectWindowMaker;
    std::function<void(const QString&)> m_recentFileHandler;
    CameraSourceMaker m_cameraSourceMaker;
    RestartHandler m_restartHandler;
    QTimer m_cameraWindowMoveTimer;
    WindowStacking m_stacking;
    TopLevelWatch m_topLevelWatch{*this};
};

} // namespace qv
