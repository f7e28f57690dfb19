#include "ui/sidebar/sidebar.h"

#include "editing/timeline_view_model.h"
#include "scene/scene3d.h"
#include "ui/common/own_keys.h"
#include "ui/common/tab_order.h"
#include "ui/sidebar/edit_sidebar.h"
#include "ui/sidebar/layout_config_panel.h"
#include "ui/sidebar/pill_button.h"
#include "ui/sidebar/sidebar_style.h"
#include "ui/sidebar/symbol_button.h"
#include "ui/sidebar/zoom_config_panel.h"

#include <QApplication>
#include <QScrollArea>
#include <QVBoxLayout>

namespace qv {

namespace {

template <class Block>
qsizetype indexOfId(const QList<Block>& blocks, const QString& id) {
    for (qsizetype k = 0; k < blocks.size(); ++k)
        if (blocks[k].id == id)
            return k;
    return -1;
}

} // namespace

Sidebar::Sidebar(TimelineViewModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
    setFixedWidth(EditSidebar::totalWidth);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    for (auto signal : {&TimelineViewModel::selectedZoomGroupIdChanged,
                        &TimelineViewModel::selectedLayoutGroupIdChanged, &TimelineViewModel::changed})
        connect(&model, signal, this, &Sidebar::showChoice);
    if (const std::shared_ptr<Scene3D> scene = model.scene()) {
        connect(scene.get(), &Scene3D::scenesChanged, this, &Sidebar::showChoice);
        connect(scene.get(), &Scene3D::layoutGroupsChanged, this, &Sidebar::showChoice);
    }
    showChoice();
}

EditSidebar* Sidebar::tabs() const {
    return m_shown == Shown::Tabs ? static_cast<EditSidebar*>(m_content) : nullptr;
}

ZoomConfigPanel* Sidebar::zoomPanel() const {
    return m_shown == Shown::ZoomBlock ? static_cast<ZoomConfigPanel*>(m_content) : nullptr;
}

LayoutConfigPanel* Sidebar::layoutPanel() const {
    return m_shown == Shown::LayoutBlock ? static_cast<LayoutConfigPanel*>(m_content) : nullptr;
}

Sidebar::Choice Sidebar::choose() const {
    const std::shared_ptr<Scene3D> scene = m_model.scene();
    if (!scene)
        return {};
    const QString zoomId = m_model.selectedZoomGroupId();
    if (!zoomId.isEmpty())
        if (const qsizetype index = indexOfId(scene->scenes(), zoomId); index >= 0)
            return {Shown::ZoomBlock, index, zoomId};
    const QString layoutId = m_model.selectedLayoutGroupId();
    if (!layoutId.isEmpty())
        if (const qsizetype index = indexOfId(scene->layoutGroups(), layoutId); index >= 0)
            return {Shown::LayoutBlock, index, layoutId};
    return {Shown::Tabs, -1, {}};
}

void Sidebar::showChoice() {
    const Choice choice = choose();
    if (m_choice == choice)
        return;
    m_choice = choice;
    // The focused control goes with its view ("Back", a block removed): the keyboard stays in the
    // sidebar, on what the new view is about, and comes as it went.
    QWidget* focused = QApplication::focusWidget();
    const bool hadFocus = m_view && focused && m_view->isAncestorOf(focused);
    const Qt::FocusReason reason = hadFocus && hasKeyboardFocus(*focused) ? Qt::TabFocusReason : Qt::OtherFocusReason;
    if (m_view) {
        m_layout->removeWidget(m_view);
        m_view->hide();
        m_view->deleteLater(); // the change may come from a control inside it
    }
    m_view = nullptr;
    m_content = nullptr;
    m_shown = choice.shown;
    switch (choice.shown) {
    case Shown::Nothing: return;
    case Shown::Tabs: m_content = m_view = new EditSidebar(m_model, this); break;
    case Shown::ZoomBlock:
    case Shown::LayoutBlock: {
        QScrollArea* area = makeSidebarScrollArea(this);
        if (choice.shown == Shown::ZoomBlock)
            m_content = new ZoomConfigPanel(m_model, choice.index);
        else
            m_content = new LayoutConfigPanel(m_model, choice.index);
        area->setWidget(m_content);
        m_content->setAutoFillBackground(false);
        m_view = area;
        break;
    }
    }
    m_layout->addWidget(m_view);
    if (QWidget* before = tabStopBefore(*this))
        moveTabStopsAfter(*before, *m_view);
    if (hadFocus) {
        if (EditSidebar* sidebar = tabs())
            sidebar->tabButton(sidebar->selectedTab())->setFocus(reason);
        else if (ZoomConfigPanel* zoom = zoomPanel())
            zoom->backButton()->setFocus(reason);
        else if (LayoutConfigPanel* layout = layoutPanel())
            layout->backButton()->setFocus(reason);
    }
}

} // namespace qv
