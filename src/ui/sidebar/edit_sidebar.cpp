#include "ui/sidebar/edit_sidebar.h"

#include "project/localized_text.h"
#include "ui/sidebar/audio_panel.h"
#include "ui/sidebar/background_panel.h"
#include "ui/sidebar/camera_panel.h"
#include "ui/sidebar/cursor_panel.h"
#include "ui/library/library_views.h"
#include "ui/sidebar/sidebar_style.h"
#include "ui/sidebar/symbol_button.h"
#include "ui/common/choice_set.h"
#include "ui/common/named_colors.h"
#include "ui/common/own_keys.h"
#include "ui/common/tab_order.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace qv {

namespace {

// The one-point line between the tab bar and the column.
class SidebarDivider : public QWidget {
public:
    explicit SidebarDivider(QWidget* parent) : QWidget(parent) { setFixedWidth(1); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), withAlpha(NamedColor::gray(), 0.3));
    }
};

} // namespace

EditSidebar::EditSidebar(TimelineViewModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
    setFixedWidth(totalWidth);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new QWidget(this);
    bar->setFixedWidth(tabBarWidth);
    auto* barLayout = new QVBoxLayout(bar);
    barLayout->setContentsMargins(8, 12, 8, 12);
    barLayout->setSpacing(12);
    SymbolButton::Look look;
    look.boxSize = 32;
    look.symbolSize = 20;
    QColor selected = AppColor::appAccent();
    selected.setAlphaF(0.2);
    look.selectedFill = selected;
    look.selectedSymbol = AppColor::appAccent();
    look.hoverFill = withAlpha(NamedColor::gray(), 0.1);
    look.selectedWeight = SymbolWeight::Semibold;
    for (std::size_t k = 0; k < sidebarTabs.size(); ++k) {
        auto* button = new SymbolButton(symbolName(sidebarTabs[k]), look, bar);
        connect(button, &QAbstractButton::clicked, this, [this, tab = sidebarTabs[k]] { selectTab(tab); });
        m_tabButtons[k] = button;
        barLayout->addWidget(button, 0, Qt::AlignHCenter);
    }
    barLayout->addStretch(1);
    markPageTabs(*bar, {m_tabButtons.begin(), m_tabButtons.end()});
    layout->addWidget(bar);
    layout->addWidget(new SidebarDivider(this));

    m_column = makeSidebarScrollArea(this);
    m_column->setFixedWidth(contentWidth);
    layout->addWidget(m_column);

    retranslate();
    selectTab(SidebarTab::Background);
}

void EditSidebar::selectTab(SidebarTab tab) {
    if (m_page && tab == m_selectedTab)
        return;
    m_selectedTab = tab;
    for (std::size_t k = 0; k < sidebarTabs.size(); ++k)
        m_tabButtons[k]->setSelected(sidebarTabs[k] == tab);

    // The column keeps its scroll view; only the page in it is replaced.
    auto* holder = new QWidget;
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(16, 12, 16, 12);
    holderLayout->setSpacing(0);
    m_page = makePage(tab, holder);
    m_page->setFixedWidth(pageWidth);
    holderLayout->addWidget(m_page);
    holderLayout->addStretch(1);
    // A page's own control may have asked for this switch, so the old page goes later; taken out
    // of the scroll view it would be a window of its own, left behind if the sidebar went first.
    QWidget* focused = QApplication::focusWidget();
    if (QWidget* old = m_column->takeWidget()) {
        // A control of the page that goes asked for the switch: the keyboard stays on the tab.
        if (focused && old->isAncestorOf(focused))
            m_tabButtons[std::size_t(tab)]->setFocus(hasKeyboardFocus(*focused) ? Qt::TabFocusReason
                                                                               : Qt::OtherFocusReason);
        old->setParent(this);
        old->hide();
        old->deleteLater();
    }
    m_column->setWidget(holder);
    holder->setAutoFillBackground(false); // the column shows the window behind it
    moveTabStopsAfter(*m_tabButtons.back(), *holder);
}

SymbolButton* EditSidebar::tabButton(SidebarTab tab) const {
    return m_tabButtons[std::size_t(tab)];
}

void EditSidebar::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void EditSidebar::retranslate() {
    for (std::size_t k = 0; k < sidebarTabs.size(); ++k) {
        const QString title = localizedText(rawName(sidebarTabs[k]));
        m_tabButtons[k]->setToolTip(title);
        m_tabButtons[k]->setAccessibleName(title);
    }
}

QWidget* EditSidebar::makePage(SidebarTab tab, QWidget* parent) {
    switch (tab) {
    case SidebarTab::Background: return new BackgroundPanel(m_model, parent);
    case SidebarTab::Cursor: return new CursorPanel(m_model, parent);
    case SidebarTab::Camera: return new CameraPanel(m_model, parent);
    case SidebarTab::Watermarks: return makeLibraryWatermarksPage(m_model, parent);
    case SidebarTab::Audio: return new AudioPanel(m_model, parent);
    }
    return new QWidget(parent);
}

} // namespace qv
