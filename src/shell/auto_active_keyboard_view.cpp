#include "shell/auto_active_keyboard_view.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace qv {

AutoActiveKeyboardView::AutoActiveKeyboardView(QHash<int, Action> actions, bool isPassthrough, QWidget* parent)
    : QWidget(parent), m_actions(std::move(actions)), m_isPassthrough(isPassthrough) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    resize(0, 0);
}

AutoActiveKeyboardView::~AutoActiveKeyboardView() {
    if (m_monitoring)
        qApp->removeEventFilter(this);
}

bool AutoActiveKeyboardView::isTextInput(const QWidget* widget) {
    if (!widget)
        return false;
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget))
        return true;
    if (const auto* text = qobject_cast<const QTextEdit*>(widget))
        return !text->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
        return !plain->isReadOnly();
    if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->isEditable();
    return false;
}

void AutoActiveKeyboardView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_monitoring) {
        qApp->installEventFilter(this);
        m_monitoring = true;
    }
}

void AutoActiveKeyboardView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (m_monitoring) {
        qApp->removeEventFilter(this);
        m_monitoring = false;
    }
}

bool AutoActiveKeyboardView::handles(QObject* receiver, const QKeyEvent& event) const {
    if (!m_actions.contains(event.key()) || !isVisible() || !window()->isActiveWindow())
        return false;
    // A key event travels up from the focus widget; it is judged once, at its first receiver.
    QWidget* focus = QApplication::focusWidget();
    const QObject* firstReceiver = focus ? static_cast<QObject*>(focus) : static_cast<QObject*>(window());
    if (receiver != firstReceiver)
        return false;
    return !isTextInput(focus);
}

bool AutoActiveKeyboardView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!handles(watched, *key))
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        // Keeps menu shortcuts of the same key from taking the press first.
        if (!m_isPassthrough)
            event->accept();
        return false;
    }
    m_actions.value(key->key())(key->modifiers() & ~Qt::KeypadModifier);
    return !m_isPassthrough;
}

} // namespace qv
