#include "sidebar_fixture.h"

#include "ui/library/custom_watermarks_panel.h"

#include "ui/sidebar/background_panel.h"
#include "ui/sidebar/cursor_panel.h"
#include "ui/sidebar/edit_sidebar.h"
#include "ui/sidebar/layout_config_panel.h"
#include "ui/sidebar/pill_button.h"
#include "ui/sidebar/sidebar.h"
#include "ui/sidebar/sidebar_style.h"
#include "ui/sidebar/symbol_button.h"
#include "ui/sidebar/zoom_config_panel.h"

#include <QImage>
#include <QScrollArea>

#include <cmath>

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
    EXPECT_TRUE(qobject_cast<CustomWatermarksPanel*>(tabs->page()));
}

// The selected tab's symbol is drawn heavier, as a font's semibold against its regular: more ink
// but no blot, drawn at one and two device pixels per point, keeping its solid core.
TEST_F(SidebarFrameTest, TheSelectedTabsSymbolIsHeavier) {
    struct Ink {
        double coverage = 0;
        int solid = 0;
    };
    const auto inkOf = [](const QPixmap& picture) {
        Ink ink;
        const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const int alpha = qAlpha(image.pixel(x, y));
                ink.coverage += alpha / 255.0;
                ink.solid += alpha == 255;
            }
        return ink;
    };
    for (SidebarTab tab : sidebarTabs)
        for (const qreal ratio : {1.0, 2.0}) {
            SCOPED_TRACE(symbolName(tab).toStdString() + " at " + std::to_string(ratio));
            const QPixmap regular = sidebarSymbol(symbolName(tab), 20, Qt::black, ratio);
            const QPixmap semibold = sidebarSymbol(symbolName(tab), 20, Qt::black, ratio, SymbolWeight::Semibold);
            ASSERT_FALSE(regular.isNull());
            EXPECT_EQ(semibold.size(), regular.size());
            EXPECT_EQ(semibold.devicePixelRatio(), ratio);
            const Ink light = inkOf(regular);
            const Ink heavy = inkOf(semibold);
            EXPECT_GT(heavy.coverage, 1.08 * light.coverage) << light.coverage << " " << heavy.coverage;
            EXPECT_LT(heavy.coverage, 1.6 * light.coverage) << light.coverage << " " << heavy.coverage;
            EXPECT_GE(heavy.solid, light.solid);
        }

    // On the bar: each tab's symbol covers more of its button while selected than while not, each
    // measured between its own fill and its own symbol colour.
    auto* tabs = new EditSidebar(*viewModel, &host);
    host.show();
    const auto coverage = [](SymbolButton& button, const QColor& symbol) {
        const QImage image = button.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QColor fill = image.pixelColor(image.width() / 2, 3);
        const auto distance = [](const QColor& a, const QColor& b) {
            return std::hypot(a.redF() - b.redF(), a.greenF() - b.greenF(), a.blueF() - b.blueF());
        };
        const double full = distance(symbol, fill);
        double sum = 0;
        for (int y = 4; y < image.height() - 4; ++y)
            for (int x = 4; x < image.width() - 4; ++x)
                sum += std::min(1.0, distance(image.pixelColor(x, y), fill) / full);
        return sum;
    };
    for (SidebarTab tab : sidebarTabs) {
        SCOPED_TRACE(symbolName(tab).toStdString());
        SymbolButton& button = *tabs->tabButton(tab);
        const SidebarTab other = tab == SidebarTab::Background ? SidebarTab::Audio : SidebarTab::Background;
        click(*tabs->tabButton(other));
        ASSERT_FALSE(button.isSelected());
        const double unselected = coverage(button, button.palette().color(QPalette::ButtonText));
        click(button);
        ASSERT_TRUE(button.isSelected());
        const double selected = coverage(button, AppColor::appAccent());
        EXPECT_GT(selected, 1.08 * unselected) << unselected << " " << selected;
    }
}
