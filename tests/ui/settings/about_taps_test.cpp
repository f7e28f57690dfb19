// Quick taps on the about page's notice from the display's real pointer: a quick pair of clicks
// reaches the page as a press and a double click, and both are taps.

#include "support/screenshots.h"
#include "support/test_support.h"
#include "support/xtest_input.h"
#include "ui/common/switch_button.h"
#include "ui/settings/about_settings_page.h"
#include "ui/settings/developer_panel.h"

#include <QCheckBox>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

TEST(AboutPageTaps, FiveQuickClicksOpenTheDeveloperPanel) {
    XTestInput pointer;
    ASSERT_TRUE(pointer.isOpen()) << "no XTest on this display";
    AboutSettingsPage page;
    page.resize(500, 400);
    page.move(60, 60);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    const QPoint notice = page.noticeLine()->mapToGlobal(page.noticeLine()->rect().center());

    // Four quick clicks are not yet five taps; the fifth opens the panel, whatever pairs of them
    // the window system took for double clicks.
    for (int i = 0; i < 4; ++i)
        pointer.click(notice);
    QApplication::processEvents();
    EXPECT_FALSE(page.developerPanel()) << "opened before the fifth tap";
    pointer.click(notice);
    ASSERT_TRUE(waitUntil([&] { return page.developerPanel() && page.developerPanel()->isVisible(); }))
        << "five quick taps did not open the panel";

    // Developer mode is a switch, labelled, not a check box.
    DeveloperPanel& panel = *page.developerPanel();
    EXPECT_TRUE(panel.findChildren<QCheckBox*>().isEmpty());
    ASSERT_TRUE(panel.developerModeSwitch());
    EXPECT_TRUE(panel.developerModeSwitch()->isVisible());
    EXPECT_FALSE(panel.developerModeSwitch()->accessibleName().isEmpty());
    saveScreenshot(panel, QStringLiteral("settings_developer_panel_switch"));
}
