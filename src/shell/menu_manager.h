#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>

#include <functional>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace qv {

class X11SystemTray;

// The application's menus: the tray icon with its menu (where the desktop has a tray) and the
// application and File menus with the recent projects, which the launcher and the editors show in
// their menu bar (makeMenuBar) whether or not there is a tray; the tray's menu carries the recent
// projects too. Without a tray the application menu also carries the tray's commands, so they
// stay reachable. Rebuilt when the language changes (the application's LanguageChange, as
// widgets retranslate, or the "LanguageChanged" notification). Their keys (quit, settings, open,
// the recent projects) work in every window of ours, the notes and dialogs included, menu bar or
// not. Main thread only.
class MenuManager : public QObject {
    Q_OBJECT

public:
    enum class MenuItemIdentifier { about, openFile, checkForUpdates, preferences, quit, startRecording };

    static MenuManager& shared();
    explicit MenuManager(QObject* parent = nullptr);
    ~MenuManager() override;

    bool isInitialized() const { return m_isInitialized; }
    void setInitialized() { m_isInitialized = true; }

    // Builds the application and File menus.
    void setupMainMenu();
    // Makes the tray icon once (where a tray exists) and (re)builds its menu.
    void setupStatusBarIcon();
    // A menu bar holding the application and File menus, for a window to show.
    QMenuBar* makeMenuBar(QWidget* parent);
    void updateRecentFilesMenu();

    // What the quit items do: the application's ordinary termination (installed at start-up).
    void setQuitHandler(std::function<void()> handler) { m_quitHandler = std::move(handler); }

    // Seen by tests and by the windows.
    QAction* statusMenuItem(MenuItemIdentifier identifier) const { return m_menuItems.value(identifier); }
    QMenu* statusMenu() const { return m_statusMenu; }
    QMenu* applicationMenu() const { return m_applicationMenu; }
    QMenu* fileMenu() const { return m_fileMenu; }
    QMenu* recentFilesMenu() const { return m_recentFilesMenu; }
    QSystemTrayIcon* statusItem() const { return m_statusItem; }
    // The window of the tray icon that an X11 system tray embeds; none on a tray reached over
    // D-Bus, or before the icon is shown.
    QWidget* statusItemWindow() const;

    // Menu actions.
    void handleStartRecordingAction();
    void handleOpenFileAction();
    void handlePreferencesAction();
    void handleAboutAction();
    void handleCheckForUpdatesAction();
    void handleOpenRecentFile(const QString& location);
    void handleClearRecentFilesAction();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void languageDidChange();
    // Draws the glyph in the tray's foreground: the colour its manager gives, else the one that
    // stands out from its background, else the palette's text colour.
    void updateStatusItemIcon();
    // The tray icon's menu, opened by a click on the icon.
    void showStatusMenu();
    void quit();
    // Gives the window the application and File menus' keys, which Qt takes only in a window
    // that holds their items.
    void giveKeysTo(QWidget* window) const;
    QAction* addItem(QMenu* menu, const QString& text, const QKeySequence& keys, void (MenuManager::*slot)());

    bool m_isInitialized = false;
    bool m_mainMenuBuilt = false;
    bool m_rebuildPending = false;  // one rebuild for a change announced both ways
    QPointer<QSystemTrayIcon> m_statusItem;
    X11SystemTray* m_tray = nullptr;
    QColor m_statusItemColor;  // the glyph's colour now
    QMenu* m_statusMenu = nullptr;
    QMenu* m_applicationMenu = nullptr;
    QMenu* m_fileMenu = nullptr;
    QMenu* m_recentFilesMenu = nullptr;
    QHash<MenuItemIdentifier, QAction*> m_menuItems;
    QElapsedTimer m_statusMenuShown;
    bool m_reopenStatusMenu = false;  // closed by the second press of a double click on the icon
    std::function<void()> m_quitHandler;
};

} // namespace qv
