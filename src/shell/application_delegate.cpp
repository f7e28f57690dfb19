#include "shell/application_delegate.h"

#include "base/logging.h"
#include "base/settings_keys.h"
#include "project/localized_text.h"
#include "recording/permission_manager.h"
#include "recording/record_engine.h"
#include "recording/sc_context.h"
#include "shell/global_shortcuts.h"
#include "shell/menu_manager.h"
#include "shell/project_opener.h"
#include "shell/single_instance.h"
#include "shell/time_updater.h"
#include "shell/window_manager.h"
#include "ui/common/plain_text.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QStyle>
#include <QStyleFactory>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

namespace qv {

RecordingControls RecordingControls::engine() {
    return RecordingControls{
        [] { return SCContext::stream() != nullptr; },
        [] {
            if (InputTracking* tracker = RecordEngine::shared().mouseTracker())
                tracker->triggerSyntheticMouseEvent();
        },
        [] { RecordEngine::shared().stopRecording(); },
        [] { RecordEngine::shared().cancelRecording(); },
        [] { RecordEngine::shared().togglePause(); },
    };
}

ApplicationDelegate::ApplicationDelegate(PermissionManager& permissions, QObject* parent)
    : QObject(parent), m_permissions(permissions) {}

void ApplicationDelegate::applicationWillFinishLaunching() {
    GlobalShortcuts& shortcuts = GlobalShortcuts::shared();
    connect(&shortcuts, &GlobalShortcuts::activated, this, &ApplicationDelegate::handleGlobalShortcut,
            Qt::UniqueConnection);
    for (const Error& failure : shortcuts.grabStoredShortcuts())
        QV_LOG_WARNING("A global shortcut is unavailable: {}", failure.message.toStdString());
}

void ApplicationDelegate::applicationDidFinishLaunching() {
    TimeUpdater::shared().start();
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance()))
        applyLightAppearance(*application);
    UserDefaults::registerLaunchDefaults();

    MenuManager& menus = MenuManager::shared();
    // The menus outlive a delegate: a quit chosen after it has gone reaches no stale object.
    menus.setQuitHandler([delegate = QPointer(this)] {
        if (delegate)
            delegate->requestQuit();
    });
    if (!menus.isInitialized()) {
        menus.setupMainMenu();
        menus.setupStatusBarIcon();
        menus.setInitialized();
    }
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(application, &QGuiApplication::lastWindowClosed, this, &ApplicationDelegate::lastWindowDidClose,
                Qt::UniqueConnection);

    if (!m_isOpenedFromFile)
        QTimer::singleShot(0, this, &ApplicationDelegate::showMainOrPermissionWindow);
    m_isOpenedFromFile = false;
}

void ApplicationDelegate::openFile(const QString& path) {
    m_isOpenedFromFile = true;
    const QString location = QFileInfo(path).absoluteFilePath();
    QTimer::singleShot(0, this, [location] { openProjectLocation(location, QStringLiteral("Failed to open qvrx file: ")); });
}

void ApplicationDelegate::reopen() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (WindowManager::isShownWindow(window) && !window->isMinimized()) {
            WindowManager::shared().bringToFront(window, true);
            return;
        }
    }
    QTimer::singleShot(0, this, &ApplicationDelegate::showMainOrPermissionWindow);
}

void ApplicationDelegate::showMainOrPermissionWindow() {
    if (m_permissions.screenRecordingGranted() && m_permissions.accessibilityGranted())
        WindowManager::shared().showMainWindow();
    else
        WindowManager::shared().showPermissionWindow();
}

namespace {

// The windows a quit closes: visible top-level windows other than tool panels; dialogs close
// with the window they belong to.
QList<QPointer<QWidget>> windowsToClose() {
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isWindow() && window->isVisible() && !window->parentWidget() &&
            !window->windowFlags().testFlag(Qt::Tool))
            windows.append(window);
    }
    return windows;
}

} // namespace

bool ApplicationDelegate::requestQuit() {
    if (m_terminated)
        return true;
    m_quitRequested = true;
    return continueQuit();
}

bool ApplicationDelegate::continueQuit() {
    // The windows that may ask go first, so nothing else closes while a question is open. Every
    // one is asked but those an export keeps open, which are named once the others have answered.
    bool exports = false;
    for (const QPointer<QWidget>& window : windowsToClose()) {
        auto* asking = dynamic_cast<AsksBeforeClosing*>(window.data());
        if (!asking || m_askingWindows.contains(window))
            continue;
        if (!asking->exportKeepingOpen().isEmpty()) {
            exports = true;
            continue;
        }
        if (window->close() || !window)
            continue;
        if (!asking->isCloseInQuestion())
            return dropQuit("a window stayed open");
        m_askingWindows.insert(window);
        QPointer<ApplicationDelegate> self(this);
        QWidget* asked = window;
        asking->whenCloseQuestionEnds([self, asked](bool closed) {
            if (self)
                self->closeQuestionEnded(asked, closed);
        });
    }
    if (!m_askingWindows.isEmpty()) {
        QV_LOG_INFO("Quitting waits for {} window(s) to answer", m_askingWindows.size());
        return true;
    }
    if (exports) {
        showExportsKeepOpen();
        return dropQuit("an export runs");
    }
    for (const QPointer<QWidget>& window : windowsToClose()) {
        if (window && !window->close())
            return dropQuit("a window stayed open");
    }
    applicationWillTerminate();
    QCoreApplication::quit();
    if (m_relaunchRequested) {
        if (m_singleInstance) {
            delete m_singleInstance; // the new process must not hand itself back to this one
            m_singleInstance = nullptr;
        }
        // Nor find its global shortcuts still held by this one.
        for (const QString& name : GlobalShortcuts::names)
            GlobalShortcuts::shared().unbind(name);
        // Our own executable with an argument list: no shell reads the path.
        if (!QProcess::startDetached(QCoreApplication::applicationFilePath(), {}))
            QV_LOG_ERROR("Could not start Quorvex again from {}", QCoreApplication::applicationFilePath().toStdString());
    }
    return true;
}

void ApplicationDelegate::showExportsKeepOpen() {
    // One note however often the user quits meanwhile.
    if (!m_exportsNote) {
        m_exportsNote = new QMessageBox(QMessageBox::Information, QString(), QString(), QMessageBox::NoButton);
        m_exportsNote->setObjectName(QStringLiteral("quitWaitsForExport"));
        showPlainTexts(*m_exportsNote);
        m_exportsNote->setAttribute(Qt::WA_DeleteOnClose);
        m_exportsNote->setEscapeButton(m_exportsNote->addButton(localizedText("ok"), QMessageBox::AcceptRole));
        // It only tells: the exports' progress stays in view and in reach.
        m_exportsNote->setWindowModality(Qt::NonModal);
    }
    updateExportsNote();
    if (m_exportsNote)
        WindowManager::shared().showInFront(m_exportsNote);
}

void ApplicationDelegate::updateExportsNote() {
    if (!m_exportsNote)
        return;
    QStringList lines;
    for (const QPointer<QWidget>& window : windowsToClose()) {
        auto* asking = dynamic_cast<AsksBeforeClosing*>(window.data());
        const QString project = asking ? asking->exportKeepingOpen() : QString();
        if (project.isEmpty())
            continue;
        lines.append(localizedFormat("quit_waits_for_export_message", {project}));
        if (m_exportsFollowed.contains(window))
            continue;
        m_exportsFollowed.append(window);
        QPointer<ApplicationDelegate> self(this);
        asking->whenExportEnds([self, window] {
            if (!self)
                return;
            self->m_exportsFollowed.removeAll(window);
            self->m_exportsFollowed.removeAll(nullptr);
            self->updateExportsNote();
        });
    }
    // Once no export runs it has nothing left to say. The quit is not taken up again: the user
    // quits when they wish.
    if (lines.isEmpty()) {
        m_exportsNote->close();
        return;
    }
    m_exportsNote->setWindowTitle(localizedText("quit_waits_for_export_title"));
    m_exportsNote->setText(lines.join(QLatin1Char('\n')));
}

bool ApplicationDelegate::dropQuit(const char* reason) {
    QV_LOG_INFO("Quitting cancelled: {}", reason);
    m_quitRequested = false;
    m_relaunchRequested = false;
    m_askingWindows.clear();
    if (auto dropped = std::exchange(m_relaunchDropped, nullptr))
        dropped();
    return false;
}

void ApplicationDelegate::closeQuestionEnded(QWidget* window, bool closed) {
    // Answers to a quit that was dropped meanwhile change nothing.
    if (!m_quitRequested || !m_askingWindows.remove(window))
        return;
    if (!closed) {
        dropQuit("the user kept a window open");
        return;
    }
    // Resumed on a later turn: the answer arrives from inside the window's own close.
    if (m_askingWindows.isEmpty())
        QTimer::singleShot(0, this, [this] {
            if (m_quitRequested && m_askingWindows.isEmpty() && !m_terminated)
                continueQuit();
        });
}

bool ApplicationDelegate::relaunch(std::function<void()> dropped) {
    m_relaunchRequested = true;
    m_relaunchDropped = std::move(dropped);
    if (requestQuit())
        return true;
    m_relaunchRequested = false;
    return false;
}

void ApplicationDelegate::applicationWillTerminate() {
    if (m_terminated)
        return;
    m_terminated = true;
    TimeUpdater::shared().stop();
    if (m_controls.isCapturing && m_controls.isCapturing()) {
        // Waits so the recording's files are finished and playable; what does not finish in time
        // is finished at the next start.
        if (!RecordEngine::shared().finishForTermination(terminationTimeout))
            QV_LOG_WARNING("The recording was not finished before quitting; it is finished at the next start");
    }
}

void ApplicationDelegate::terminateWithoutQuestions() {
    if (m_terminated)
        return;
    QV_LOG_INFO("Terminating without questions");
    m_quitRequested = true;
    m_relaunchRequested = false; // a pending restart is not made
    m_relaunchDropped = nullptr;
    m_askingWindows.clear();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* closable = dynamic_cast<ForceClosable*>(window))
            closable->markForceClosed();
    }
    for (const QPointer<QWidget>& window : windowsToClose()) {
        if (window)
            window->close();
    }
    applicationWillTerminate();
    // Not quit(): that asks every window to close again and stops at one that refuses (an
    // export's sheet).
    QCoreApplication::exit(0);
}

bool ApplicationDelegate::eventFilter(QObject* watched, QEvent* event) {
    // Our own quit comes once termination has run; any other is the session ending.
    if (event->type() == QEvent::Quit && watched == QCoreApplication::instance() && !m_terminated) {
        QV_LOG_INFO("The session asks the application to quit");
        terminateWithoutQuestions();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void ApplicationDelegate::handleGlobalShortcut(const QString& name) {
    if (!m_controls.isCapturing || !m_controls.isCapturing())
        return;
    if (m_controls.triggerSyntheticMouseEvent)
        m_controls.triggerSyntheticMouseEvent();
    if (name == GlobalShortcuts::stop)
        QTimer::singleShot(0, this, [this] { m_controls.stop(); });
    else if (name == GlobalShortcuts::cancel)
        QTimer::singleShot(0, this, [this] { m_controls.cancel(); });
    else if (name == GlobalShortcuts::pauseResume)
        m_controls.togglePause();
}

void ApplicationDelegate::lastWindowDidClose() {
    // Looked at on a later turn: a window that replaces the closed one (the editor after the
    // launcher, an alert) is shown by then.
    QTimer::singleShot(0, this, [this] {
        if (m_terminated || m_quitRequested || QSystemTrayIcon::isSystemTrayAvailable())
            return;
        if ((m_controls.isCapturing && m_controls.isCapturing()) || RecordEngine::shared().isRecording() ||
            WindowManager::shared().isAboutToRecord())
            return;
        const QWidgetList windows = QApplication::topLevelWidgets();
        const bool anyShown = std::any_of(windows.cbegin(), windows.cend(), [](const QWidget* window) {
            return window->isWindow() && window->isVisible() && window->windowType() != Qt::Popup &&
                   window->windowType() != Qt::ToolTip;
        });
        if (!anyShown) {
            QV_LOG_INFO("The last window closed and there is no tray: quitting");
            requestQuit();
        }
    });
}

void ApplicationDelegate::applyLightAppearance(QApplication& application) {
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
        application.setStyle(fusion);
        // Fusion's own palette is the light one, whatever the desktop's colour scheme.
        application.setPalette(fusion->standardPalette());
    }
}

} // namespace qv
