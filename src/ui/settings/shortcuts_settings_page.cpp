#include "ui/settings/shortcuts_settings_page.h"

#include "project/keyboard_shortcuts.h"
#include "project/localized_text.h"
#include "shell/global_shortcuts.h"
#include "ui/common/named_colors.h"
#include "ui/settings/settings_form.h"
#include "ui/settings/shortcut_field.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>

namespace qv {

namespace {
struct ShortcutItem {
    const char* labelKey;
    const QString& name;
};
const ShortcutItem items[] = {{"stop", KeyboardShortcuts::stop},
                              {"pause_resume", KeyboardShortcuts::pauseResume},
                              {"cancel_recording", KeyboardShortcuts::cancel}};

QKeySequence storedShortcut(const QString& name) {
    return GlobalShortcuts::storedShortcut(name).value_or(QKeySequence());
}
} // namespace

ShortcutsSettingsPage::ShortcutsSettingsPage(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    auto* form = new SettingsForm(this);
    for (const ShortcutItem& item : items) {
        const int index = int(m_recorders.size());
        auto* control = new QWidget(form);
        auto* column = new QVBoxLayout(control);
        column->setContentsMargins(0, 6, 0, 6);
        column->setSpacing(4);
        auto* controls = new QHBoxLayout;
        column->addLayout(controls);
        const QString name = item.name;
        auto* recorder = new ShortcutField(storedShortcut(name), control);
        recorder->setMinimumWidth(160);
        auto* clear = new QToolButton(control);
        controls->addWidget(recorder);
        controls->addWidget(clear);
        auto* held = new QLabel(control);
        held->setWordWrap(true);
        // Wrapped within the field and its button: the fields of the rows stay aligned.
        held->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setTextColor(*held, NamedColor::red());
        held->hide();
        column->addWidget(held);
        // Only a complete combination replaces the stored one. The field empties at the first
        // key pressed, so a lone modifier (a tap of Alt, the Alt of the Alt+F4 that closes the
        // window), Esc and a refused bare key end the editing with nothing typed: the stored
        // combination comes back. Stored first, so a combination the X server refuses (logged)
        // is still shown and kept. One combination has one shortcut: another's is refused.
        connect(recorder, &QKeySequenceEdit::editingFinished, this, [this, index, recorder, name] {
            const QKeySequence typed = recorder->keySequence();
            if (typed.isEmpty()) {
                recorder->setKeySequence(storedShortcut(name));
                showHeld(index, {});
                return;
            }
            for (const QString& other : KeyboardShortcuts::names())
                if (other != name && storedShortcut(other) == typed) {
                    refuseHeld(index, typed, other);
                    return;
                }
            showHeld(index, {});
            KeyboardShortcuts::write(name, typed);
            GlobalShortcuts::shared().bind(name, typed);
        });
        connect(clear, &QToolButton::clicked, this, [this, index, recorder, name] {
            recorder->clear();
            showHeld(index, {});
            KeyboardShortcuts::write(name, {});
            GlobalShortcuts::shared().unbind(name);
        });
        if (!m_rows.isEmpty()) form->addDivider();
        auto* row = new SettingsRow(control, form);
        form->addWidget(row);
        m_rows.append(row);
        m_recorders.append(recorder);
        m_clearButtons.append(clear);
        m_heldMessages.append(held);
        m_held.append(Held{});
    }
    layout->addWidget(form);
    layout->addStretch();

    // A combination of ours is grabbed from the whole desktop, so its key never reaches the
    // field: while a field has the keyboard, the grab tells which shortcut the keys belong to.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        auto* recorder = qobject_cast<ShortcutField*>(now);
        GlobalShortcuts::shared().setRecordingField(m_recorders.contains(recorder) ? recorder : nullptr);
    });
    connect(&GlobalShortcuts::shared(), &GlobalShortcuts::heldCombinationPressed, this, [this](const QString& holder) {
        for (int i = 0; i < m_recorders.size(); ++i) {
            if (!m_recorders[i]->hasFocus()) continue;
            if (holder == items[i].name) {
                m_recorders[i]->setKeySequence(storedShortcut(holder));
                showHeld(i, {});
            } else {
                refuseHeld(i, GlobalShortcuts::shared().boundShortcut(holder).value_or(QKeySequence()), holder);
            }
        }
    });
    retranslate();
}

void ShortcutsSettingsPage::refuseHeld(int index, const QKeySequence& keys, const QString& holder) {
    m_recorders[index]->setKeySequence(storedShortcut(items[index].name));
    showHeld(index, {keys, holder});
}

void ShortcutsSettingsPage::showHeld(int index, const Held& held) {
    m_held[index] = held;
    QLabel* message = m_heldMessages[index];
    const auto holder = std::find_if(std::begin(items), std::end(items),
                                     [&](const ShortcutItem& item) { return item.name == held.holder; });
    if (holder == std::end(items)) {
        message->clear();
        message->hide();
        return;
    }
    message->setText(localizedText("shortcut_held_by")
                         .arg(held.keys.toString(QKeySequence::NativeText), localizedText(holder->labelKey)));
    message->show();
}

QString ShortcutsSettingsPage::heldMessage(int index) const {
    return m_heldMessages.value(index) && m_heldMessages[index]->isVisibleTo(this) ? m_heldMessages[index]->text()
                                                                                   : QString();
}

void ShortcutsSettingsPage::retranslate() {
    for (int i = 0; i < m_rows.size(); ++i) {
        m_rows[i]->setText(localizedText(items[i].labelKey));
        m_recorders[i]->setToolTip(localizedText("shortcut_press_keys"));
        // The fields and their buttons name the action they set, not only "Clear" three times.
        const QString action = localizedText(items[i].labelKey);
        m_recorders[i]->setName(localizedFormat("shortcut_field_name", {action}));
        m_clearButtons[i]->setAccessibleName(localizedFormat("shortcut_clear_name", {action}));
        m_recorders[i]->setRefusalText(localizedText("shortcut_needs_modifier"));
        // The field takes its prompt when it is made and when it is emptied, not on a language change.
        if (auto* field = m_recorders[i]->findChild<QLineEdit*>())
            field->setPlaceholderText(localizedText("shortcut_press_keys"));
        m_clearButtons[i]->setText(localizedText("shortcut_clear"));
        showHeld(i, m_held[i]);
    }
}

void ShortcutsSettingsPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

} // namespace qv
