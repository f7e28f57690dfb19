#pragma once

#include "ui/settings/shortcut_field.h"

#include <QList>
#include <QWidget>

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

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QList<SettingsRow*> m_rows;
    QList<ShortcutField*> m_recorders;
    QList<QToolButton*> m_clearButtons;
};

} // namespace qv
