#include "ui/library/watermark_presets_section.h"

#include "project/localized_text.h"
#include "ui/common/motion_curves.h"
#include "ui/common/named_colors.h"
#include "ui/common/own_keys.h"
#include "ui/common/plain_text.h"
#include "ui/common/prominent_button.h"
#include "ui/common/tab_order.h"
#include "ui/common/text_field_focus_manager.h"
#include "ui/common/text_styles.h"
#include "ui/library/library_icons.h"
#include "ui/library/library_texts.h"

#include <QApplication>
#include <QFontInfo>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {
WatermarkPresetsSection::WatermarkPresetsSection(WatermarkPositionPresetManager& presets, QWidget* parent)
    : QWidget(parent), m_presets(presets), m_saveButton(new QPushButton), m_nameRow(new QWidget),
      m_nameField(new QLineEdit), m_confirmButton(new QToolButton), m_cancelButton(new QToolButton),
      m_savedRow(new QWidget), m_savedLabel(new QLabel), m_savedOpacity(new QGraphicsOpacityEffect(m_savedRow)),
      m_listTitle(new QLabel), m_noPresets(new QLabel),
      m_rows(new QVBoxLayout) {
    // The save section and the list stand apart as the editor's own rows do.
    auto* sections = new QVBoxLayout(this);
    sections->setContentsMargins(0, 0, 0, 0);
    sections->setSpacing(12);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 6, 0, 0);
    column->setSpacing(8);
    sections->addLayout(column);

    m_saveButton->setDefault(true);
    makeProminent(*m_saveButton);
    connect(m_saveButton, &QPushButton::clicked, this, &WatermarkPresetsSection::beginPresetNameEntry);
    column->addWidget(m_saveButton, 0, Qt::AlignLeft);

    auto* nameLayout = new QHBoxLayout(m_nameRow);
    nameLayout->setContentsMargins(4, 0, 4, 0);
    // The check and the cross are as big as the name's text beside them.
    const int fieldText = QFontInfo(m_nameField->font()).pixelSize();
    m_confirmButton->setAutoRaise(true);
    m_confirmButton->setIconSize(QSize(fieldText, fieldText));
    m_confirmButton->setIcon(librarySymbolIcon(QStringLiteral("checkmark_circle_fill"), NamedColor::green(), fieldText));
    m_cancelButton->setAutoRaise(true);
    m_cancelButton->setIconSize(QSize(fieldText, fieldText));
    m_cancelButton->setIcon(librarySymbolIcon(QStringLiteral("xmark_circle_fill"), NamedColor::secondaryText(), fieldText));
    nameLayout->addWidget(m_nameField, 1);
    nameLayout->addWidget(m_confirmButton);
    nameLayout->addWidget(m_cancelButton);
    column->addWidget(m_nameRow);
    connect(m_nameField, &QLineEdit::returnPressed, this, &WatermarkPresetsSection::submitName);
    connect(m_nameField, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_confirmButton->setEnabled(!text.isEmpty()); });
    connect(m_confirmButton, &QToolButton::clicked, this, &WatermarkPresetsSection::submitName);
    connect(m_cancelButton, &QToolButton::clicked, this, &WatermarkPresetsSection::cancelPresetNameEntry);
    m_confirmButton->setEnabled(false);
    m_nameRow->hide();
    // Typing a name never cuts, deletes or plays.
    TextFieldFocusManager::shared().track(m_nameField);

    auto* savedLayout = new QHBoxLayout(m_savedRow);
    savedLayout->setContentsMargins(0, 0, 0, 0);
    savedLayout->setSpacing(6);
    auto* savedIcon = new QLabel;
    m_savedLabel->setFont(textStyleFont(TextStyle::Caption));
    const int caption = QFontInfo(m_savedLabel->font()).pixelSize();
    savedIcon->setPixmap(
        librarySymbol(QStringLiteral("checkmark_circle_fill"), NamedColor::green(), caption, devicePixelRatioF()));
    savedLayout->addWidget(savedIcon);
    savedLayout->addWidget(m_savedLabel);
    savedLayout->addStretch();
    setTextColor(*m_savedLabel, NamedColor::secondaryText());
    column->addWidget(m_savedRow);
    m_savedRow->hide();
    m_savedOpacity->setOpacity(0);
    m_savedRow->setGraphicsEffect(m_savedOpacity);
    m_savedFade.setTargetObject(m_savedOpacity);
    m_savedFade.setPropertyName("opacity");
    m_savedFade.setDuration(fadeMilliseconds);
    m_savedFade.setEasingCurve(easeInOutCurve());
    // Faded out, the row gives its place back.
    connect(&m_savedFade, &QPropertyAnimation::finished, this, [this] {
        if (!m_saveSucceeded)
            m_savedRow->hide();
    });

    auto* list = new QVBoxLayout;
    list->setContentsMargins(0, 4, 0, 0);
    list->setSpacing(6);
    m_listTitle->setFont(textStyleFont(TextStyle::Subheadline, QFont::Medium));
    list->addWidget(m_listTitle);
    m_noPresets->setFont(textStyleFont(TextStyle::Caption));
    setTextColor(*m_noPresets, NamedColor::secondaryText());
    list->addWidget(m_noPresets);
    m_rows->setSpacing(6);
    list->addLayout(m_rows);
    sections->addLayout(list);

    connect(&m_presets, &WatermarkPositionPresetManager::presetsChanged, this, &WatermarkPresetsSection::rebuildList);
    retranslate();
}

void WatermarkPresetsSection::retranslate() {
    m_saveButton->setText(localizedText("save_current_as_preset"));
    m_nameField->setPlaceholderText(localizedText("preset_name"));
    m_nameField->setAccessibleName(m_nameField->placeholderText());
    m_confirmButton->setToolTip(localizedText("save_preset"));
    m_confirmButton->setAccessibleName(m_confirmButton->toolTip());
    m_cancelButton->setToolTip(localizedText("cancel"));
    m_cancelButton->setAccessibleName(m_cancelButton->toolTip());
    m_savedLabel->setText(localizedTextOr("preset_saved", QStringLiteral("Preset saved")));
    m_listTitle->setText(localizedText("position_presets"));
    m_noPresets->setText(localizedTextOr("no_presets", QStringLiteral("No presets yet")));
    rebuildList();
}

void WatermarkPresetsSection::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void WatermarkPresetsSection::rebuildList() {
    // Which button of which row has the focus, to give it back once the rows are new.
    struct Focused {
        qsizetype row;
        QString presetId;
        bool onDelete;
        Qt::FocusReason reason;
    };
    std::optional<Focused> focused;
    // The window's focus, even while another window is active.
    const QWidget* focus = window()->focusWidget();
    for (qsizetype k = 0; k < m_shownRows.size(); ++k)
        for (QPushButton* button : {m_shownRows[k].apply, m_shownRows[k].remove})
            if (button == focus)
                focused = Focused{k, m_shownRows[k].presetId, button == m_shownRows[k].remove,
                                  hasKeyboardFocus(*button) ? Qt::TabFocusReason : Qt::OtherFocusReason};
    m_shownRows.clear();
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Rows made now would come last in the window's Tab order: they follow the save section.
    QWidget* tabStop = m_cancelButton;
    for (const WatermarkPositionPreset& preset : m_presets.presets()) {
        if (preset.isBuiltIn)
            continue;
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("presetRow"));
        row->setAttribute(Qt::WA_StyledBackground);
        row->setStyleSheet(QStringLiteral("#presetRow { background: %1; border-radius: 4px; }")
                               .arg(styleSheetColor(withAlpha(NamedColor::secondaryText(), 0.06))));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(8, 4, 8, 4);
        layout->setSpacing(8);
        auto* name = plainTextLabel(preset.name);
        name->setFont(textStyleFont(TextStyle::Caption));
        layout->addWidget(name, 1);
        auto* apply = new QPushButton(localizedText("apply"));
        auto* remove = new QPushButton(localizedText("delete"));
        // Every row has the same two words; a screen reader needs the preset they act on.
        apply->setAccessibleName(localizedFormat("apply_preset_named", {preset.name}));
        remove->setAccessibleName(localizedFormat("delete_preset_named", {preset.name}));
        for (QPushButton* button : {apply, remove}) {
            button->setFlat(true);
            button->setCursor(Qt::PointingHandCursor);
            layout->addWidget(button);
        }
        connect(apply, &QPushButton::clicked, this, [this, preset] { emit applyRequested(preset); });
        connect(remove, &QPushButton::clicked, this, [this, id = preset.id] { emit deleteRequested(id); });
        m_rows->addWidget(row);
        moveTabStopsAfter(*tabStop, *row);
        tabStop = remove;
        m_shownRows.append({preset.id, apply, remove});
    }
    m_noPresets->setVisible(m_shownRows.isEmpty());
    if (!focused)
        return;
    // The same preset's row, else the row now in its place, else the one before it.
    qsizetype row = std::min(focused->row, m_shownRows.size() - 1);
    for (qsizetype k = 0; k < m_shownRows.size(); ++k)
        if (m_shownRows[k].presetId == focused->presetId)
            row = k;
    QWidget* target = m_saveButton;
    if (row >= 0)
        target = focused->onDelete ? m_shownRows[row].remove : m_shownRows[row].apply;
    else if (isNameEntryShown())
        target = m_nameField;
    target->setFocus(focused->reason);
}

QList<QPushButton*> WatermarkPresetsSection::applyButtons() const {
    QList<QPushButton*> buttons;
    for (const Row& row : m_shownRows)
        buttons.append(row.apply);
    return buttons;
}

QList<QPushButton*> WatermarkPresetsSection::deleteButtons() const {
    QList<QPushButton*> buttons;
    for (const Row& row : m_shownRows)
        buttons.append(row.remove);
    return buttons;
}

void WatermarkPresetsSection::beginPresetNameEntry() {
    // The field takes the keyboard as the button had it: a keyboard user keeps seeing the focus.
    const bool byKeyboard = hasKeyboardFocus(*m_saveButton);
    m_nameRow->show();
    m_nameField->setFocus(byKeyboard ? Qt::TabFocusReason : Qt::OtherFocusReason);
    m_saveButton->hide();
}

void WatermarkPresetsSection::cancelPresetNameEntry() {
    // The keyboard goes back to the save button, not on to the preset rows after the name row
    // (where the next Space would apply a preset), and comes as it went.
    QWidget* focused = QApplication::focusWidget();
    const bool hadFocus = focused && m_nameRow->isAncestorOf(focused);
    m_saveButton->show();
    if (hadFocus)
        m_saveButton->setFocus(hasKeyboardFocus(*focused) ? Qt::TabFocusReason : Qt::OtherFocusReason);
    m_nameRow->hide();
    m_nameField->clear();
}

void WatermarkPresetsSection::submitName() {
    const QString name = m_nameField->text();
    if (name.isEmpty())
        return;
    emit saveRequested(name);
    cancelPresetNameEntry();
    setSavedConfirmationVisible(true);
    QTimer::singleShot(savedConfirmationMilliseconds, this, [this] { setSavedConfirmationVisible(false); });
}

void WatermarkPresetsSection::setSavedConfirmationVisible(bool visible) {
    if (visible == m_saveSucceeded)
        return;
    m_saveSucceeded = visible;
    if (visible)
        m_savedRow->show();
    m_savedFade.stop();
    m_savedFade.setStartValue(m_savedOpacity->opacity());
    m_savedFade.setEndValue(visible ? 1.0 : 0.0);
    m_savedFade.start();
}

double WatermarkPresetsSection::savedConfirmationOpacity() const {
    return m_savedRow->isHidden() ? 0.0 : m_savedOpacity->opacity();
}

bool WatermarkPresetsSection::isNameEntryShown() const {
    return !m_nameRow->isHidden();
}


} // namespace qv
