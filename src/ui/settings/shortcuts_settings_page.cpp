#include "ui/settings/shortcuts_settings_page.h"

#include "project/keyboard_shortcuts.h"
#include "project/localized_text.h"
#include "shell/global_shortcuts.h"
#include "ui/settings/settings_form.h"
#include "ui/settings/shortcut_field.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace qv {

namespace {
struct ShortcutItem {
    const char* labelKey;
    const QString& name;
};
const ShortcutItem items[] = {{"stop", KeyboardShortcuts::stop},
                              {"pause_resume", KeyboardShortcuts::pauseResume},
                              {"cancel_recording", KeyboardShortcuts::cancel}};
} // namespace

ShortcutsSettingsPage::ShortcutsSettingsPage(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    auto* form = new SettingsForm(this);
    for (const ShortcutItem& item : items) {
        auto* control = new QWidget(form);
        auto* controls = new QHBoxLayout(control);
        controls->setContentsMargins(0, 6, 0, 6);
        const QString name = item.name;
        const auto stored = [name] { return GlobalShortcuts::storedShortcut(name).value_or(QKeySequence()); };
        auto* recorder = new ShortcutField(stored(), control);
        recorder->setMinimumWidth(160);
        auto* clear = new QToolButton(control);
        controls->addWidget(recorder);
        controls->addWidget(clear);
        // Only a complete combination replaces the stored one. The field empties at the first
        // key pressed, so a lone modifier (a tap of Alt, the Alt of the Alt+F4 that closes the
        // window), Esc and a refused bare key end the editing with nothing typed: the stored
        // combination comes back. Stored first, so a combination the X server refuses (logged)
        // is still shown and kept.
        connect(recorder, &QKeySequenceEdit::editingFinished, this, [recorder, name, stored] {
            const QKeySequence typed = recorder->keySequence();
            if (typed.isEmpty()) {
                recorder->setKeySequence(stored());
                return;
            }
            KeyboardShortcuts::write(name, typed);
            GlobalShortcuts::shared().bind(name, typed);
        });
        connect(clear, &QToolButton::clicked, this, [recorder, name] {
            recorder->clear();
            KeyboardShortcuts::write(name, {});
            GlobalShortcuts::shared().unbind(name);
        });
        if (!m_rows.isEmpty()) form->addDivider();
        auto* row = new SettingsRow(control, form);
        form->addWidget(row);
        m_rows.append(row);
        m_recorders.append(recorder);
        m_clearButtons.append(clear);
    }
    layout->addWidget(form);
    layout->addStretch();
    retranslate();
}

void ShortcutsSettingsPage::retranslate() {
    for (int i = 0; i < m_rows.size(); ++i) {
        m_rows[i]->label()->setText(localizedText(items[i].labelKey));
        m_recorders[i]->setToolTip(localizedText("shortcut_press_keys"));
        m_recorders[i]->setRefusalText(localizedText("shortcut_needs_modifier"));
        // The field takes its prompt when it is made and when it is emptied, not on a language change.
        if (auto* field = m_recorders[i]->findChild<QLineEdit*>())
            field->setPlaceholderText(localizedText("shortcut_press_keys"));
        m_clearButtons[i]->setText(localizedText("shortcut_clear"));
    }
}

void ShortcutsSettingsPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

} // namespace qv
