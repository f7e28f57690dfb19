#include "sidebar_fixture.h"

#include "ui/sidebar/background_panel.h"
#include "ui/sidebar/cursor_panel.h"
#include "ui/sidebar/edit_sidebar.h"
#include "ui/sidebar/layout_config_panel.h"
#include "ui/sidebar/pill_button.h"
#include "ui/sidebar/sidebar.h"
#include "ui/sidebar/symbol_button.h"
#include "ui/sidebar/zoom_config_panel.h"

#include <QScrollArea>

using namespace qv;
using namespace qv::test;

namespace {

class SidebarFrameTest : public SidebarTest {
public:
    void SetUp() override {
        SidebarTest::SetUp();
        scene->setScenes({zoomBlock(0.5, 2.5, 2.0f, QStringLiteral("Z"))});
        scene->setLayoutGroups({layoutBlock(3.0, 4.0, LayoutGroupType::Normal, QStringLiteral("L"))});
    }
};

} // namespace

TEST_F(SidebarFrameTest, TheSelectionDecidesWhatStandsInTheSidebarsPlace) {
    using Shown = Sidebar::Shown;
    const struct {
        const char* zoomId;
        const char* layoutId;
        Shown shown;
    } cases[] = {
        {"", "", Shown::Tabs},          {"Z", "", Shown::ZoomBlock},   {"", "L", Shown::LayoutBlock},
        {"Z", "L", Shown::ZoomBlock},   {"gone", "L", Shown::LayoutBlock}, {"gone", "gone", Shown::Tabs},
    };
    auto* sidebar = new Sidebar(*viewModel, &host);
    EXPECT_EQ(sidebar->width(), 320);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zoomId) + "/" + c.layoutId);
        viewModel->setSelectedZoomGroupId(QString::fromLatin1(c.zoomId));
        viewModel->setSelectedLayoutGroupId(QString::fromLatin1(c.layoutId));
        EXPECT_EQ(sidebar->shown(), c.shown);
        EXPECT_EQ(sidebar->zoomPanel() != nullptr, c.shown == Shown::ZoomBlock);
        EXPECT_EQ(sidebar->layoutPanel() != nullptr, c.shown == Shown::LayoutBlock);
        EXPECT_EQ(sidebar->tabs() != nullptr, c.shown == Shown::Tabs);
    }
    // A removed block gives its place back; the scene gone leaves nothing.
    viewModel->setSelectedZoomGroupId(QStringLiteral("Z"));
    scene->setScenes({});
    EXPECT_EQ(sidebar->shown(), Shown::Tabs);
    viewModel->setScene(nullptr);
    emit viewModel->changed();
    EXPECT_EQ(sidebar->shown(), Shown::Nothing);
}

TEST_F(SidebarFrameTest, TheSidebarComesBackOnTheBackgroundTab) {
    auto* sidebar = new Sidebar(*viewModel, &host);
    ASSERT_TRUE(sidebar->tabs());
    sidebar->tabs()->selectTab(SidebarTab::Cursor);
    EXPECT_TRUE(qobject_cast<CursorPanel*>(sidebar->tabs()->page()));
    viewModel->setSelectedZoomGroupId(QStringLiteral("Z"));
    ASSERT_TRUE(sidebar->zoomPanel());
    click(*sidebar->zoomPanel()->backButton());
    ASSERT_TRUE(sidebar->tabs());
    EXPECT_EQ(sidebar->tabs()->selectedTab(), SidebarTab::Background);
    EXPECT_TRUE(qobject_cast<BackgroundPanel*>(sidebar->tabs()->page()));
}

TEST_F(SidebarFrameTest, TabsReplaceThePageInOneColumn) {
    auto* tabs = new EditSidebar(*viewModel, &host);
    EXPECT_EQ(tabs->width(), 48 + 1 + 271);
    QScrollArea* column = tabs->column();
    EXPECT_EQ(column->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    for (SidebarTab tab : sidebarTabs) {
        EXPECT_EQ(tabs->tabButton(tab)->toolTip(), QString::fromLatin1(rawName(tab)));
        click(*tabs->tabButton(tab));
        EXPECT_EQ(tabs->selectedTab(), tab);
        EXPECT_EQ(tabs->column(), column) << "the column keeps its scroll view";
        EXPECT_EQ(tabs->page()->width(), 239);
        for (SidebarTab other : sidebarTabs)
            EXPECT_EQ(tabs->tabButton(other)->isSelected(), other == tab);
    }
    QWidget* page = tabs->page();
    click(*tabs->tabButton(SidebarTab::Audio));
    EXPECT_EQ(tabs->page(), page) << "the selected tab again changes nothing";
    click(*tabs->tabButton(SidebarTab::Watermarks));
    EXPECT_EQ(tabs->page()->objectName(), QStringLiteral("watermarksPageSlot"));
}
