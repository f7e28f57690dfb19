#include "sidebar_fixture.h"

#include "project/localization_tables.h"
#include "support/screenshots.h"
#include "support/xtest_input.h"
#include "ui/sidebar/background_panel.h"
#include "ui/sidebar/edit_sidebar.h"
#include "ui/sidebar/focus_point_canvas.h"
#include "ui/sidebar/pill_button.h"
#include "ui/sidebar/scene_snapshot.h"
#include "ui/sidebar/sidebar_slider_row.h"
#include "ui/sidebar/sidebar.h"
#include "ui/sidebar/symbol_button.h"
#include "ui/sidebar/zoom_config_panel.h"

#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>

using namespace qv;
using namespace qv::test;

namespace {

class SidebarScreens : public SidebarTest {
public:
    void SetUp() override {
        SidebarTest::SetUp();
        // The pictures show the texts a user reads.
        QCoreApplication::installTranslator(&texts);
        scene->setHasMicrophoneAudio(true);
        scene->setHasSystemAudio(true);
        scene->setLayoutGroups({layoutBlock(3.0, 4.0, LayoutGroupType::Normal, QStringLiteral("L"))});
        auto* layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        sidebar = new Sidebar(*viewModel, &host);
        layout->addWidget(sidebar);
        host.resize(320, 940);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }
    void TearDown() override {
        SidebarTest::TearDown();
        QCoreApplication::removeTranslator(&texts);
    }
    void settle() {
        runQueuedWork();
        QTest::qWait(50);
    }
    LocalizationTables texts;
    Sidebar* sidebar = nullptr;
};

QImage waitForSnapshot(QFuture<QImage> future) {
    future.waitForFinished();
    return future.result();
}

} // namespace

TEST_F(SidebarScreens, EveryTabIsDrawnWhole) {
    for (SidebarTab tab : sidebarTabs) {
        ASSERT_TRUE(sidebar->tabs());
        QTest::mouseClick(sidebar->tabs()->tabButton(tab), Qt::LeftButton);
        settle();
        EXPECT_EQ(sidebar->tabs()->selectedTab(), tab);
        EXPECT_FALSE(saveScreenshot(host, QStringLiteral("sidebar_") + QString::fromLatin1(rawName(tab))).isEmpty());
    }
    // The pages retranslate in place when the language changes.
    QTest::mouseClick(sidebar->tabs()->tabButton(SidebarTab::Camera), Qt::LeftButton);
    texts.setTableName(QStringLiteral("zh-Hans"));
    QCoreApplication::removeTranslator(&texts);
    QCoreApplication::installTranslator(&texts);
    settle();
    EXPECT_EQ(sidebar->tabs()->tabButton(SidebarTab::Camera)->toolTip(), texts.text(QStringLiteral("camera")));
    saveScreenshot(host, QStringLiteral("sidebar_camera_zh_hans"));
}

TEST_F(SidebarScreens, ARealDragOfASliderIsOneStep) {
    XTestInput pointer;
    ASSERT_TRUE(pointer.isOpen());
    auto* page = qobject_cast<BackgroundPanel*>(sidebar->tabs()->page());
    ASSERT_TRUE(page);
    SidebarSliderRow* row = page->rows()[0];
    QSlider* slider = row->slider();
    const double start = scene->shadowSize();
    // The handle sits at the start value's share of the groove.
    const QPoint handle = slider->mapToGlobal(
        QPoint(int(slider->width() * start), slider->height() / 2));
    pointer.moveTo(handle);
    pointer.press();
    for (int step = 1; step <= 5; ++step)
        pointer.moveTo(handle + QPoint(step * 12, 0));
    EXPECT_GT(scene->shadowSize(), start) << "the scene follows the hand";
    EXPECT_EQ(steps(), 0);
    pointer.release();
    EXPECT_EQ(steps(), 1);
    EXPECT_TRUE(lastDescription().startsWith(QStringLiteral("Change shadow size from 0.3 to 0.")));
    history.undo();
    EXPECT_EQ(scene->shadowSize(), start);

    // A click on a tab shows its page.
    SymbolButton* camera = sidebar->tabs()->tabButton(SidebarTab::Camera);
    pointer.click(camera->mapToGlobal(camera->rect().center()));
    EXPECT_EQ(sidebar->tabs()->selectedTab(), SidebarTab::Camera);
}

TEST_F(SidebarScreens, BlockPanelsAndTheFocusPointStill) {
    scene->updateSceneIsManual(0, true);
    viewModel->setCurrentTime(2.0);
    viewModel->setSelectedZoomGroupId(scene->scenes()[0].id);
    ASSERT_TRUE(sidebar->zoomPanel());
    FocusPointCanvas* canvas = sidebar->zoomPanel()->canvas();
    QSignalSpy finished(canvas, &FocusPointCanvas::snapshotFinished);
    ASSERT_TRUE(finished.count() > 0 || finished.wait(120000));
    EXPECT_TRUE(canvas->hasSnapshot()) << "the still of the frame at the playhead";
    settle();
    saveScreenshot(host, QStringLiteral("sidebar_zoom_panel"));

    viewModel->setSelectedZoomGroupId(QString());
    viewModel->setSelectedLayoutGroupId(QStringLiteral("L"));
    ASSERT_TRUE(sidebar->layoutPanel());
    settle();
    saveScreenshot(host, QStringLiteral("sidebar_layout_panel"));
}

TEST_F(SidebarScreens, AChangedSettingShowsInTheRenderedFrame) {
    const QSize size(320, 180);
    scene->setScale(0.8); // a framed card, so the corner shows the background
    const QImage before = waitForSnapshot(snapshotSceneFrame(*scene, 1.0, size));
    ASSERT_FALSE(before.isNull());
    auto* page = qobject_cast<BackgroundPanel*>(sidebar->tabs()->page());
    ASSERT_TRUE(page);
    QTest::mouseClick(page->kindButton(BackgroundType::Color), Qt::LeftButton);
    ASSERT_EQ(scene->backgroundType(), BackgroundType::Color);
    const QImage after = waitForSnapshot(snapshotSceneFrame(*scene, 1.0, size));
    ASSERT_EQ(after.size(), before.size());
    // The corner of the frame is background, the middle the recorded screen.
    EXPECT_NE(after.pixel(2, 2), before.pixel(2, 2));
    EXPECT_EQ(after.pixel(160, 90), before.pixel(160, 90));
    history.undo();
    EXPECT_EQ(waitForSnapshot(snapshotSceneFrame(*scene, 1.0, size)).pixel(2, 2), before.pixel(2, 2));
}
