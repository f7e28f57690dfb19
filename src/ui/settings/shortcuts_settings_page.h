#pragma once

#include "ui/settings/shortcut_field.h"

#include <QKeySequence>
#include <QList>
#include <QWidget>

class QLabel;
class QToolButton;

namespace qv {

class SettingsRow;

// Records the key combinations of the global stop, pause/resume and cancel shortcuts.
class ShortcutsSettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit ShortcutsSettingsPage(QWidget* parent = nullptr);

    // In the order stop, pause/resume, cancel.
    ShortcutField* recorder(int index) const { return m_recorders.value(index); }
    QToolButton* clearButton(int index) const { return m_clearButtons.value(index); }
    // Under a field: which other shortcut holds the combination last typed into it; empty when
    // none is shown.
    QString heldMessage(int index) const;

protected:
    void changeEvent(QEvent* event) override;

private:
    // A combination typed into a field that another shortcut holds, and that shortcut.
    struct Held {
        QKeySequence keys;
        QString holder;
    };
    void retranslate();
    void refuseHeld(int index, const QKeySequence& keys, const QString& holder);
    void showHeld(int index, const Held& held);

    QList<SettingsRow*> m_rows;
    QList<ShortcutField*> m_recorders;
    QList<QToolButton*> m_clearButtons;
    QList<QLabel*> m_heldMessages;
    QList<Held> m_held;
};

} // namespace qv
