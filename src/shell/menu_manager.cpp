#include "shell/menu_manager.h"

#include "base/isolated_text.h"
#include "base/logging.h"
#include "base/notification_center.h"
#include "base/settings_keys.h"
#include "platform/x11/x11_system_tray.h"
#include "project/localized_text.h"
#include "project/middle_elided_text.h"
#include "recording/permission_manager.h"
#include "shell/project_opener.h"
#include "shell/recent_files_manager.h"
#include "shell/update_controller.h"
#include "shell/window_manager.h"
#include "ui/common/plain_text.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QMessageBox>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QStyleHints>
#include <QSystemTrayIcon>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <utility>

namespace qv {

namespace {

// The widest a recent project's name is shown: a long name is shortened in its middle, so the
// submenu stays beside its parent instead of covering it.
constexpr int recentNameWidth = 260;

// The "bar" glyph in one colour, as the tray's template images are drawn: its shape, filled.
QIcon barIcon(const QColor& color) {
    const QIcon glyph(QStringLiteral(":/shell/bar.svg"));
    QIcon icon;
    for (const int size : {24, 48}) {
        QImage image = glyph.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), color);
        painter.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

// Dark on a light background, light on a dark one.
QColor contrastingWith(const QColor& background) {
    const double luminance = 0.2126 * background.redF() + 0.7152 * background.greenF() + 0.0722 * background.blueF();
    return luminance > 0.5 ? QColor(0x1f, 0x1f, 0x1f) : QColor(Qt::white);
}

// The recent projects' titles as listed: a name another listed project shares carries the
// folders its project lies in, from the nearest up, as many as tell it apart from each other of
// that name, as editors tell apart documents of one name. Long names and places are shortened in
// their middle.
QStringList recentFileTitles(const QList<RecentFile>& entries, const QFontMetrics& metrics) {
    const auto foldersOf = [](const RecentFile& entry) {
        return QFileInfo(entry.url.toLocalFile()).absolutePath().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    };
    const auto lastOf = [](const QStringList& folders, qsizetype count) { return folders.mid(folders.size() - count); };
    QStringList titles;
    for (const RecentFile& entry : entries) {
        const QString name = middleElidedText(entry.name, metrics, recentNameWidth);
        QList<QStringList> others;
        for (const RecentFile& other : entries)
            if (other.name == entry.name && other.url != entry.url)
                others << foldersOf(other);
        if (others.isEmpty()) {
            titles << name;
            continue;
        }
        const QStringList folders = foldersOf(entry);
        qsizetype count = 1;
        while (count < folders.size() && std::any_of(others.cbegin(), others.cend(), [&](const QStringList& other) {
                   return lastOf(other, count) == lastOf(folders, count);
               }))
            ++count;
        const QString place = folders.isEmpty() ? QStringLiteral("/")
                                                : QDir::toNativeSeparators(lastOf(folders, count).join(QLatin1Char('/')));
        // The menu may be drawn by the desktop's panel: its texts carry the marks every renderer knows.
        titles << localizedFormat("recent_file_with_folder",
                                  {embeddedText(name), embeddedText(middleElidedText(place, metrics, recentNameWidth))});
    }
    return titles;
}

bool isProjectName(const QString& location) {
    return QFileInfo(location).suffix().compare(QStringLiteral("qvrx"), Qt::CaseInsensitive) == 0;
}

// File ▸ Open's dialog. Projects are folders ending in ".qvrx", older ones a single file of that
// name; a file dialog opens folders rather than choosing them, so a project folder is chosen
// here when it is accepted or entered. The native dialogs cannot offer a folder as a file.
class ProjectFileDialog : public QFileDialog {
public:
    ProjectFileDialog(const QString& title, std::function<void(const QString&)> chosen)
        : QFileDialog(nullptr, title), m_chosen(std::move(chosen)) {
        setAttribute(Qt::WA_DeleteOnClose);
        setOption(QFileDialog::DontUseNativeDialog);
        setFileMode(QFileDialog::ExistingFile);
        setNameFilter(QStringLiteral("Quorvex (*.qvrx)"));
        setWindowFlag(Qt::WindowStaysOnTopHint);
        connect(this, &QFileDialog::fileSelected, this, [this](const QString& file) { m_chosen(file); });
        connect(this, &QFileDialog::directoryEntered, this, [this](const QString& folder) {
            if (isProjectName(folder))
                choose(folder);
        });
    }

    void accept() override {
        const QStringList files = selectedFiles();
        if (files.size() == 1 && QFileInfo(files.first()).isDir() && isProjectName(files.first()))
            choose(files.first());
        else
            QFileDialog::accept();
    }

private:
    void choose(const QString& folder) {
        QDialog::accept();
        m_chosen(folder);
    }

    std::function<void(const QString&)> m_chosen;
};

// The tables hold "quit" as shown; "about" and "settings" are also used alone (titles, page
// names), so the menus add the product name and the three full stops, in every language.
QString aboutText() {
    return localizedText("about") + QStringLiteral(" Quorvex");
}

QString settingsText() {
    return localizedText("settings") + QStringLiteral("...");
}

QString checkForUpdatesText() {
    return localizedText("check_for_updates") + QStringLiteral("...");
}

void showMainOrPermission() {
    const PermissionManager& permissions = PermissionManager::shared();
    if (permissions.screenRecordingGranted() && permissions.accessibilityGranted())
        WindowManager::shared().showMainWindow();
    else
        WindowManager::shared().showPermissionWindow();
}

} // namespace

MenuManager& MenuManager::shared() {
    static MenuManager* manager = new MenuManager;
    return *manager;
}

MenuManager::MenuManager(QObject* parent) : QObject(parent) {
    NotificationCenter::defaultCenter().addObserver(NotificationName::languageChanged, this,
                                                    [this](const Notification&) { languageDidChange(); });
    connect(&RecentFilesManager::shared(), &RecentFilesManager::recentFilesChanged, this,
            &MenuManager::updateRecentFilesMenu);
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
}

bool MenuManager::eventFilter(QObject* watched, QEvent* event) {
    if (watched == QCoreApplication::instance() && event->type() == QEvent::LanguageChange)
        languageDidChange();
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange && m_statusItem)
        updateStatusItemIcon();
    // Qt makes the icon's window anew for each tray that comes: follow the one shown.
    if (event->type() == QEvent::Show && m_statusItem && watched == statusItemWindow()) {
        m_tray->watchIcon(statusItemWindow()->winId());
        QTimer::singleShot(0, this, &MenuManager::updateStatusItemIcon);
    }
    if (event->type() == QEvent::Show && watched->isWidgetType() && WindowManager::isOurs(static_cast<QWidget*>(watched)))
        giveKeysTo(static_cast<QWidget*>(watched));
    // The menu takes the second press of a double click as a double click of its own.
    if (watched == m_statusMenu && m_statusItem &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        const QPointF position = static_cast<QMouseEvent*>(event)->globalPosition();
        m_reopenStatusMenu = !m_statusMenu->geometry().contains(position.toPoint()) &&
                             m_statusItem->geometry().contains(position.toPoint()) &&
                             m_statusMenuShown.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval();
    }
    return QObject::eventFilter(watched, event);
}

MenuManager::~MenuManager() {
    delete m_statusMenu;
    delete m_applicationMenu;
    delete m_fileMenu;
    delete m_statusItem;
}

void MenuManager::giveKeysTo(QWidget* window) const {
    QList<QKeySequence> given;
    for (QMenu* menu : {m_applicationMenu, m_fileMenu}) {
        if (!menu)
            continue;
        window->addActions(menu->actions());
        for (const QAction* item : menu->actions())
            if (!item->shortcut().isEmpty())
                given << item->shortcut();
    }
    // With a tray, Start Recording is only in the tray's menu, which the keyboard cannot open: its
    // keys work in every window of ours all the same (once: two items of one key would both fail).
    if (m_statusMenu)
        for (QAction* item : m_statusMenu->actions())
            if (!item->shortcut().isEmpty() && !given.contains(item->shortcut()))
                window->addAction(item);
}

QAction* MenuManager::addItem(QMenu* menu, const QString& text, const QKeySequence& keys, void (MenuManager::*slot)()) {
    QAction* action = menu->addAction(text);
    action->setShortcut(keys);
    connect(action, &QAction::triggered, this, slot);
    return action;
}

void MenuManager::setupStatusBarIcon() {
    m_menuItems.clear();
    if (!m_statusItem && QSystemTrayIcon::isSystemTrayAvailable()) {
        m_statusItem = new QSystemTrayIcon(this);
        m_tray = new X11SystemTray(this);
        connect(m_tray, &X11SystemTray::changed, this, &MenuManager::updateStatusItemIcon);
        updateStatusItemIcon();
        m_statusItem->setToolTip(QStringLiteral("Quorvex"));
        // Any click opens the menu, as the right button does (Qt opens it for that one itself):
        // the icon is the way back to the windows once they are all closed.
        connect(m_statusItem, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason != QSystemTrayIcon::Context)
                showStatusMenu();
        });
    }
    // Without a tray the menu below is shown nowhere: say why there is no icon. A desktop may
    // take its tray away after the icon was made.
    if (!m_statusItem)
        QV_LOG_ERROR("Failed to get button for newly created status item.");
    else if (!QSystemTrayIcon::isSystemTrayAvailable())
        QV_LOG_ERROR("Status item or its button is nil, cannot setup menu.");

    auto* menu = new QMenu;
    // The second press of a double click on the icon closes the menu the first one opened (the
    // press is not handed on to the icon): the double click opens it all the same. Only that
    // press reopens it, seen by the event filter: the buttons' state may be stale after a
    // release that went elsewhere, and Escape must close the menu for good.
    connect(menu, &QMenu::aboutToShow, this, [this] { m_statusMenuShown.start(); });
    connect(menu, &QMenu::aboutToHide, this, [this] {
        if (std::exchange(m_reopenStatusMenu, false))
            QTimer::singleShot(0, this, &MenuManager::showStatusMenu);
    });
    m_menuItems.insert(MenuItemIdentifier::startRecording,
                       addItem(menu, localizedText("start_recording"), QKeySequence(Qt::CTRL | Qt::Key_R),
                               &MenuManager::handleStartRecordingAction));
    menu->addSeparator();
    m_menuItems.insert(MenuItemIdentifier::openFile, addItem(menu, localizedText("open_file"),
                                                             QKeySequence(Qt::CTRL | Qt::Key_O),
                                                             &MenuManager::handleOpenFileAction));
    // The recent projects are one submenu, shown in the tray's menu and in the File menu.
    if (!m_mainMenuBuilt)
        setupMainMenu();
    menu->addMenu(m_recentFilesMenu);
    menu->addSeparator();
    m_menuItems.insert(MenuItemIdentifier::preferences,
                       addItem(menu, settingsText(), QKeySequence(Qt::CTRL | Qt::Key_Comma),
                               &MenuManager::handlePreferencesAction));
    m_menuItems.insert(MenuItemIdentifier::checkForUpdates,
                       addItem(menu, checkForUpdatesText(), {},
                               &MenuManager::handleCheckForUpdatesAction));
    menu->addSeparator();
    m_menuItems.insert(MenuItemIdentifier::about,
                       addItem(menu, aboutText(), {}, &MenuManager::handleAboutAction));
    menu->addSeparator();
    addItem(menu, localizedText("quit"), QKeySequence(Qt::CTRL | Qt::Key_Q), &MenuManager::quit);

    if (m_statusItem) {
        m_statusItem->setContextMenu(menu);
        m_statusItem->show();
    }
    delete m_statusMenu;
    m_statusMenu = menu;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (WindowManager::isShownWindow(window))
            giveKeysTo(window);
}

QWidget* MenuManager::statusItemWindow() const {
    if (!m_statusItem)
        return nullptr;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (qstrcmp(window->metaObject()->className(), "QSystemTrayIconSys") == 0)
            return window;
    return nullptr;
}

void MenuManager::updateStatusItemIcon() {
    QColor color = QGuiApplication::palette().color(QPalette::WindowText);
    if (const std::optional<QColor> foreground = m_tray->foreground()) {
        color = *foreground;
    } else if (QWidget* window = statusItemWindow()) {
        if (const std::optional<QColor> background = m_tray->backgroundBehind(window->winId()))
            color = contrastingWith(*background);
    }
    // Set only when it changes: a new icon repaints the window, which may expose it again.
    if (color == m_statusItemColor)
        return;
    m_statusItemColor = color;
    m_statusItem->setIcon(barIcon(color));
}

void MenuManager::setupMainMenu() {
    if (!m_applicationMenu) {
        m_applicationMenu = new QMenu;
        m_fileMenu = new QMenu;
        m_recentFilesMenu = new QMenu;
        // Each project's path is its item's tool tip; a menu shows none unless told to.
        m_recentFilesMenu->setToolTipsVisible(true);
        // A project moved away or on a drive taken out since the last build is not offered.
        connect(m_recentFilesMenu, &QMenu::aboutToShow, this, &MenuManager::updateRecentFilesMenu);
    }
    // The old items go for good, also from the windows that were given their keys (clearing
    // keeps an item another widget holds), and the windows shown get the new ones.
    for (QMenu* menu : {m_applicationMenu, m_fileMenu})
        for (QAction* item : menu->actions())
            if (item->parent() == menu)
                delete item;
    m_applicationMenu->clear();
    m_applicationMenu->setTitle(QStringLiteral("Quorvex"));
    // Without a tray the tray's own commands live here, so they stay reachable.
    const bool hasTray = QSystemTrayIcon::isSystemTrayAvailable();
    if (!hasTray) {
        addItem(m_applicationMenu, localizedText("start_recording"), QKeySequence(Qt::CTRL | Qt::Key_R),
                &MenuManager::handleStartRecordingAction);
        m_applicationMenu->addSeparator();
    }
    addItem(m_applicationMenu, aboutText(), {}, &MenuManager::handleAboutAction);
    m_applicationMenu->addSeparator();
    addItem(m_applicationMenu, settingsText(), QKeySequence(Qt::CTRL | Qt::Key_Comma),
            &MenuManager::handlePreferencesAction);
    if (!hasTray)
        addItem(m_applicationMenu, checkForUpdatesText(), {},
                &MenuManager::handleCheckForUpdatesAction);
    m_applicationMenu->addSeparator();
    addItem(m_applicationMenu, localizedText("quit"), QKeySequence(Qt::CTRL | Qt::Key_Q),
            &MenuManager::quit);

    m_fileMenu->clear();
    m_fileMenu->setTitle(localizedText("file"));
    addItem(m_fileMenu, localizedText("open_file"), QKeySequence(Qt::CTRL | Qt::Key_O), &MenuManager::handleOpenFileAction);
    m_fileMenu->addSeparator();
    m_recentFilesMenu->setTitle(localizedText("recent_files"));
    m_fileMenu->addMenu(m_recentFilesMenu);
    m_mainMenuBuilt = true;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (WindowManager::isShownWindow(window))
            giveKeysTo(window);
    QTimer::singleShot(0, this, &MenuManager::updateRecentFilesMenu);
}

void MenuManager::showStatusMenu() {
    if (!m_statusItem || !m_statusMenu || m_statusMenu->isVisible())
        return;
    // Beside the icon rather than under the pointer, so that a second press lands on the icon,
    // not on an entry of the menu.
    const QRect icon = m_statusItem->geometry();
    const QScreen* screen = icon.isValid() ? QGuiApplication::screenAt(icon.center()) : nullptr;
    if (!screen)
        m_statusMenu->popup(QCursor::pos());
    else if (icon.center().y() > screen->geometry().center().y())
        m_statusMenu->popup({icon.left(), icon.top() - m_statusMenu->sizeHint().height()});
    else
        m_statusMenu->popup(icon.bottomLeft() + QPoint(0, 1));
}

QMenuBar* MenuManager::makeMenuBar(QWidget* parent) {
    if (!m_mainMenuBuilt)
        setupMainMenu();
    auto* bar = new QMenuBar(parent);
    bar->addMenu(m_applicationMenu);
    bar->addMenu(m_fileMenu);
    return bar;
}

void MenuManager::updateRecentFilesMenu() {
    if (!m_recentFilesMenu) {
        QV_LOG_WARNING("Cannot find recent files menu to update");
        return;
    }
    m_recentFilesMenu->clear();
    QList<RecentFile> existing;
    for (const RecentFile& entry : RecentFilesManager::shared().recentFiles()) {
        if (entry.exists())
            existing << entry;
    }
    if (existing.isEmpty()) {
        m_recentFilesMenu->addAction(localizedText("no_recent_files"))->setEnabled(false);
        return;
    }
    existing = existing.mid(0, std::max(0, SettingsKeys::maxRecentFilesCount.read()));
    const QStringList titles = recentFileTitles(existing, QFontMetrics(m_recentFilesMenu->font()));
    for (int i = 0; i < existing.size(); ++i) {
        const QString location = existing[i].url.toLocalFile();
        // "&" would mark a shortcut letter and vanish from the name.
        QAction* item = m_recentFilesMenu->addAction(QString(titles[i]).replace(QLatin1Char('&'), QStringLiteral("&&")));
        item->setData(location);
        item->setToolTip(plainToolTip(location));
        if (i < 9)
            item->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key(Qt::Key_1 + i)));
        connect(item, &QAction::triggered, this, [this, location] { handleOpenRecentFile(location); });
    }
    m_recentFilesMenu->addSeparator();
    addItem(m_recentFilesMenu, localizedText("clear_menu"), {}, &MenuManager::handleClearRecentFilesAction);
}

void MenuManager::languageDidChange() {
    if (std::exchange(m_rebuildPending, true))
        return;
    QTimer::singleShot(0, this, [this] {
        m_rebuildPending = false;
        setupStatusBarIcon();
        if (m_mainMenuBuilt)
            setupMainMenu();
    });
}

void MenuManager::quit() {
    if (m_quitHandler)
        m_quitHandler();
    else
        QCoreApplication::quit();
}

void MenuManager::handleStartRecordingAction() {
    QTimer::singleShot(0, this, &showMainOrPermission);
}

void MenuManager::handlePreferencesAction() {
    QTimer::singleShot(0, this, [] { WindowManager::shared().showSettings(QStringLiteral("general")); });
}

void MenuManager::handleAboutAction() {
    QTimer::singleShot(0, this, [] { WindowManager::shared().showSettings(QStringLiteral("about")); });
}

void MenuManager::handleCheckForUpdatesAction() {
    UpdateController::shared().checkForUpdates();
}

void MenuManager::handleOpenFileAction() {
    auto* dialog = new ProjectFileDialog(localizedText("select_quorvex_file"), [](const QString& location) {
        if (!isProjectName(location)) {
            const Error notAProject{QStringLiteral("Project"), 1,
                                    QStringLiteral("%1 is not a Quorvex project folder (.qvrx)").arg(location)};
            QV_LOG_ERROR("Failed to open qvrx file: {}", notAProject.description().toStdString());
            showProjectOpenFailure(location, notAProject);
            return;
        }
        openProjectLocation(location, QStringLiteral("Failed to open qvrx file: "));
    });
    WindowManager::shared().showInFront(dialog);
}

void MenuManager::handleOpenRecentFile(const QString& location) {
    if (!QFileInfo::exists(location)) {
        // The name the entry was listed under; its folder may carry it only in part.
        const QList<RecentFile>& listed = RecentFilesManager::shared().recentFiles();
        const auto entry = std::find(listed.begin(), listed.end(), RecentFile{{}, QUrl::fromLocalFile(location), {}, {}});
        const QString name = entry != listed.end() ? entry->name : QFileInfo(location).completeBaseName();
        QV_LOG_ERROR("Recent file not accessible: {}", location.toStdString());
        // The entry stays: a project on a drive out of reach comes back with its drive.
        auto* alert = new QMessageBox(QMessageBox::Warning, localizedText("file_not_found_title"),
                                      localizedFormat("file_not_found_message", {name, QDir::toNativeSeparators(location)}),
                                      QMessageBox::NoButton);
        showPlainTexts(*alert);
        alert->addButton(localizedText("ok"), QMessageBox::AcceptRole);
        alert->setAttribute(Qt::WA_DeleteOnClose);
        WindowManager::shared().showInFront(alert);
        return;
    }
    openProjectLocation(location, QStringLiteral("Failed to open recent file %1: ").arg(QFileInfo(location).fileName()));
}

void MenuManager::handleClearRecentFilesAction() {
    QTimer::singleShot(0, this, [] { RecentFilesManager::shared().clear(); });
}

} // namespace qv
