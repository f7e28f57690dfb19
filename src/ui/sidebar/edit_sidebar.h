#pragma once

#include "ui/sidebar/sidebar_tab.h"

#include <QWidget>

#include <array>

class QScrollArea;

namespace qv {

class SymbolButton;
class TimelineViewModel;

// The tabbed sidebar: a narrow bar of five tab buttons, a divider, and a scrolling column with
// the page of the selected tab. A page is made anew each time its tab is selected. The
// selected tab lives only here: a new sidebar starts on the background page.
class EditSidebar : public QWidget {
    Q_OBJECT

public:
    static constexpr int tabBarWidth = 48;
    static constexpr int contentWidth = 271;
    static constexpr int pageWidth = 239; // the column less 16 points on either side
    static constexpr int totalWidth = tabBarWidth + 1 + contentWidth;

    explicit EditSidebar(TimelineViewModel& model, QWidget* parent = nullptr);

    SidebarTab selectedTab() const { return m_selectedTab; }
    // Shows the tab's page; selecting the selected tab changes nothing.
    void selectTab(SidebarTab tab);
    SymbolButton* tabButton(SidebarTab tab) const;
    QWidget* page() const { return m_page; }
    QScrollArea* column() const { return m_column; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    QWidget* makePage(SidebarTab tab, QWidget* parent);

    TimelineViewModel& m_model;
    SidebarTab m_selectedTab = SidebarTab::Background;
    std::array<SymbolButton*, 5> m_tabButtons{};
    QScrollArea* m_column = nullptr;
    QWidget* m_page = nullptr;
};

} // namespace qv
