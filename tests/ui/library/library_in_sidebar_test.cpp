#include "library_panels_fixture.h"

#include "support/screenshots.h"
#include "ui/library/custom_background_selector.h"
#include "ui/library/custom_watermarks_panel.h"
#include "ui/library/library_views.h"
#include "ui/library/swatch_grid.h"
#include "ui/sidebar/edit_sidebar.h"

#include <QApplication>

using namespace qv;
using namespace qv::test;

// The library's views in the editor's sidebar.
using LibraryInSidebarTest = LibraryPanelsTest;

TEST_F(LibraryInSidebarTest, EachBackgroundKindAndTheWatermarksPageShowInTheSidebar) {
    EditSidebar sidebar(*model);
    show(sidebar, 320);
    window->resize(320, 760);
    for (const auto& [type, name] : {std::pair{BackgroundType::Wallpaper, "wallpaper"},
                                     {BackgroundType::Gradient, "gradient"},
                                     {BackgroundType::Color, "color"},
                                     {BackgroundType::Custom, "custom"}}) {
        scene->setBackgroundType(type);
        QApplication::processEvents();
        if (type == BackgroundType::Custom)
            EXPECT_TRUE(sidebar.findChild<CustomBackgroundSelector*>());
        else
            EXPECT_TRUE(sidebar.findChild<SwatchGrid*>());
        saveScreenshot(*window, QStringLiteral("library_in_sidebar_background_") + QString::fromLatin1(name));
    }
    sidebar.selectTab(SidebarTab::Watermarks);
    QApplication::processEvents();
    CustomWatermarksPanel* page = sidebar.findChild<CustomWatermarksPanel*>();
    ASSERT_TRUE(page);
    saveScreenshot(*window, QStringLiteral("library_in_sidebar_watermarks"));
}
