#include "ui/common/own_keys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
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
        case QEvent::MouseButtonPress:
            // A click on the focused control, or on a part of it such as a scroll area's
            // viewport: the hand has taken over.
            if (QWidget* focus = QApplication::focusWidget(); focus && (focus == widget || focus->isAncestorOf(widget)))
                focus->setProperty(keyboardFocusProperty, false);
            return false;
        case QEvent::ShortcutOverride:
            if (isPlainSpace(*static_cast<QKeyEvent*>(event)) && takesSpace(*widget) && hasKeyboardFocus(*widget)) {
                event->accept();
                return true;
            }
            return false;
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
