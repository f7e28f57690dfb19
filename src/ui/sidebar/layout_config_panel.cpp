#include "ui/sidebar/layout_config_panel.h"

#include "editing/timeline_view_model.h"
#include "project/localized_text.h"
#include "scene/scene3d.h"
#include "ui/common/choice_set.h"
#include "ui/common/named_colors.h"
#include "ui/common/text_styles.h"
#include "ui/sidebar/layout_camera_settings.h"
#include "ui/sidebar/pill_button.h"
#include "ui/sidebar/sidebar_style.h"
#include "ui/sidebar/sidebar_switch_row.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace qv {

namespace {

const char* tabTitleKey(LayoutGroupType type) {
    switch (type) {
    case LayoutGroupType::Closed: return "关闭";
    case LayoutGroupType::Fullscreen: return "全屏";
    default: return "默认";
    }
}

} // namespace

LayoutConfigPanel::LayoutConfigPanel(TimelineViewModel& model, qsizetype blockIndex, QWidget* parent)
    : QWidget(parent), m_model(model), m_index(blockIndex) {
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(12);
    m_back = new PillButton(this);
    m_back->setObjectName(QStringLiteral("backButton"));
    m_back->setSymbol(QStringLiteral("chevron.left"), 12);
    connect(m_back, &QAbstractButton::clicked, this, &LayoutConfigPanel::goBack);
    layout->addWidget(m_back, 0, Qt::AlignLeft);
    layout->addSpacing(8);

    m_invalid = new QLabel(this);
    QPalette red = m_invalid->palette();
    red.setColor(QPalette::WindowText, NamedColor::red());
    m_invalid->setPalette(red);
    m_invalid->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(m_invalid);

    m_content = new QWidget(this);
    auto* content = new QVBoxLayout(m_content);
    content->setSpacing(16);
    m_title = makeSidebarTitle(m_content);
    content->addWidget(m_title);
    auto* tabs = new QHBoxLayout;
    tabs->setSpacing(8);
    tabs->addStretch(1);
    for (std::size_t k = 0; k < tabTypes.size(); ++k) {
        auto* tab = new PillButton(m_content);
        tab->setAccentColor(AppColor::layoutTrack());
        tab->setFont(textStyleFont(TextStyle::Caption));
        tab->setPadding(12, 8);
        connect(tab, &QAbstractButton::clicked, this, [this, type = tabTypes[k]] { chooseTab(type); });
        m_tabs[k] = tab;
        tabs->addWidget(tab);
    }
    tabs->addStretch(1);
    // They choose the block's kind, not a page: a choice, not tabs.
    markChoices({m_tabs.begin(), m_tabs.end()});
    content->addLayout(tabs);
    content->addSpacing(8);

    m_cameraSettings = new LayoutCameraSettings(model, blockIndex, m_content);
    content->addWidget(m_cameraSettings);
    // On under "是否禁用" means the block is in force.
    m_enabledRow = new SidebarSwitchRow(
        "是否禁用",
        [this] { return !isValidIndex() || !m_model.scene()->layoutGroups()[m_index].isDisabled; },
        [this](bool enabled) {
            if (isValidIndex() && enabled == m_model.scene()->layoutGroups()[m_index].isDisabled)
                m_model.toggleLayoutDisabled(m_index);
        },
        m_content);
    content->addWidget(m_enabledRow);
    layout->addWidget(m_content);
    layout->addStretch(1);

    connect(&model, &TimelineViewModel::changed, this, &LayoutConfigPanel::refresh);
    if (const std::shared_ptr<Scene3D> scene = model.scene())
        connect(scene.get(), &Scene3D::layoutGroupsChanged, this, &LayoutConfigPanel::refresh);
    retranslate();
    refresh();
}

bool LayoutConfigPanel::isValidIndex() const {
    const std::shared_ptr<Scene3D> scene = m_model.scene();
    return scene && m_index >= 0 && m_index < scene->layoutGroups().size();
}

LayoutGroupType LayoutConfigPanel::selectedTab() const {
    if (!isValidIndex())
        return LayoutGroupType::Normal;
    const LayoutGroupType type = m_model.scene()->layoutGroups()[m_index].layoutType;
    return type == LayoutGroupType::Base ? LayoutGroupType::Normal : type;
}

void LayoutConfigPanel::chooseTab(LayoutGroupType type) {
    if (isValidIndex())
        m_model.updateLayoutType(m_index, type);
}

void LayoutConfigPanel::goBack() {
    m_model.setSelectedLayoutGroupId(QString());
}

PillButton* LayoutConfigPanel::tabButton(LayoutGroupType type) const {
    for (std::size_t k = 0; k < tabTypes.size(); ++k)
        if (tabTypes[k] == type)
            return m_tabs[k];
    return nullptr;
}

void LayoutConfigPanel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void LayoutConfigPanel::retranslate() {
    m_back->setText(localizedText("back"));
    m_back->updateGeometry();
    m_invalid->setText(localizedText("Invalid layout index"));
    m_title->setText(localizedText("layout_configuration"));
    for (std::size_t k = 0; k < tabTypes.size(); ++k) {
        m_tabs[k]->setText(localizedText(tabTitleKey(tabTypes[k])));
        m_tabs[k]->updateGeometry();
    }
}

void LayoutConfigPanel::refresh() {
    const bool valid = isValidIndex();
    m_invalid->setVisible(!valid);
    m_content->setVisible(valid);
    if (!valid)
        return;
    const LayoutGroupType tab = selectedTab();
    for (std::size_t k = 0; k < tabTypes.size(); ++k)
        m_tabs[k]->setSelected(tabTypes[k] == tab);
    m_cameraSettings->setVisible(tab == LayoutGroupType::Normal);
    m_enabledRow->setVisible(tab != LayoutGroupType::Normal);
    m_cameraSettings->refresh();
    m_enabledRow->refresh();
}

} // namespace qv
