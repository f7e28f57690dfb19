#include "ui/common/text_field_focus_manager.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace qv {

TextFieldFocusManager& TextFieldFocusManager::shared() {
    static TextFieldFocusManager* instance = new TextFieldFocusManager; // lives as long as the process
    return *instance;
}

void TextFieldFocusManager::setTextFieldFocused(bool focused) {
    if (m_isTextFieldFocused == focused)
        return;
    m_isTextFieldFocused = focused;
    emit isTextFieldFocusedChanged(focused);
}

bool TextFieldFocusManager::isTextInputFocused() const {
    if (m_isTextFieldFocused)
        return true;
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return false;
    if (auto* combo = qobject_cast<QComboBox*>(focus))
        return combo->isEditable();
    return qobject_cast<QLineEdit*>(focus) || qobject_cast<QTextEdit*>(focus) ||
           qobject_cast<QPlainTextEdit*>(focus) || qobject_cast<QAbstractSpinBox*>(focus);
}

void TextFieldFocusManager::track(QWidget* field) {
    field->installEventFilter(this);
    // A field destroyed while focused gets no focus-out event.
    connect(field, &QObject::destroyed, this, [this, field] {
        if (m_focusedField == field)
            setTextFieldFocused(false);
    });
    if (field->hasFocus())
        setTextFieldFocused(true);
}

bool TextFieldFocusManager::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        m_focusedField = watched;
        setTextFieldFocused(true);
    } else if (event->type() == QEvent::FocusOut && m_focusedField == watched) {
        m_focusedField = nullptr;
        setTextFieldFocused(false);
    }
    return false;
}

} // namespace qv
