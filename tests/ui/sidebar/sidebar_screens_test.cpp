#include "sidebar_fixture.h"

#include "platform/media/media_fixtures.h"
#include "project/localization_tables.h"
#include "scene/scene_calculator.h"
#include "support/readable_texts.h"
#include "support/screenshots.h"
#include "support/test_support.h"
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

#include <QFontInfo>
#include <QJsonArray>
#include <QPointer>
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

// Each tab's page as a user sees it: titled, every text whole, in the language and clear of the
// others, no control cut off by the sidebar's edge, and its tab the one marked; in Simplified
// Chinese too, once the language changes under the open page.
TEST_F(SidebarScreens, EveryTabIsDrawnWhole) {
    const auto check = [&](SidebarTab tab, const QString& language, const QString& picture) {
        SCOPED_TRACE(rawName(tab));
        const QImage shown = grabbed(host);
        saveScreenshot(shown, picture);
        QStringList problems = unreadableTexts(host, language);
        // A cursor tile reads its type's name as it is, in every language.
        problems.removeAll(QStringLiteral("a key, not its text: \"touch\" (QAbstractButton)"));
        problems += clippedWidgets(host);
        EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
        QStringList texts;
        for (const ShownText& text : shownTexts(host))
            texts << text.text;
        const QString title = tableTexts(language, {QString::fromLatin1(rawName(tab))}).first();
        EXPECT_TRUE(texts.contains(title)) << "no title \"" << title.toStdString() << "\" in " << texts.join(QStringLiteral(" | ")).toStdString();
        // The chosen tab's button sits on the accent's tint, the others on nothing.
        for (SidebarTab other : sidebarTabs) {
            SymbolButton* button = sidebar->tabs()->tabButton(other);
            const QRect area(button->mapTo(&host, QPoint()), button->size());
            const int tinted = countPixels(shown, area, [](const QColor& c) { return c.blue() - c.red() > 20; });
            EXPECT_EQ(tinted > area.width() * area.height() / 3, other == tab) << rawName(other) << " marked";
        }
    };
    for (SidebarTab tab : sidebarTabs) {
        ASSERT_TRUE(sidebar->tabs());
        QTest::mouseClick(sidebar->tabs()->tabButton(tab), Qt::LeftButton);
        settle();
        EXPECT_EQ(sidebar->tabs()->selectedTab(), tab);
        check(tab, LocalizationTables::english, QStringLiteral("sidebar_") + QString::fromLatin1(rawName(tab)));
    }
    // The pages retranslate in place when the language changes.
    QTest::mouseClick(sidebar->tabs()->tabButton(SidebarTab::Camera), Qt::LeftButton);
    texts.setTableName(QStringLiteral("zh-Hans"));
    QCoreApplication::removeTranslator(&texts);
    QCoreApplication::installTranslator(&texts);
    settle();
    EXPECT_EQ(sidebar->tabs()->tabButton(SidebarTab::Camera)->toolTip(), texts.text(QStringLiteral("camera")));
    check(SidebarTab::Camera, QStringLiteral("zh-Hans"), QStringLiteral("sidebar_camera_zh_hans"));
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

// The canvas takes its still each time it comes on screen: a block set to automatic, the playhead
// moved, and the block set to manual again shows the frame at the new playhead, not the old one.
TEST_F(SidebarScreens, TheFocusPointStillIsTakenAgainEachTimeTheCanvasComesBack) {
    scene->updateSceneIsManual(0, true);
    viewModel->setCurrentTime(1.0);
    viewModel->setSelectedZoomGroupId(scene->scenes()[0].id);
    QPointer<ZoomConfigPanel> panel = sidebar->zoomPanel();
    ASSERT_TRUE(panel);
    FocusPointCanvas* canvas = panel->canvas();
    QSignalSpy finished(canvas, &FocusPointCanvas::snapshotFinished);
    ASSERT_TRUE(finished.count() > 0 || finished.wait(120000));
    ASSERT_TRUE(canvas->hasSnapshot());
    const QImage first = canvas->snapshot();

    QTest::mouseClick(panel->autoButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !canvas->isVisible(); }));
    viewModel->setCurrentTime(4.0);
    finished.clear();
    QTest::mouseClick(panel->manualButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return canvas->isVisible(); }));
    ASSERT_TRUE(panel == sidebar->zoomPanel()) << "the same panel shows the canvas again";
    ASSERT_TRUE(finished.count() > 0 || finished.wait(120000)) << "no new still";
    ASSERT_TRUE(canvas->hasSnapshot());
    const QImage now = canvas->snapshot();
    EXPECT_FALSE(now == first);
    EXPECT_TRUE(now == waitForSnapshot(snapshotSceneFrame(*scene, 4.0, now.size()))) << "the frame at the playhead";
}

// The background's four kinds in English and Chinese: each as wide as its label with 6 points
// on either side, 8 apart, on one row in the page's middle where they fit it; a language whose
// labels do not fit wraps them in centred rows 8 apart, and no button grows to fill its row.
TEST_F(SidebarScreens, TheBackgroundKindsStandInACentredRowAsWideAsTheirLabels) {
    auto* page = qobject_cast<BackgroundPanel*>(sidebar->tabs()->page());
    ASSERT_TRUE(page);
    const std::pair<const char*, bool> languages[] = {{"en", false}, {"zh-Hans", true}};
    for (const auto& [table, oneRow] : languages) {
        SCOPED_TRACE(table);
        texts.setTableName(QString::fromLatin1(table));
        QCoreApplication::removeTranslator(&texts);
        QCoreApplication::installTranslator(&texts);
        settle();
        saveScreenshot(host, QStringLiteral("sidebar_background_kinds_%1").arg(QString::fromLatin1(table)));
        QList<PillButton*> buttons;
        for (BackgroundType type : BackgroundPanel::kinds)
            buttons.append(page->kindButton(type));
        QList<QRect> places;
        for (PillButton* button : buttons) {
            const QFontMetrics metrics(button->font());
            const int label = metrics.horizontalAdvance(button->text());
            EXPECT_EQ(QFontInfo(button->font()).pixelSize(), 13) << button->text().toStdString();
            // Its label and 6 on either side; the sums of fractional advances may round up by a point.
            EXPECT_GE(button->width(), label + 12) << button->text().toStdString();
            EXPECT_LE(button->width(), label + 14) << button->text().toStdString();
            EXPECT_EQ(button->height(), metrics.height() + 12) << button->text().toStdString();
            places.append(QRect(button->mapTo(page, QPoint()), button->size()));
        }
        // Rows: the buttons in their order, left to right, 8 apart, each row centred on the page.
        QList<QList<QRect>> rows;
        for (const QRect& place : places) {
            if (rows.isEmpty() || place.top() != rows.last().first().top())
                rows.append(QList<QRect>());
            rows.last().append(place);
        }
        EXPECT_EQ(rows.size() == 1, oneRow) << rows.size() << " rows";
        for (qsizetype r = 0; r < rows.size(); ++r) {
            const QList<QRect>& row = rows[r];
            for (qsizetype i = 1; i < row.size(); ++i)
                EXPECT_EQ(row[i].left() - row[i - 1].right() - 1, 8) << "row " << r << ", button " << i;
            const int leftRoom = row.first().left();
            const int rightRoom = page->width() - 1 - row.last().right();
            EXPECT_LE(std::abs(leftRoom - rightRoom), 1) << "row " << r << ": " << leftRoom << " left, " << rightRoom << " right";
            if (r > 0)
                EXPECT_EQ(row.first().top() - rows[r - 1].first().bottom() - 1, 8) << "row " << r;
        }
        if (rows.size() > 1) {
            // Wrapped only because one row would not hold them.
            int needed = 8 * int(buttons.size() - 1);
            for (const QRect& place : places)
                needed += place.width();
            EXPECT_GT(needed, page->width());
        }
    }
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

// The focus point in one unit from the canvas to the file and the scene: a drag on the canvas
// lands on a known pixel of the recorded video (320 × 180 here), the project file stores that
// pixel, the scene looks at it and the rendered frame shows it in the middle, enlarged.
TEST_F(SidebarScreens, AFocusPointDraggedOnTheCanvasIsWhereTheFrameZoomsIn) {
    TimelineZoomGroup held = zoomBlock(0.5, 5.0, 2.0f, QStringLiteral("F"));
    held.isManual = true;
    scene->setScenes({held});
    scene->setLayoutGroups({});
    scene->setIsCursorHidden(true); // the fixture's cursor is a white square over the middle
    viewModel->setSelectedZoomGroupId(QStringLiteral("F"));
    ASSERT_TRUE(sidebar->zoomPanel());
    FocusPointCanvas* canvas = sidebar->zoomPanel()->canvas();
    settle();
    ASSERT_TRUE(canvas->isVisible());

    const QRectF rect = canvas->canvasRect();
    const QPoint target = (rect.topLeft() + QPointF(0.6 * rect.width(), 0.6 * rect.height())).toPoint();
    const QPointF expected((target.x() - rect.left()) / rect.width() * 320, (target.y() - rect.top()) / rect.height() * 180);
    QTest::mousePress(canvas, Qt::LeftButton, {}, rect.center().toPoint());
    QTest::mouseMove(canvas, rect.center().toPoint() + QPoint(12, 12));
    QTest::mouseMove(canvas, target);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, target);
    ASSERT_EQ(steps(), 1);
    ASSERT_TRUE(scene->scenes()[0].scalePoint);
    const QPointF stored = *scene->scenes()[0].scalePoint;
    EXPECT_NEAR(stored.x(), expected.x(), 1e-9);
    EXPECT_NEAR(stored.y(), expected.y(), 1e-9);
    EXPECT_EQ(canvas->readoutText(), QString::asprintf("X: %.0f\nY: %.0f", expected.x(), expected.y()));

    // The file holds the same pixels.
    const QJsonArray saved =
        scene->makeSceneConfig().toJson().value(QStringLiteral("scenes")).toArray()[0].toObject().value(
            QStringLiteral("scale_point")).toArray();
    ASSERT_EQ(saved.size(), 2);
    EXPECT_DOUBLE_EQ(saved[0].toDouble(), stored.x());
    EXPECT_DOUBLE_EQ(saved[1].toDouble(), stored.y());

    // Held at 2.5 s (frame 75): the scene looks at that pixel, inside the range that keeps the
    // zoomed view in the frame.
    const double time = 2.5;
    const auto& path = scene->cameraMoveData();
    ASSERT_GT(path.size(), 75);
    const ZoomState state = SceneCalculator::evaluateZoom(path[75], scene->scenes(), path, QSizeF(320, 180), 30, time);
    EXPECT_DOUBLE_EQ(state.zoom, 2.0);
    EXPECT_NEAR(state.focusX, expected.x(), 1e-9);
    EXPECT_NEAR(state.focusY, expected.y(), 1e-9);

    // The rendered frame's middle shows the recorded picture at that pixel (the pattern's
    // gradient: blue follows x, green y, both move with the frame index).
    const QImage frame = waitForSnapshot(snapshotSceneFrame(*scene, time, QSize(640, 360)));
    ASSERT_FALSE(frame.isNull());
    saveScreenshot(host, QStringLiteral("sidebar_focus_point_dragged"));
    saveScreenshot(frame, QStringLiteral("focus_point_rendered_frame"));
    int red = 0, green = 0, blue = 0;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const QColor c = frame.pixelColor(320 + dx, 180 + dy);
            red += c.red();
            green += c.green();
            blue += c.blue();
        }
    const QColor middle(red / 25, green / 25, blue / 25);
    const QPoint pixel = expected.toPoint();
    bool matches = false;
    QString recorded;
    for (int index = 74; index <= 76; ++index) {
        const auto pixels = test::patternFrame(320, 180, index);
        const uint8_t* bgra = &pixels[(size_t(pixel.y()) * 320 + size_t(pixel.x())) * 4];
        const QColor want(bgra[2], bgra[1], bgra[0]);
        recorded += want.name() + QLatin1Char(' ');
        matches = matches || (std::abs(want.red() - middle.red()) <= 24 && std::abs(want.green() - middle.green()) <= 24 &&
                              std::abs(want.blue() - middle.blue()) <= 24);
    }
    EXPECT_TRUE(matches) << "the middle shows " << middle.name().toStdString() << ", the recording "
                         << recorded.toStdString();
}
