#include "ui/settings/editor_settings_page.h"

#include "base/settings_keys.h"
#include "project/localized_text.h"
#include "ui/common/focused_wheel.h"
#include "ui/settings/settings_form.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSlider>

#include <cmath>

namespace qv {

EditorSettingsPage::EditorSettingsPage(QWidget* parent)
    : QWidget(parent), m_slider(new QSlider(Qt::Horizontal)), m_field(new QLineEdit), m_unit(new QLabel) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    auto* form = new SettingsForm(this);
    auto* control = new QWidget(form);
    auto* controls = new QHBoxLayout(control);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->addWidget(m_slider);
    controls->addWidget(m_field);
    controls->addWidget(m_unit);
    m_slider->setRange(0, 40);
    m_slider->setSingleStep(1);
    m_slider->setFixedWidth(100);
    takeWheelOnlyWhenFocused(*m_slider);
    m_field->setFixedWidth(50);
    m_field->setAlignment(Qt::AlignRight);
    m_row = new SettingsRow(control, form, SettingsRow::Control::natural, m_slider);
    form->addWidget(m_row);
    layout->addWidget(form);
    layout->addStretch();

    retranslate();
    showStoredValue();
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        SettingsKeys::throttleInterval.write(double(value));
        showStoredValue();
    });
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Anything else stays as typed and is not stored; a new value rewrites the field ("+7" reads
        // "7"), the same value leaves it as typed ("07").
        const auto value = acceptedInterval(text);
        if (!value || double(*value) == SettingsKeys::throttleInterval.read()) return;
        SettingsKeys::throttleInterval.write(double(*value));
        // After the key event: a line edit rewritten inside its own edit loses the next keys.
        QMetaObject::invokeMethod(this, &EditorSettingsPage::showStoredValue, Qt::QueuedConnection);
    });
}

std::optional<int> EditorSettingsPage::acceptedInterval(const QString& text) {
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    if (!integer.match(text).hasMatch()) return std::nullopt;
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 1 || value > 40) return std::nullopt;
    return value;
}

void EditorSettingsPage::showStoredValue() {
    const double stored = SettingsKeys::throttleInterval.read();
    // A stored value outside the integer range (only by editing the settings file) shows as 0.
    const int whole = std::isfinite(stored) && std::fabs(stored) < 2e9 ? int(std::trunc(stored)) : 0;
    const QSignalBlocker blocker(m_slider);
    m_slider->setValue(whole);
    m_field->setText(QString::number(whole));
}

void EditorSettingsPage::retranslate() {
    m_row->setText(localizedText("preview_interval"));
    m_field->setAccessibleName(localizedText("preview_interval"));
    m_unit->setText(localizedText("ms"));
    // Both set the interval; the field's unit stands beside it.
    m_slider->setAccessibleName(m_row->label()->text());
    m_field->setAccessibleName(m_row->label()->text());
    m_field->setAccessibleDescription(m_unit->text());
}

void EditorSettingsPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

} // namespace qv
