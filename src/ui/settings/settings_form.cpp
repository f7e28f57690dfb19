#include "ui/settings/settings_form.h"

#include "ui/common/named_colors.h"

#include <QHBoxLayout>

namespace qv {

SettingsForm::SettingsForm(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("settingsForm"));
    setStyleSheet(QStringLiteral("#settingsForm { background: palette(base); border: 1px solid %1;"
                                 " border-radius: 8px; }")
                      .arg(styleSheetColor(NamedColor::separator())));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 8, 14, 8);
    layout->setSpacing(4);
}

void SettingsForm::addWidget(QWidget* widget) {
    static_cast<QVBoxLayout*>(layout())->addWidget(widget);
}

void SettingsForm::addDivider() {
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(styleSheetColor(NamedColor::separator())));
    addWidget(line);
}

SettingsRow::SettingsRow(QWidget* control, QWidget* parent, Control width, QWidget* named)
    : QWidget(parent), m_label(new QLabel(this)), m_named(named ? named : control) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    if (width == Control::fills) {
        layout->addWidget(m_label, 0, Qt::AlignLeft | Qt::AlignTop);
        layout->addSpacing(12);
        layout->addWidget(control, 1);
    } else {
        m_label->setWordWrap(true);
        layout->addWidget(m_label, 1);
        layout->addSpacing(12);
        layout->addWidget(control, 0, Qt::AlignRight | Qt::AlignVCenter);
    }
    m_label->setBuddy(m_named);
}

void SettingsRow::setText(const QString& text) {
    m_label->setText(text);
    // A shown value (the free space) is read as it is, next to its label.
    if (!qobject_cast<QLabel*>(m_named))
        m_named->setAccessibleName(text);
}

QLabel* makeSecondaryLabel(QWidget* parent, const QFont& font) {
    auto* label = new QLabel(parent);
    label->setFont(font);
    setTextColor(*label, NamedColor::secondaryText());
    label->setWordWrap(true);
    return label;
}

} // namespace qv
