#include "ui/common/own_keys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFocusEvent>
#include <QKeyEvent>

namespace qv {
namespace {

// Set on a widget while the focus it holds came from the keyboard.
constexpr const char* keyboardFocusProperty = "qvKeyboardFocus";

bool isPlainSpace(const QKeyEvent& event) {
    return event.key() == Qt::Key_Space && event.modifiers() == Qt::NoModifier;
}

// Qt's own controls that Space presses or opens.
bool takesSpace(const QWidget& widget) {
    if (qobject_cast<const QAbstractButton*>(&widget))
        return true;
    const auto* box = qobject_cast<const QComboBox*>(&widget);
    return box && !box->isEditable();
}

bool isReturn(const QKeyEvent& event) {
    return (event.key() == Qt::Key_Return && event.modifiers() == Qt::NoModifier) ||
           (event.key() == Qt::Key_Enter && event.modifiers() == Qt::KeypadModifier);
}

// The focused button that Return or keypad Enter presses: any but a dialog's, whose default
// button and destructive answers have rules of their own.
QAbstractButton* pressedByReturn(QWidget& widget, const QKeyEvent& event) {
    auto* button = qobject_cast<QAbstractButton*>(&widget);
    if (!button || !isReturn(event) || !button->hasFocus() || !button->isEnabled() ||
        qobject_cast<QDialog*>(button->window()))
        return nullptr;
    return button;
}

class KeyboardFocusWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget)
            return false;
        switch (event->type()) {
        case QEvent::FocusIn:
            switch (static_cast<QFocusEvent*>(event)->reason()) {
            case Qt::TabFocusReason:
            case Qt::BacktabFocusReason:
            case Qt::ShortcutFocusReason: widget->setProperty(keyboardFocusProperty, true); break;
            // The window or a menu gives the focus back to where it was, as it came there.
            case Qt::ActiveWindowFocusReason:
            case Qt::PopupFocusReason: break;
            default: widget->setProperty(keyboardFocusProperty, false); break;
            }
            return false;
        case QEvent::WindowActivate:
            // Qt's styles draw the focus only once Tab was pressed in the window: from the start, the
            // control Space and Return act on shows where it is.
            if (widget->isWindow()) {
                widget->setAttribute(Qt::WA_KeyboardFocusChange);
                if (QWidget* focused = widget->focusWidget())
                    focused->update();
            }
            return false;
        case QEvent::MouseButtonPress:
            // A click on the focused control, or on a part of it such as a scroll area's
            // viewport: the hand has taken over.
            if (QWidget* focus = QApplication::focusWidget(); focus && (focus == widget || focus->isAncestorOf(widget)))
                focus->setProperty(keyboardFocusProperty, false);
            return false;
        case QEvent::ShortcutOverride: {
            const auto& key = *static_cast<QKeyEvent*>(event);
            if ((isPlainSpace(key) && takesSpace(*widget) && hasKeyboardFocus(*widget)) || pressedByReturn(*widget, key)) {
                event->accept();
                return true;
            }
            return false;
        }
        case QEvent::KeyPress: {
            const auto& key = *static_cast<QKeyEvent*>(event);
            QAbstractButton* button = pressedByReturn(*widget, key);
            if (!button)
                return false;
            if (!key.isAutoRepeat())
                button->click();
            return true;
        }
        default: return false;
        }
    }
};

} // namespace

bool hasKeyboardFocus(const QWidget& widget) {
    return widget.hasFocus() && widget.property(keyboardFocusProperty).toBool();
}

void followKeyboardFocus() {
    static KeyboardFocusWatch* const watch = [] {
        auto* created = new KeyboardFocusWatch(qApp);
        qApp->installEventFilter(created);
        return created;
    }();
    Q_UNUSED(watch);
}

bool keepOwnKey(const QWidget& widget, QEvent* event, const std::function<bool(int key)>& answers) {
    if (event->type() != QEvent::ShortcutOverride)
        return false;
    const auto* keyEvent = static_cast<QKeyEvent*>(event);
    const int key = keyEvent->key();
    if (key == Qt::Key_Space && !(isPlainSpace(*keyEvent) && hasKeyboardFocus(widget)))
        return false;
    if (!answers(key))
        return false;
    event->accept();
    return true;
}

} // namespace qv
