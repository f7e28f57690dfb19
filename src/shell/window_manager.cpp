#include "shell/window_manager.h"

#include "base/logging.h"
#include "base/notification_center.h"
#include "project/localized_text.h"
#include "project/project_manager.h"
#include "shell/menu_manager.h"
#include "shell/placeholder_window.h"
#include "shell/update_controller.h"
#include "shell/x11_window_hints.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLayout>
#include <QMenuBar>
#include <QPlatformSurfaceEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace qv {

const QStringList WindowManager::autoUnregisterIdentifiers = {
    cameraPreview, mainWindow, permissionWindow, recordingControlBar, areaSelection, areaSelectorPanel};

const QStringList WindowManager::blockIdentifiers = {cameraPreview, mainWindow, recordingControlBar, areaSelection,
                                                     areaSelectorPanel};

const QStringList WindowManager::aboveAreaSelectionIdentifiers = {areaSelectorPanel, recordingControlBar, cameraPreview};

namespace {

// The size and the least size a window asked for before it was fitted to a smaller screen.
constexpr const char* fittedFromSizeProperty = "qvFittedFromSize";
constexpr const char* fittedFromMinimumProperty = "qvFittedFromMinimum";

// Initial sizes of the windows the registry makes; a window that sized itself keeps its size.
QSize initialSize(const QWidget* window, const QSize& size) {
    return window->testAttribute(Qt::WA_Resized) ? window->size() : size;
}

// The frame the window manager puts around a window: asked for before the window is shown, so that
// it opens in place; an idle manager answers within milliseconds.
QMargins frameMarginsOf(QWidget* window) {
    return frameExtents(window, std::chrono::milliseconds(300)).value_or(QMargins());
}

} // namespace

WindowManager& WindowManager::shared() {
    static WindowManager* manager = new WindowManager;
    return *manager;
}

WindowManager::WindowManager(QObject* parent) : QObject(parent), m_stacking(*this) {
    // Menus, lists, tool tips and drag pictures are made deep inside widgets and Qt: they are
    // seen where every window comes and goes.
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(&m_topLevelWatch);
    m_cameraWindowMoveTimer.setSingleShot(true);
    m_cameraWindowMoveTimer.setInterval(500);
    connect(&m_cameraWindowMoveTimer, &QTimer::timeout, this, [this] {
        if (QWidget* panel = window(cameraPreview))
            saveCameraWindowPosition(panel);
    });
}

WindowManager::~WindowManager() {
    for (QWidget* window : m_windowIdentifiers.keys())
        window->removeEventFilter(this);
    if (WindowRegistry::shared() == this)
        WindowRegistry::setShared(nullptr);
}

void WindowManager::registerWindow(QWidget* window, const QString& identifier) {
    if (!window)
        return;
    if (QWidget* previous = m_windows.value(identifier); previous && previous != window) {
        m_windowIdentifiers.remove(previous);
        previous->removeEventFilter(this);
    }
    if (const QString previousIdentifier = m_windowIdentifiers.value(window);
        !previousIdentifier.isEmpty() && previousIdentifier != identifier)
        m_windows.remove(previousIdentifier);

    m_windows.insert(identifier, window);
    m_windowIdentifiers.insert(window, identifier);
    window->installEventFilter(this);
    connect(window, &QObject::destroyed, this, &WindowManager::windowDestroyed, Qt::UniqueConnection);
    m_stacking.registered(window, identifier);
    emit windowRegistered(identifier);
    if (isBlocked(identifier))
        blockedWindowsChanged();
}

void WindowManager::showAfterModals(QWidget* window, std::function<void()> show) {
    m_stacking.showAfterModals(window, std::move(show));
}

bool WindowManager::isTrayIcon(const QWidget* window) {
    return window->windowType() == Qt::Window && window->windowFlags().testFlag(Qt::BypassWindowManagerHint);
}

bool WindowManager::isOurs(const QWidget* window) {
    return window->isWindow() && !window->windowFlags().testFlag(Qt::BypassWindowManagerHint) &&
           window->windowType() != Qt::Popup && window->windowType() != Qt::ToolTip &&
           window->windowType() != Qt::Desktop;
}

bool WindowManager::isShownWindow(const QWidget* window) {
    return isOurs(window) && window->isVisible();
}

void WindowManager::showInFront(QWidget* window) {
    m_stacking.showInFront(window);
}

void WindowManager::bringToFront(QWidget* window, bool activate) {
    m_stacking.bringToFront(window, activate);
}

QWidget* WindowManager::window(const QString& identifier) const {
    return m_windows.value(identifier).data();
}

QStringList WindowManager::identifiers() const {
    return m_windows.keys();
}

QString WindowManager::identifierOf(const QWidget* window) const {
    return m_windowIdentifiers.value(const_cast<QWidget*>(window));
}

bool WindowManager::hasWindow(const QString& identifier) const {
    return window(identifier) != nullptr;
}

bool WindowManager::isWindowVisible(const QString& identifier) const {
    const QWidget* registered = window(identifier);
    return registered && registered->isVisible();
}

void WindowManager::unregister(const QString& identifier) {
    const QPointer<QWidget> registered = m_windows.take(identifier);
    if (!registered)
        return;
    m_windowIdentifiers.remove(registered);
    m_closing.remove(registered);
    registered->removeEventFilter(this);
    emit windowUnregistered(identifier);
    if (isBlocked(identifier))
        blockedWindowsChanged();
    // The registry's own placeholders are released with their entry; windows made elsewhere
    // belong to their makers, which may still hold them.
    if (registered->property("qvRegistryOwned").toBool())
        registered->deleteLater();
}

void WindowManager::windowDestroyed(QObject* object) {
    // Only the address is used: the widget part of the object is already gone.
    auto* window = static_cast<QWidget*>(object);
    const auto it = m_windowIdentifiers.find(window);
    if (it == m_windowIdentifiers.end())
        return;
    const QString identifier = it.value();
    m_windowIdentifiers.erase(it);
    m_closing.remove(window);
    if (m_windows.value(identifier).isNull()) {
        m_windows.remove(identifier);
        emit windowUnregistered(identifier);
        if (isBlocked(identifier))
            blockedWindowsChanged();
    }
}

bool WindowManager::eventFilter(QObject* watched, QEvent* event) {
    if (!watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    const QString identifier = m_windowIdentifiers.value(widget);
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && isBlocked(identifier))
        blockedWindowsChanged();
    // A drag of the camera preview saves its place once, half a second after the last move.
    if (event->type() == QEvent::Move && identifier == cameraPreview)
        m_cameraWindowMoveTimer.start();
    if (identifier.isEmpty() || !autoUnregisterIdentifiers.contains(identifier))
        return false;
    // An accepted close hides the window right after its close event; a close the window
    // refuses leaves it shown, and the pending mark lapses at the next turn of the loop.
    if (event->type() == QEvent::Close) {
        m_closing.insert(widget);
        QTimer::singleShot(0, this, [this, guarded = QPointer<QWidget>(widget)] {
            if (guarded)
                m_closing.remove(guarded);
        });
    } else if (event->type() == QEvent::Hide && !event->spontaneous() && m_closing.contains(widget)) {
        windowWillClose(widget);
    }
    return false;
}

void WindowManager::windowWillClose(QWidget* window) {
    const QString identifier = m_windowIdentifiers.value(window);
    m_closing.remove(window);
    if (identifier == mainWindow) {
        UpdateController::shared().closeNotificationWindow();
        if (!m_isAboutToRecord)
            closeCameraPreview();
    }
    if (!identifier.isEmpty() && m_windows.value(identifier) == window)
        unregister(identifier);
}

void WindowManager::closeWindow(const QString& identifier) {
    const QPointer<QWidget> registered = m_windows.value(identifier);
    if (!registered)
        return;
    if (!autoUnregisterIdentifiers.contains(identifier)) {
        if (auto* closable = dynamic_cast<ForceClosable*>(registered.data()))
            closable->markForceClosed();
        m_windows.remove(identifier);
        m_windowIdentifiers.remove(registered);
        registered->removeEventFilter(this);
        emit windowUnregistered(identifier);
        registered->close();
        if (registered && registered->property("qvRegistryOwned").toBool())
            registered->deleteLater();
        return;
    }
    // A window that was never shown gets no hide event; its accepted close still ends it.
    if (registered->close() && registered)
        windowWillClose(registered);
}

void WindowManager::addRecentFile(const QString& projectDirectory) {
    if (m_recentFileHandler)
        m_recentFileHandler(projectDirectory);
}

bool WindowManager::bringForward(const QString& identifier, bool activate) {
    QWidget* registered = window(identifier);
    if (!registered)
        return false;
    m_stacking.bringToFront(registered, activate);
    return true;
}

QWidget* WindowManager::makePlaceholder(const QString& identifier, const QString& title) {
    auto* placeholder = new PlaceholderWindow(identifier, title);
    placeholder->setProperty("qvRegistryOwned", true);
    placeholder->layout()->setMenuBar(MenuManager::shared().makeMenuBar(placeholder));
    return placeholder;
}

QScreen* WindowManager::screenOfDisplay(const std::optional<QString>& displayId) {
    if (displayId) {
        for (QScreen* screen : QGuiApplication::screens()) {
            if (screen->name() == *displayId)
                return screen;
        }
    }
    return QGuiApplication::primaryScreen();
}

void WindowManager::center(QWidget* window, const std::optional<QString>& displayId) {
    QScreen* screen = screenOfDisplay(displayId);
    if (!window || !screen)
        return;
    // Sized for that display first, as a window opened there is.
    fitTo(window, *screen);
    const QRect visible = screen->availableGeometry();
    const QMargins frame = frameMarginsOf(window);
    const QSize framed = window->size().grownBy(frame);
    // A frame larger than the area keeps its title bar inside it.
    const QPoint corner(std::max(visible.x(), visible.x() + (visible.width() - framed.width()) / 2),
                        std::max(visible.y(), visible.y() + (visible.height() - framed.height()) / 2));
    // Placed by its inside: a move of a window not yet framed would place the inside too.
    window->setGeometry(QRect(corner + QPoint(frame.left(), frame.top()), window->size()));
}

void WindowManager::placeInWorkArea(QWidget* window, const QSize& size) {
    const QScreen* screen = screenOfDisplay(std::nullopt);
    if (!window || !screen)
        return;
    window->resize(size.boundedTo(screen->availableGeometry().size().shrunkBy(frameMarginsOf(window))));
    // Also below the smallest size it asks for, where the screen is smaller still.
    fitOnScreen(window);
    center(window, std::nullopt);
}

void WindowManager::fitOnScreen(QWidget* window) {
    if (!window)
        return;
    const QScreen* screen = QGuiApplication::screenAt(window->geometry().center());
    if (!screen)
        screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (screen)
        fitTo(window, *screen);
}

void WindowManager::fitTo(QWidget* window, const QScreen& screen) {
    if (!isOurs(window))
        return;
    // The area selection covers its display on purpose, panels included; a maximised window is
    // sized by its manager.
    if (window->isFullScreen() || window->isMaximized() || window->geometry() == screen.geometry())
        return;
    const QRect area = screen.availableGeometry();
    const auto fits = [](const QSize& size, const QSize& room) {
        return size.width() <= room.width() && size.height() <= room.height();
    };
    // What the window asked for before it was first fitted to a smaller screen: on a larger one
    // it gets that back.
    const QVariant fittedFromSize = window->property(fittedFromSizeProperty);
    const bool fitted = fittedFromSize.isValid();
    // The frame is asked for only when the window may not fit: each ask is a round trip.
    if (!fitted && fits(window->size(), area.size() * 9 / 10) && fits(window->minimumSize(), area.size() * 9 / 10))
        return;
    const QMargins frame = frameMarginsOf(window);
    const QSize room = area.size().shrunkBy(frame);
    if (!fitted && fits(window->size(), room) && fits(window->minimumSize(), room))
        return;
    const QSize wanted = fitted ? fittedFromSize.toSize() : window->size();
    const QSize wantedMinimum = fitted ? window->property(fittedFromMinimumProperty).toSize() : window->minimumSize();
    // A side of a fixed length (the launcher's width, widened by its scroll bar) keeps its length
    // where it fits.
    const bool fixedSize = window->minimumSize() == window->maximumSize();
    const auto keepFixed = [&](QSize size) {
        if (fixedSize)
            return size;
        if (window->minimumWidth() == window->maximumWidth() && window->width() <= room.width())
            size.setWidth(window->width());
        if (window->minimumHeight() == window->maximumHeight() && window->height() <= room.height())
            size.setHeight(window->height());
        return size;
    };
    const QSize size = keepFixed(wanted.boundedTo(room));
    const QSize minimum = keepFixed(wantedMinimum.boundedTo(room));
    if (fitted && size == window->size() && minimum == window->minimumSize())
        return;
    QV_LOG_INFO("A window of {}x{} is fitted to a screen of {}x{}", window->width(), window->height(), area.width(),
                area.height());
    if (size == wanted && minimum == wantedMinimum) {
        window->setProperty(fittedFromSizeProperty, QVariant());
        window->setProperty(fittedFromMinimumProperty, QVariant());
    } else if (!fitted) {
        window->setProperty(fittedFromSizeProperty, wanted);
        window->setProperty(fittedFromMinimumProperty, wantedMinimum);
    }
    // A window of a fixed size stays fixed: the manager frames it without the grips of one the
    // user can resize, as it was measured.
    if (fixedSize)
        window->setFixedSize(size);
    else
        window->setMinimumSize(minimum);
    // Placed by its inside, as center() places it.
    const QRect inside = area.marginsRemoved(frame);
    const QPoint corner(std::clamp(window->geometry().x(), inside.left(), inside.right() + 1 - size.width()),
                        std::clamp(window->geometry().y(), inside.top(), inside.bottom() + 1 - size.height()));
    window->setGeometry(QRect(corner, size));
}

std::optional<QString> WindowManager::displayIdOfWindow(const QString& identifier) const {
    const QWidget* registered = window(identifier);
    if (!registered || !registered->screen())
        return std::nullopt;
    return registered->screen()->name();
}

QString WindowManager::displayIdOfWindowOrMain(const QString& identifier) const {
    if (!identifier.isEmpty()) {
        if (const std::optional<QString> display = displayIdOfWindow(identifier))
            return *display;
    }
    const QWidget* candidate = QApplication::activeWindow();
    if (!candidate) {
        for (const QWidget* topLevel : QApplication::topLevelWidgets()) {
            if (topLevel->isWindow() && topLevel->isVisible()) {
                candidate = topLevel;
                break;
            }
        }
    }
    if (candidate && candidate->screen())
        return candidate->screen()->name();
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->name() : QString();
}

bool WindowManager::isBlocked(const QString& identifier) {
    // Not a substring: an editor's key is its folder, whose path may hold "main" anywhere.
    return std::any_of(blockIdentifiers.cbegin(), blockIdentifiers.cend(), [&](const QString& block) {
        return identifier == block || identifier.startsWith(block + QLatin1Char('.'));
    });
}

QList<quint32> WindowManager::registeredWindowNumbers() const {
    QList<quint32> numbers;
    QSet<const QWindow*> recorded;
    for (auto it = m_windows.cbegin(); it != m_windows.cend(); ++it) {
        if (!it.value())
            continue;
        if (isBlocked(it.key()))
            numbers.append(quint32(it.value()->winId()));
        else if (const QWindow* handle = it.value()->windowHandle())
            recorded.insert(handle);
    }
    // The others only while shown: a capture resolves each window it is given, and a menu or a
    // list gets its X window as it is first shown.
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (!window->isVisible() || !window->handle() || recorded.contains(window))
            continue;
        // The tray host holds the tray's icon: leaving it out would leave out the panel.
        if (const QWidget* widget = QWidget::find(window->winId()); widget && isTrayIcon(widget))
            continue;
        if (const auto number = quint32(window->winId()); !numbers.contains(number))
            numbers.append(number);
    }
    return numbers;
}

QWidget* WindowManager::registeredWindowOf(const QWindow* window) const {
    for (const QPointer<QWidget>& registered : m_windows)
        if (registered && registered->windowHandle() == window)
            return registered;
    return nullptr;
}

bool WindowManager::TopLevelWatch::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type != QEvent::Show && type != QEvent::Hide && type != QEvent::PlatformSurface) || !watched->isWindowType())
        return false;
    auto* window = static_cast<QWindow*>(watched);
    // A registered window is followed by its widget (eventFilter()); one that is not kept out
    // changes nothing.
    if (!window->isTopLevel() || m_registry.registeredWindowOf(window))
        return false;
    if (type == QEvent::PlatformSurface) {
        // A shown window given a new X window (on a change of its screen or format).
        if (static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() == QPlatformSurfaceEvent::SurfaceCreated &&
            window->isVisible())
            m_registry.blockedWindowsChanged();
        return false;
    }
    m_registry.blockedWindowsChanged();
    // Told before it maps; as it maps, Qt may give it another X window without a word (a tool
    // tip, a popover, a drag picture: their level changes then).
    if (type == QEvent::Show && window->handle()) {
        QMetaObject::invokeMethod(
            this,
            [this, shown = QPointer<QWindow>(window), number = window->winId()] {
                if (shown && shown->isVisible() && shown->handle() && shown->winId() != number)
                    m_registry.blockedWindowsChanged();
            },
            Qt::QueuedConnection);
    }
    return false;
}

QString WindowManager::projectIdentifier(const QString& projectDirectory) {
    const QString canonical = QFileInfo(projectDirectory).canonicalFilePath();
    return canonical.isEmpty() ? ProjectManager::cacheKey(projectDirectory) : canonical;
}

void WindowManager::openProjectWindow(const QString& projectDirectory, const std::optional<QString>& originalFile) {
    const QString identifier = projectIdentifier(projectDirectory);
    if (bringForward(identifier)) {
        m_stacking.editorShown(identifier);
        return;
    }

    const QString displayName = ProjectManager::resolveDisplayProjectName(projectDirectory, originalFile);
    QWidget* editor = m_projectWindowMaker ? m_projectWindowMaker(projectDirectory, originalFile, displayName)
                                           : makePlaceholder(identifier, packageDisplayName(displayName));
    editor->setWindowTitle(packageDisplayName(displayName));
    registerWindow(editor, identifier);
    placeInWorkArea(editor, {1200, 800});
    m_stacking.bringToFront(editor, true);
    m_stacking.editorShown(identifier);
    QV_LOG_INFO("Opened the editor of {}", projectDirectory.toStdString());

    if (!originalFile) {
        // Posted on a later turn so the launcher sees the editor already registered.
        QMetaObject::invokeMethod(
            this, [] { NotificationCenter::defaultCenter().post(NotificationName::videoEditWindowOpened); },
            Qt::QueuedConnection);
    }
}

void WindowManager::showMainWindow() {
    if (bringForward(mainWindow))
        return;
    QWidget* launcher = m_launcherMaker ? m_launcherMaker() : makePlaceholder(mainWindow, QStringLiteral("Quorvex"));
    launcher->setWindowTitle(QStringLiteral("Quorvex"));
    launcher->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    launcher->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    placeInWorkArea(launcher, initialSize(launcher, {340, 650}));
    registerWindow(launcher, mainWindow);
    // In front, but the keyboard stays where the user left it (a later request activates it).
    launcher->setAttribute(Qt::WA_ShowWithoutActivating);
    m_stacking.bringToFront(launcher, false);
    setOnAllWorkspaces(launcher);
}

void WindowManager::showSettings(const std::optional<QString>& page) {
    if (QWidget* settings = window(settingsWindow)) {
        showInFront(settings); // also out of the taskbar when it was minimised
        if (page)
            NotificationCenter::defaultCenter().post(NotificationName::switchToSettingsPage, *page);
        return;
    }
    QWidget* settings = m_settingsMaker ? m_settingsMaker(page)
                                        : makePlaceholder(settingsWindow, localizedText("settings"));
    // Made for the registry: closing it through the registry releases it and its view models.
    settings->setProperty("qvRegistryOwned", true);
    placeInWorkArea(settings, initialSize(settings, {900, 650}));
    registerWindow(settings, settingsWindow);
    // Floats with the launcher so it does not open behind it.
    showInFront(settings);
}

void WindowManager::showPermissionWindow() {
    if (bringForward(permissionWindow))
        return;
    QWidget* permission = m_permissionMaker ? m_permissionMaker()
                                            : makePlaceholder(permissionWindow, localizedText("permission_settings"));
    permission->setProperty("qvRegistryOwned", true);
    permission->setWindowTitle(localizedText("permission_settings"));
    permission->setWindowFlags((permission->windowFlags() & ~Qt::WindowMinMaxButtonsHint) | Qt::Window |
                               Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    placeInWorkArea(permission, initialSize(permission, {400, 300}));
    m_stacking.bringToFront(permission, true);
    registerWindow(permission, permissionWindow);
}

void WindowManager::relaunchApplication(std::function<void()> dropped) {
    if (m_restartHandler) {
        m_restartHandler(std::move(dropped));
        return;
    }
    QV_LOG_WARNING("No relaunch is installed; the application keeps running");
    if (dropped)
        dropped();
}

void WindowManager::showLoginWindow() {
    if (QWidget* login = window(loginWindow)) {
        showInFront(login);
        return;
    }
    QWidget* login = m_loginMaker ? m_loginMaker() : makePlaceholder(loginWindow, localizedText("登录"));
    login->setProperty("qvRegistryOwned", true);
    placeInWorkArea(login, initialSize(login, {300, 500}));
    registerWindow(login, loginWindow);
    // Opened from the settings or the launcher, which float: in front of them.
    showInFront(login);
}

} // namespace qv
