#include "ui/common/text_field_focus_manager.h"

#include <QEvent>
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
