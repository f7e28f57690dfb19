#include "shell/window_stacking.h"

#include "base/logging.h"
#include "shell/window_manager.h"
#include "shell/x11_window_hints.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace qv {

namespace {

bool isDialog(const QWidget* window) {
    return window->isWindow() && (window->windowType() == Qt::Dialog || window->windowType() == Qt::Sheet);
}

// A window of ours that floats above other applications' windows: the launcher, the windows opened
// over it, the update window, the camera preview.
bool floats(const QWidget* window) {
    return window->isWindow() && (window->windowType() == Qt::Window || window->windowType() == Qt::Tool) &&
           !window->windowFlags().testFlag(Qt::BypassWindowManagerHint) &&
           window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

// A dialog that does not float by itself, as an editor's sheets and questions: a window manager
// keeps every floating window above it.
bool isDialogAtNormalLevel(const QWidget* window) {
    return isDialog(window) && !window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

// Whether `dialog` stands on `window` by WM_TRANSIENT_FOR, directly or through other windows.
bool standsOn(const QWidget* dialog, const QWidget* window) {
    const QWindow* handle = dialog->windowHandle();
    for (const QWindow* parent = handle ? handle->transientParent() : nullptr; parent; parent = parent->transientParent())
        if (parent == window->windowHandle())
            return true;
    return false;
}

// An alert or question that holds its window until the user answers it.
bool isModalAlert(const QWidget* window) {
    return window->isModal() && qobject_cast<const QMessageBox*>(window);
}

// An alert or question that waits for an answer: a modal one, or one that floats by itself, as
// those beside the recording's control bar, which hold nothing so that the bar takes its clicks.
bool waitsForAnswer(const QWidget* window) {
    if (!isDialog(window))
        return false;
    if (isModalAlert(window))
        return true;
    // Floating by itself, it asks when it offers a choice; a note with only its OK just tells.
    const auto* box = qobject_cast<const QMessageBox*>(window);
    return box && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) && box->buttons().size() > 1;
}

// The alert or question that waits for an answer in front of the others (a modal one first); null
// when none is shown.
QWidget* frontWaitingAlert() {
    QWidget* front = nullptr;
    for (QWidget* alert : QApplication::topLevelWidgets())
        if (alert->isVisible() && waitsForAnswer(alert) && (!front || (alert->isModal() && !front->isModal())))
            front = alert;
    return front;
}

// A modal alert of ours on screen other than `window` and the windows it holds, which it could not
// take a click over. A sheet or dialog holds its own window only, and a note nothing.
QWidget* shownModalBesides(const QWidget* window) {
    for (QWidget* other : QApplication::topLevelWidgets())
        if (other != window && other->isVisible() && isModalAlert(other) && !window->isAncestorOf(other))
            return other;
    return nullptr;
}

QWidget* widgetOf(const QWindow* handle) {
    if (!handle)
        return nullptr;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->windowHandle() == handle)
            return window;
    return nullptr;
}

// The window a dialog of ours stands in front of: the one it was opened for, else the one it was
// put on.
QWidget* ownerOf(const QWidget* dialog) {
    if (QWidget* parent = dialog->parentWidget())
        return parent->window();
    return dialog->windowHandle() ? widgetOf(dialog->windowHandle()->transientParent()) : nullptr;
}

// The frontmost of the window and the modal sheets shown on it, on them in turn: what a dialog
// opened for the window stands on, so that the sheets neither cover it nor take its input.
QWidget* frontSheetOf(QWidget* window, const QWidget* besides) {
    for (bool deeper = true; deeper;) {
        deeper = false;
        for (QWidget* sheet : QApplication::topLevelWidgets())
            if (sheet != besides && sheet != window && sheet->isVisible() && isDialog(sheet) && sheet->isModal() &&
                sheet->windowHandle() && sheet->windowHandle()->transientParent() == window->windowHandle()) {
                window = sheet;
                deeper = true;
                break;
            }
    }
    return window;
}

// Runs `then` on a turn after `modal` has gone (hidden or destroyed); nothing when `waiting` goes first.
class ModalWait : public QObject {
public:
    ModalWait(QWidget* modal, QWidget* waiting, std::function<void()> then)
        : QObject(waiting), m_modal(modal), m_then(std::move(then)) {
        modal->installEventFilter(this);
        connect(modal, &QObject::destroyed, this, &ModalWait::over);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_modal && event->type() == QEvent::Hide)
            over();
        return false;
    }

private:
    void over() {
        if (m_over)
            return;
        m_over = true;
        if (m_modal)
            m_modal->removeEventFilter(this);
        // After the hide has ended: Qt drops the modal from its stack once the window is hidden.
        QTimer::singleShot(0, parent(), m_then);
        deleteLater();
    }

    QPointer<QWidget> m_modal;
    std::function<void()> m_then;
    bool m_over = false;
};

// How long a window dragged to another display stands still before it is fitted to it.
constexpr int movedWindowSettleMs = 400;

// Whether the window, frame and all, is no larger than the work area of the display it stands on.
bool fitsItsScreen(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    const QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (!screen)
        return true;
    const QSize room = screen->availableGeometry().size();
    return frame.width() <= room.width() && frame.height() <= room.height();
}

} // namespace

WindowStacking::WindowStacking(WindowManager& registry) : m_registry(registry) {
    // Dialogs are shown from everywhere (an editor's sheets and questions open themselves): they
    // are seen coming and going here.
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
    m_movedAcrossScreens.setSingleShot(true);
    m_movedAcrossScreens.setInterval(movedWindowSettleMs);
    connect(&m_movedAcrossScreens, &QTimer::timeout, this, [this] {
        for (const QPointer<QWidget>& window : std::exchange(m_movedToOtherScreen, {}))
            if (window && window->isVisible())
                m_registry.fitOnScreen(window);
    });
}

void WindowStacking::registered(QWidget* window, const QString& identifier) {
    if (identifier == WindowRegistry::areaSelection) {
        for (const QString& above : WindowManager::aboveAreaSelectionIdentifiers)
            if (QWidget* standing = m_registry.window(above))
                keepAbove(standing, window);
    } else if (WindowManager::aboveAreaSelectionIdentifiers.contains(identifier)) {
        if (QWidget* selection = m_registry.window(WindowRegistry::areaSelection))
            keepAbove(window, selection);
    }
}

void WindowStacking::editorShown(const QString& identifier) {
    // As when a recording ends: the launcher floats above other windows and would cover the editor.
    // Closed once the editor is shown, so the application always keeps a window.
    if (m_registry.hasWindow(identifier))
        m_registry.closeWindow(WindowRegistry::mainWindow);
}

void WindowStacking::bringToFront(QWidget* window, bool activate) {
    if (!window)
        return;
    window->show();
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    if (activate)
        window->activateWindow();
    raiseDialogsOver(window);
}

bool WindowStacking::yieldToDialogs() {
    QWidgetList dialogs;
    QWidgetList floating;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        if (isDialogAtNormalLevel(window))
            dialogs.append(window);
        else if (yieldsToDialogs(window))
            floating.append(window);
    }
    bool anyLowered = false;
    for (QWidget* window : floating) {
        const bool lowered = std::any_of(dialogs.cbegin(), dialogs.cend(),
                                         [window](const QWidget* dialog) { return !standsOn(dialog, window); });
        setLowered(window, lowered);
        anyLowered = anyLowered || lowered;
    }
    return anyLowered;
}

void WindowStacking::setLowered(QWidget* floating, bool lowered) {
    if (lowered == m_lowered.contains(floating))
        return;
    if (lowered)
        m_lowered.append(floating);
    else
        m_lowered.removeAll(floating);
    setKeptAbove(floating, !lowered);
}

void WindowStacking::keepKeyboardOnWaitingAlert(QWidget* window, bool moved) {
    QWidget* alert = frontWaitingAlert();
    if (!alert) {
        m_movedWhileAsked.clear();
        return;
    }
    if (window == alert || waitsForAnswer(window))
        return;
    m_movedWhileAsked.removeAll(nullptr);
    if (moved && !m_movedWhileAsked.contains(window))
        m_movedWhileAsked.append(window);
    // A window manager hands the keyboard to the window it moves (on the press, or as it ends).
    if (!m_movedWhileAsked.contains(window) || !window->isActiveWindow())
        return;
    QTimer::singleShot(0, this, [alert = QPointer(alert)] {
        if (alert && alert->isVisible() && !alert->isActiveWindow()) {
            alert->raise();
            alert->activateWindow();
        }
    });
}

void WindowStacking::raiseWaitingAlerts() {
    // Those at the normal level stand in front of their own windows, not of any other.
    QWidgetList alerts;
    for (QWidget* alert : QApplication::topLevelWidgets())
        if (alert->isVisible() && waitsForAnswer(alert) && alert->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            alerts.append(alert);
    std::stable_partition(alerts.begin(), alerts.end(), [](const QWidget* alert) { return !alert->isModal(); });
    for (QWidget* alert : alerts)
        alert->raise();
}

void WindowStacking::raiseDialogsOver(QWidget* window) {
    // Not over the recorder's panels: a click on the control bar changes nothing of the windows
    // being recorded.
    const bool floating = yieldsToDialogs(window);
    QWidgetList dialogs;
    // Over a floating window only the alerts that wait for an answer: a window manager raises a
    // dialog with the window it stands on, and the sheets and notes would take that window over
    // the one the user asked for.
    for (QWidget* dialog : QApplication::topLevelWidgets())
        if (dialog != window && dialog->isVisible() && isDialog(dialog) &&
            (standsOn(dialog, window) || (floating && waitsForAnswer(dialog))))
            dialogs.append(dialog);
    // The modal ones last, on top: the user has to answer them before anything else. But each after
    // the dialogs it stands on (a note on a modal sheet), which would otherwise cover it.
    std::stable_partition(dialogs.begin(), dialogs.end(), [](const QWidget* dialog) { return !dialog->isModal(); });
    const auto depth = [&dialogs](const QWidget* dialog) {
        return std::count_if(dialogs.cbegin(), dialogs.cend(), [dialog](const QWidget* below) { return standsOn(dialog, below); });
    };
    std::stable_sort(dialogs.begin(), dialogs.end(),
                     [&depth](const QWidget* a, const QWidget* b) { return depth(a) < depth(b); });
    for (QWidget* dialog : dialogs)
        dialog->raise();
}

bool WindowStacking::yieldsToDialogs(const QWidget* window) const {
    if (!floats(window))
        return false;
    // The recorder's panels float over what is recorded, out of the way of dialogs, as long as
    // a recording is set up or runs.
    const QString identifier = m_registry.identifierOf(window);
    const bool recording = m_registry.isAboutToRecord() || m_registry.hasWindow(WindowRegistry::recordingControlBar) ||
                           m_registry.hasWindow(WindowRegistry::areaSelection);
    return !(recording && (identifier == WindowRegistry::areaSelection ||
                           WindowManager::aboveAreaSelectionIdentifiers.contains(identifier)));
}

void WindowStacking::standInFrontOfOwner(QWidget* dialog) {
    QWidget* owner = ownerOf(dialog);
    QWindow* handle = dialog->windowHandle();
    if (!owner || !handle)
        return;
    QWidget* front = frontSheetOf(owner, dialog);
    if (handle->transientParent() != front->windowHandle())
        keepAbove(dialog, front);
}

void WindowStacking::standOnOwnersAgain(QWidget* hidden) {
    const QWindow* handle = hidden->windowHandle();
    if (!handle)
        return;
    QList<QPointer<QWidget>> standing;
    for (QWidget* dialog : QApplication::topLevelWidgets())
        if (dialog->isVisible() && dialog->windowHandle() && dialog->windowHandle()->transientParent() == handle)
            standing.append(dialog);
    if (standing.isEmpty())
        return;
    // On a later turn: a window is hidden as it is destroyed, and may take its owner with it.
    QTimer::singleShot(0, this, [standing, hidden = QPointer<QWidget>(hidden),
                                 hiddenOwner = QPointer<QWindow>(handle->transientParent())] {
        if (hidden && hidden->isVisible())
            return;
        for (const QPointer<QWidget>& dialog : standing) {
            if (!dialog || !dialog->isVisible())
                continue;
            QWidget* owner = dialog->parentWidget() ? dialog->parentWidget()->window() : widgetOf(hiddenOwner);
            if (owner && owner != hidden)
                keepAbove(dialog, frontSheetOf(owner, dialog));
        }
    });
}

bool WindowStacking::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress && watched->isWidgetType() && !m_waitingAlertsQueued &&
        WindowManager::isOurs(static_cast<QWidget*>(watched)->window())) {
        // A manager raises the window clicked, also one that has the keyboard already and so
        // is not activated again: the alerts waiting for an answer come back in front of it.
        m_waitingAlertsQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_waitingAlertsQueued = false;
            raiseWaitingAlerts();
        });
        return false;
    }
    if ((type == QEvent::ScreenChangeInternal || type == QEvent::Move || type == QEvent::Resize) &&
        watched->isWidgetType()) {
        auto* window = static_cast<QWidget*>(watched);
        if (!window->isWindow() || !window->isVisible() || !WindowManager::isOurs(window))
            return false;
        if (type == QEvent::Move && event->spontaneous())
            keepKeyboardOnWaitingAlert(window, true);
        // Dragged to another display, a window is fitted to it once it stands still there: resized
        // under the pointer, it would slip from the user's hand. So is one a busy window manager
        // answered late with a size its display cannot hold, after it was fitted there.
        const bool fitAgain = type == QEvent::ScreenChangeInternal || (event->spontaneous() && !fitsItsScreen(*window));
        if (fitAgain && !m_movedToOtherScreen.contains(window))
            m_movedToOtherScreen.append(window);
        if (m_movedToOtherScreen.contains(window))
            m_movedAcrossScreens.start();
        return false;
    }
    if ((type != QEvent::Show && type != QEvent::Hide && type != QEvent::WindowActivate) || !watched->isWidgetType())
        return false;
    auto* window = static_cast<QWidget*>(watched);
    if (!window->isWindow() || !WindowManager::isOurs(window))
        return false;
    if (type == QEvent::WindowActivate) {
        keepKeyboardOnWaitingAlert(window, false);
        // Brought forward by a click, it would cover what stands in front of it.
        raiseDialogsOver(window);
        // A manager may restack the windows the keyboard went to with those they stand on (one
        // that fills the display, as an area selection, lifts its own when they have the keyboard).
        QTimer::singleShot(0, this, [this] { raiseWaitingAlerts(); });
        return false;
    }
    if (!event->spontaneous()) {
        if (type == QEvent::Show) {
            // Before the window maps: the window manager reads where it stands and how large it is then.
            m_registry.fitOnScreen(window);
            if (isDialog(window))
                standInFrontOfOwner(window);
        } else {
            standOnOwnersAgain(window);
        }
    }
    const bool dialog = isDialogAtNormalLevel(window);
    // A floating window shown or gone, once the window manager has placed it or handed the
    // keyboard on: the alerts waiting for an answer stay in front.
    if (floats(window) && !waitsForAnswer(window))
        QTimer::singleShot(0, this, [this] { raiseWaitingAlerts(); });
    if (!dialog && !yieldsToDialogs(window))
        return false;
    // Unmapped, a floating window loses the level it was lowered to; it floats again when shown.
    if (type == QEvent::Hide)
        m_lowered.removeAll(window);
    m_lowered.removeAll(nullptr);
    // Once the window is mapped, or unmapped: the level of a window not yet mapped is what Qt
    // gives it as it maps it.
    QTimer::singleShot(0, this, [this, shown = QPointer<QWidget>(type == QEvent::Show ? window : nullptr), dialog] {
        if (!yieldToDialogs() || !shown || !shown->isVisible())
            return;
        // A manager may have put it under a window that has the keyboard. A floating window comes
        // over the windows at its level now, and the alerts waiting for an answer over it.
        shown->raise();
        if (!dialog)
            raiseDialogsOver(shown);
    });
    return false;
}

void WindowStacking::showAfterModals(QWidget* window, std::function<void()> show) {
    if (!window)
        return;
    if (QWidget* modal = shownModalBesides(window)) {
        QV_LOG_INFO("A window waits for the modal one shown before it to close, which comes to the front");
        bringModalForward(modal);
        new ModalWait(modal, window, [this, window, show] { showAfterModals(window, show); });
        return;
    }
    show();
}

void WindowStacking::bringModalForward(QWidget* modal) {
    // Another window may cover it, its own among them; a sheet comes with its window, under it.
    if (QWidget* parent = modal->parentWidget())
        bringToFront(parent->window(), false);
    bringToFront(modal, true);
}

void WindowStacking::showInFront(QWidget* window) {
    if (!window)
        return;
    if (shownModalBesides(window)) {
        showAfterModals(window, [this, window] { showInFront(window); });
        return;
    }
    QWidgetList shown;
    for (QWidget* other : QApplication::topLevelWidgets())
        if (other != window && WindowManager::isShownWindow(other))
            shown.append(other);
    const bool anyFloating = std::any_of(shown.cbegin(), shown.cend(), [](const QWidget* other) {
        return other->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    });
    if (anyFloating && !window->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
        // Qt moves a window whose flags change back to where its frame stood, taken for its inside
        // when the frame is not known yet: it would open lower and further right by a frame.
        const QRect placed = window->geometry();
        const bool moved = window->testAttribute(Qt::WA_Moved);
        window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        if (moved)
            window->setGeometry(placed);
    }
    // A manager may refuse the keyboard to a window that comes while the user works in another,
    // and put it below that one; it keeps a window above the one it stands on. That is the area
    // selection while open (the manager lifts it above the others), else our highest window, but
    // not one that stands on this window already (the hint would go round in a circle).
    // Nor an alert waiting for an answer, which stays in front of other windows (a manager keeps
    // a window above the one it stands on, whatever is raised).
    QWidget* below = m_registry.window(WindowRegistry::areaSelection);
    if (!below) {
        const bool inFront = waitsForAnswer(window);
        shown.removeIf([window, inFront](QWidget* other) {
            if (!inFront && waitsForAnswer(other))
                return true;
            for (const QWindow* parent = other->windowHandle(); parent; parent = parent->transientParent())
                if (parent == window->windowHandle())
                    return true;
            return false;
        });
        below = topmostOf(shown);
    }
    if (below)
        keepAbove(window, below);
    bringToFront(window, true);
}

} // namespace qv
