#include "ui/settings/shortcut_field.h"

#include "project/keyboard_shortcuts.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace qv {

namespace {
bool isModifierKey(int key) {
    return key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_AltGr || key == Qt::Key_Super_L || key == Qt::Key_Super_R;
}
} // namespace

ShortcutField::ShortcutField(const QKeySequence& keys, QWidget* parent) : QKeySequenceEdit(keys, parent) {}

void ShortcutField::setName(const QString& name) {
    setAccessibleName(name);
    if (auto* text = findChild<QLineEdit*>())
        text->setAccessibleName(name);
}

void ShortcutField::keyPressEvent(QKeyEvent* event) {
    m_showsRefusal = false;
    const int key = event->key();
    if (isModifierKey(key) || key == Qt::Key_unknown) {
        QKeySequenceEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    const Qt::KeyboardModifiers held = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (key == Qt::Key_Escape && !held) {
        finishEmpty();
        return;
    }
    if (!KeyboardShortcuts::isGlobalCombination(QKeyCombination(event->modifiers(), Qt::Key(key)))) {
        clear();
        if (auto* text = findChild<QLineEdit*>())
            text->setText(m_refusalText);
        m_showsRefusal = true;
        return;
    }
    // One combination per shortcut: the first complete one ends the editing at once.
    QKeySequenceEdit::keyPressEvent(event);
    const QKeySequence typed(keySequence()[0]);
    setKeySequence(typed);
    emit editingFinished();
}

// Leaving the field with the refusal shown ends the editing with nothing typed.
void ShortcutField::focusOutEvent(QFocusEvent* event) {
    if (m_showsRefusal)
        finishEmpty();
    QKeySequenceEdit::focusOutEvent(event);
}

void ShortcutField::finishEmpty() {
    m_showsRefusal = false;
    clear();
    emit editingFinished();
}

} // namespace qv
