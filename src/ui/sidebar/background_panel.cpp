#include "ui/sidebar/background_panel.h"

#include "editing/appearance_commands.h"
#include "project/localized_text.h"
#include "ui/common/choice_set.h"
#include "ui/common/tab_order.h"
#include "ui/sidebar/pill_button.h"
#include "ui/sidebar/scene_setting_row.h"
#include "ui/library/library_views.h"
#include "ui/sidebar/sidebar_style.h"
#include "ui/sidebar/value_text.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace qv {

namespace {

// A whole-display recording fills the frame with square corners; any other capture is framed.
bool isDisplayRecording(const TimelineViewModel& model) {
    const std::shared_ptr<Scene3D> scene = model.scene();
    return !scene || scene->streamType() == StreamType::Screen;
}

// Between the kind buttons, across and down.
constexpr int kindSpacing = 8;

} // namespace

BackgroundPanel::BackgroundPanel(TimelineViewModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    m_title = makeSidebarTitle(this);
    layout->addWidget(m_title);

    m_kindRows = new QVBoxLayout;
    m_kindRows->setSpacing(kindSpacing);
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        auto* button = new PillButton(this);
        // As wide as its label, however wide the page.
        button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        connect(button, &QAbstractButton::clicked, this, [this, type = kinds[k]] { chooseKind(type); });
        m_kindButtons[k] = button;
    }
    markChoices({m_kindButtons.begin(), m_kindButtons.end()});
    layout->addLayout(m_kindRows);
    layout->addSpacing(8);

    m_pickerHolder = new QVBoxLayout;
    m_pickerHolder->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_pickerHolder);
    layout->addStretch(1);

    const auto addRow = [this, layout](SidebarSliderRow::Spec spec) {
        auto* row = new SidebarSliderRow(std::move(spec), this);
        m_rows.append(row);
        layout->addWidget(row);
    };
    addRow(sceneSettingRow<ShadowSizeCommand>(model, "shadow_size", 0, 1, &Scene3D::shadowSize,
                                              &Scene3D::setShadowSize, qOverload<double>(&percentText), [] { return 0.3; }));
    addRow(sceneSettingRow<ShadowOpacityCommand>(model, "shadow_opacity", 0, 1, &Scene3D::shadowOpacity,
                                                 &Scene3D::setShadowOpacity, qOverload<double>(&percentText), [] { return 0.5; }));
    addRow(sceneSettingRow<ShadowBlurCommand>(model, "shadow_blur", 0, 1, &Scene3D::shadowBlur,
                                              &Scene3D::setShadowBlur, qOverload<double>(&percentText), [] { return 0.4; }));
    addRow(sceneSettingRow<CornerRadiusCommand>(model, "corner_radius", 0, 100, &Scene3D::cornerRadius,
                                                &Scene3D::setCornerRadius, integerText,
                                                [&model] { return isDisplayRecording(model) ? 0.0 : 4.0; }));
    addRow(sceneSettingRow<ScreenScaleCommand>(model, "screen_size", 0.5, 1.0, &Scene3D::scale, &Scene3D::setScale,
                                               twoDecimalText,
                                               [&model] { return isDisplayRecording(model) ? 1.0 : 0.8; }));

    if (const std::shared_ptr<Scene3D> scene = model.scene()) {
        connect(scene.get(), &Scene3D::backgroundTypeChanged, this, &BackgroundPanel::showKind);
        for (auto signal : {&Scene3D::shadowSizeChanged, &Scene3D::shadowOpacityChanged, &Scene3D::shadowBlurChanged,
                            &Scene3D::cornerRadiusChanged, &Scene3D::scaleChanged})
            connect(scene.get(), signal, this, &BackgroundPanel::refreshRows);
    }
    retranslate();
    showKind();
}

void BackgroundPanel::chooseKind(BackgroundType type) {
    const std::shared_ptr<Scene3D> scene = m_model.scene();
    if (!scene || scene->backgroundType() == type)
        return;
    runSidebarCommand(m_model, std::make_shared<BackgroundTypeCommand>(scene.get(), scene->backgroundType(), type));
}

PillButton* BackgroundPanel::kindButton(BackgroundType type) const {
    for (std::size_t k = 0; k < kinds.size(); ++k)
        if (kinds[k] == type)
            return m_kindButtons[k];
    return nullptr;
}

void BackgroundPanel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void BackgroundPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrangeKindButtons();
}

void BackgroundPanel::arrangeKindButtons() {
    // As many to a row as fit: all four, else two and two, else one each.
    int columns = int(kinds.size());
    for (; columns > 1; columns /= 2) {
        bool fits = true;
        for (std::size_t first = 0; first < kinds.size() && fits; first += std::size_t(columns)) {
            int needed = -kindSpacing;
            for (std::size_t k = first; k < std::min(kinds.size(), first + std::size_t(columns)); ++k)
                needed += kindSpacing + m_kindButtons[k]->sizeHint().width();
            fits = needed <= contentsRect().width();
        }
        if (fits)
            break;
    }
    if (columns == m_kindColumns)
        return;
    m_kindColumns = columns;
    while (QLayoutItem* row = m_kindRows->takeAt(0)) {
        if (QLayout* buttons = row->layout())
            for (PillButton* button : m_kindButtons)
                buttons->removeWidget(button);
        delete row;
    }
    for (std::size_t first = 0; first < kinds.size(); first += std::size_t(columns)) {
        auto* row = new QHBoxLayout;
        row->setSpacing(kindSpacing);
        row->addStretch(1);
        for (std::size_t k = first; k < std::min(kinds.size(), first + std::size_t(columns)); ++k)
            row->addWidget(m_kindButtons[k]);
        row->addStretch(1);
        m_kindRows->addLayout(row);
    }
}

void BackgroundPanel::retranslate() {
    m_title->setText(localizedText("background"));
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        m_kindButtons[k]->setText(localizedText(titleKey(kinds[k]).toLatin1().constData()));
        m_kindButtons[k]->updateGeometry();
    }
    m_kindColumns = 0;
    arrangeKindButtons();
}

void BackgroundPanel::showKind() {
    const std::shared_ptr<Scene3D> scene = m_model.scene();
    if (!scene)
        return;
    const BackgroundType current = scene->backgroundType();
    for (std::size_t k = 0; k < kinds.size(); ++k)
        m_kindButtons[k]->setSelected(kinds[k] == current);
    if (m_pickerKind == current)
        return;
    if (m_picker) {
        m_pickerHolder->removeWidget(m_picker);
        m_picker->hide();
        m_picker->deleteLater(); // it may be the sender of this change
    }
    m_picker = makeLibraryBackgroundPicker(m_model, current, this);
    m_pickerHolder->addWidget(m_picker);
    moveTabStopsAfter(*m_kindButtons.back(), *m_picker);
    m_pickerKind = current;
}

void BackgroundPanel::refreshRows() {
    for (SidebarSliderRow* row : m_rows)
        row->refresh();
}

} // namespace qv
